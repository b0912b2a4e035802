// The noise generators: cellular distance noise, six-scale fractal noise and
// one-scale value noise. Each sets noise_seed (and the block corners) first.
#include <cmath>

#include "common/memory.h"
#include "common/types.h"
#include "texgen/internal.h"

namespace {

// Distances wrap around the tile: a difference above 128 counts from the
// other side.
inline int32_t wrapped_distance(int32_t a, int32_t b) {
    int32_t d = a > b ? a - b : b - a;
    return d > 128 ? 256 - d : d;
}

// The four corners of every step x step block of the tile, each a scaled
// smooth hash at the block's corners; the right and bottom neighbours of the
// last blocks are the first ones, so the result tiles.
void add_block_noise(GeneratorContext& gen, uint32_t* layer, uint32_t shift, float amp,
                     uint32_t channel) {
    BlockCorners& b = gen.corners;
    b.shift = shift;
    b.step = 1u << shift;
    for (uint32_t y = 0; y < 256; y += b.step) {
        for (uint32_t x = 0; x < 256; x += b.step) {
            const int32_t x1 = int32_t(x), y1 = int32_t(y);
            const int32_t x2 = x + b.step > 255 ? 0 : int32_t(x + b.step);
            const int32_t y2 = y + b.step > 255 ? 0 : int32_t(y + b.step);
            b.top_left = uint32_t(scaled_smooth_hash(gen, x1, y1, amp)) << channel;
            b.bottom_left = uint32_t(scaled_smooth_hash(gen, x1, y2, amp)) << channel;
            b.top_right = uint32_t(scaled_smooth_hash(gen, x2, y1, amp)) << channel;
            b.bottom_right = uint32_t(scaled_smooth_hash(gen, x2, y2, amp)) << channel;
            b.x = x;
            b.y = y;
            fill_block(gen, layer);
        }
    }
}

}  // namespace

void add_distance_field(uint32_t* layer, const float* distance, float min, float max,
                        bool invert, uint32_t shift) {
    // Every texel at the same distance (every texel a point) leaves no range
    // to normalise over: nothing is added.
    if (max == min) return;
    const float scale = 1.0f / (max - min);
    for (int i = 0; i < TEXTURE_TEXELS; ++i) {
        double v = (double(distance[i]) - double(min)) * double(scale);
        if (invert) v = 1.0 - v;
        add_texel(layer[i], uint32_t(int32_t(std::nearbyint(v * 255.0))) << shift);
    }
}

void op_cells(GeneratorContext& gen, const TextureOp& op) {
    gen.noise_seed = uint8_t(op.seed);
    const uint32_t n = op.param_a;
    int32_t* px = alloc_array<int32_t>(n);
    int32_t* py = alloc_array<int32_t>(n);
    float* distance = alloc_array<float>(TEXTURE_TEXELS);
    for (uint32_t i = 0; i < n; ++i) {
        const int32_t k = int32_t(i);
        px[i] = int32_t(std::nearbyint(texture_hash(gen, k, int32_t(i + 6u)) * 255.0));
        py[i] = int32_t(std::nearbyint(texture_hash(gen, int32_t(i + 7u), k) * 255.0));
    }
    float max = 0.0f, min = 2048.0f;
    for (int32_t y = 0; y < 256; ++y) {
        for (int32_t x = 0; x < 256; ++x) {
            // No point at all leaves the start value 20,480,000.
            int32_t best = 20480000;
            for (uint32_t k = 0; k < n; ++k) {
                const int32_t dx = wrapped_distance(px[k], x), dy = wrapped_distance(py[k], y);
                const int32_t q = dx * dx + dy * dy;
                if (q < best) best = q;
            }
            const float d = float(std::sqrt(double(best)));
            distance[y * 256 + x] = d;
            if (d > max) max = d;
            if (d < min) min = d;
        }
    }
    add_distance_field(gen.work_layers[op.dest_layer], distance, min, max, op.param_b == 1,
                       channel_shift(op.channel));
    release_array(distance, TEXTURE_TEXELS);
    release_array(py, n);
    release_array(px, n);
}

void op_fractal_noise(GeneratorContext& gen, const TextureOp& op) {
    if (!is_channel_name(op.channel)) return;
    gen.noise_seed = uint8_t(op.seed);
    const uint32_t channel = uint32_t(op.channel);
    uint32_t* layer = gen.work_layers[op.dest_layer];
    for (int32_t y = 0; y < 256; ++y)
        for (int32_t x = 0; x < 256; ++x)
            add_texel(layer[y * 256 + x], uint32_t(scaled_hash(gen, x, y, 4.0f)) << channel);
    // Amplitudes 8..128 at block sizes 2..32: with the finest scale they add
    // up to 252, so a texel never saturates from this operation alone.
    for (uint32_t j = 1; j <= 5; ++j)
        add_block_noise(gen, layer, j, float(1u << (j + 2)), channel);
}

void op_value_noise(GeneratorContext& gen, const TextureOp& op) {
    if (!is_channel_name(op.channel)) return;
    const uint32_t shift = op.param_a & 255u;
    // Blocks larger than the tile would be filled outside the layer.
    if (shift > 8) return;
    gen.noise_seed = uint8_t(op.seed);
    add_block_noise(gen, gen.work_layers[op.dest_layer], shift, 255.0f, uint32_t(op.channel));
}
