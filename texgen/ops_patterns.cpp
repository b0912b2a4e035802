// Patterns that ignore the other layers: the cone around the centre, the
// sine plasma and the stored grey picture.
#include <cmath>

#include "common/types.h"
#include "texgen/internal.h"

void op_spot(GeneratorContext& gen, const TextureOp& op) {
    if (!is_channel_name(op.channel)) return;
    const uint32_t channel = uint32_t(op.channel);
    const uint32_t falloff = op.param_a & 31u;
    const int32_t radius = int32_t(256u >> falloff);
    uint32_t* layer = gen.work_layers[op.dest_layer];
    // The centre gets 255 first; its cone contribution of 256 then carries
    // into the channel above.
    add_texel(layer[127 * 256 + 127], 255u << channel);
    for (int32_t y = 0; y < 256; ++y) {
        for (int32_t x = 0; x < 256; ++x) {
            const int32_t d = int32_t(
                std::nearbyint(std::sqrt(double((y - 127) * (y - 127) + (x - 127) * (x - 127)))));
            if (d < radius)
                add_texel(layer[y * 256 + x], (uint32_t(radius - d) << falloff) << channel);
        }
    }
}

void op_sine_plasma(GeneratorContext& gen, const TextureOp& op) {
    // Half periods of 2^((8 - p) mod 32) texels; 2^31 stays positive.
    const float wx = float(std::ldexp(1.0, int((8u - op.param_a) & 31u)));
    const float wy = float(std::ldexp(1.0, int((8u - op.param_b) & 31u)));
    const float pi = 3.1415927f;
    const uint32_t channel = channel_shift(op.channel);
    uint32_t* layer = gen.work_layers[op.dest_layer];
    // cy depends on the row alone.
    double row_cos[256];
    for (int32_t y = 0; y < 256; ++y) row_cos[y] = std::cos(double(y) * double(pi) / double(wy));
    for (int32_t x = 0; x < 256; ++x) {
        const float ax = float(double(x) * double(pi) / double(wx));
        const float sx = float(std::sin(double(ax)));
        for (int32_t y = 0; y < 256; ++y) {
            const double cy = row_cos[y];
            // 0..256; 256 carries into the channel above.
            const int32_t v = 128 - round_even(-64.0 * (cy + double(sx)));
            add_texel(layer[y * 256 + x], uint32_t(v) << channel);
        }
    }
}

void op_image(GeneratorContext& gen, const TextureOp& op) {
    const uint32_t n = op.param_a;
    // A square wider than the tile would be written outside the layer.
    if (n > 256 || !op.image_data) return;
    uint32_t* layer = gen.work_layers[op.dest_layer];
    for (uint32_t r = 0; r < n; ++r) {
        for (uint32_t c = 0; c < n; ++c) {
            const uint32_t g = (256u - op.image_data[r * n + c]) & 255u;
            layer[r * 256 + c] = g * 0x010101u;
        }
    }
}
