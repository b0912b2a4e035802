// Operations that read a neighbourhood or a displaced position: emboss, box
// blur, sine warp, displacement and scroll. Those that must read the layer
// they write take a scratch texture for the call.
#include <cmath>
#include <cstring>

#include "common/memory.h"
#include "common/types.h"
#include "texgen/internal.h"

namespace {

constexpr size_t LAYER_BYTES = size_t(TEXTURE_TEXELS) * sizeof(uint32_t);

// Wraps a linear texel index that left the tile by less than one tile.
inline int32_t wrap_index(int32_t e) {
    if (e < 0) return e + TEXTURE_TEXELS;
    if (e >= TEXTURE_TEXELS) return e - TEXTURE_TEXELS;
    return e;
}

}  // namespace

void op_emboss(GeneratorContext& gen, const TextureOp& op) {
    const uint32_t* src = gen.work_layers[op.src_layer];
    uint32_t* dest = gen.work_layers[op.dest_layer];
    uint32_t n[9];
    for (int32_t y = 0; y < 256; ++y) {
        for (int32_t x = 0; x < 256; ++x) {
            neighbour_indices(x, y, n);
            uint32_t out = 0;
            for (uint32_t at = 0; at < 24; at += 8) {
                const int32_t right = int32_t(channel_of(src[n[2]], at) + channel_of(src[n[5]], at) +
                                              channel_of(src[n[8]], at));
                const int32_t left = int32_t(channel_of(src[n[0]], at) + channel_of(src[n[3]], at) +
                                             channel_of(src[n[6]], at));
                int32_t v = right - left + 128;
                v = v < 0 ? 0 : (v > 255 ? 255 : v);
                out |= uint32_t(v) << at;
            }
            dest[y * 256 + x] = out;
        }
    }
}

void op_blur(GeneratorContext& gen, const TextureOp& op) {
    if (op.param_a == 0) return;
    uint32_t* dest = gen.work_layers[op.dest_layer];
    uint32_t* scratch = alloc_array<uint32_t>(TEXTURE_TEXELS);
    uint32_t n[9];
    for (uint32_t pass = 0; pass < op.param_a; ++pass) {
        for (int32_t y = 0; y < 256; ++y) {
            for (int32_t x = 0; x < 256; ++x) {
                neighbour_indices(x, y, n);
                uint32_t out = 0;
                for (uint32_t at = 0; at < 24; at += 8) {
                    uint32_t sum = 0;
                    for (uint32_t k : n) sum += channel_of(dest[k], at);
                    out |= (sum / 9u) << at;
                }
                scratch[y * 256 + x] = out;
            }
        }
        std::memcpy(dest, scratch, LAYER_BYTES);
    }
    release_array(scratch, TEXTURE_TEXELS);
}

void op_sine_warp(GeneratorContext& gen, const TextureOp& op) {
    const uint32_t* src = gen.work_layers[op.src_layer];
    uint32_t* dest = gen.work_layers[op.dest_layer];
    // 3.141592 and K (nearest single-precision value to 1/65280) are float
    // constants; the arithmetic around them is double.
    const double pa = double(op.param_a) * double(3.141592f);
    const double pb = double(op.param_b) * double(3.141592f);
    const double k = double(1.5318628e-05f);
    const uint32_t mask = 255u << channel_shift(op.channel);
    double ox = 0.0, oy = 0.0;
    for (int32_t y = 0; y < 256; ++y) {
        for (int32_t x = 0; x < 256; ++x) {
            if (op.param_a != 0) ox = 32.0 * std::sin((1.0 - 2.0 * k * double(256 * y + x)) * pa);
            if (op.param_b != 0) oy = 32.0 * std::sin((1.0 - 2.0 * k * double(256 * x + y)) * pb);
            const uint32_t sx = uint32_t(x + int32_t(std::nearbyint(ox))) & 255u;
            const uint32_t sy = uint32_t(y + int32_t(std::nearbyint(oy))) & 255u;
            add_texel(dest[y * 256 + x], src[sy * 256 + sx] & mask);
        }
    }
}

void op_displace(GeneratorContext& gen, const TextureOp& op) {
    const uint32_t* src = gen.work_layers[op.src_layer];
    uint32_t* dest = gen.work_layers[op.dest_layer];
    uint32_t* copy = alloc_array<uint32_t>(TEXTURE_TEXELS);
    std::memcpy(copy, dest, LAYER_BYTES);
    const double a = double(op.param_a), b = double(op.param_b);
    const uint32_t shift = channel_shift(op.channel);
    for (int32_t y = 0; y < 256; ++y) {
        for (int32_t x = 0; x < 256; ++x) {
            const double t = (double((src[y * 256 + x] >> shift) & 255u) - 128.0) * 0.0078125;
            // 64-bit so that strengths far outside the design cannot overflow;
            // the remainder keeps the sign of the dividend.
            const int64_t nx = (int64_t(x) + std::llrint(a * t)) % 256;
            const int64_t ny = (int64_t(y) + std::llrint(b * t)) % 256;
            // Linear indices: the neighbours of a row's end lie in the next or
            // previous row, and a negative nx lands in the row above.
            const int32_t e = int32_t(ny * 256 + nx);
            const uint32_t t0 = copy[wrap_index(e - 1)], t1 = copy[wrap_index(e + 1)];
            const uint32_t t2 = copy[wrap_index(e - 256)], t3 = copy[wrap_index(e + 256)];
            const uint32_t centre = copy[wrap_index(e)];
            uint32_t out = 0;
            for (uint32_t at = 0; at < 24; at += 8) {
                const uint32_t a4 = (channel_of(t0, at) + channel_of(t1, at) + channel_of(t2, at) +
                                     channel_of(t3, at)) / 4u;
                out |= ((a4 + channel_of(centre, at)) / 2u) << at;
            }
            dest[y * 256 + x] = out;
        }
    }
    release_array(copy, TEXTURE_TEXELS);
}

void op_scroll(GeneratorContext& gen, const TextureOp& op) {
    uint32_t* dest = gen.work_layers[op.dest_layer];
    uint32_t* scratch = alloc_array<uint32_t>(TEXTURE_TEXELS);
    for (uint32_t y = 0; y < 256; ++y)
        for (uint32_t x = 0; x < 256; ++x)
            scratch[y * 256 + x] = dest[((y + op.param_b) & 255u) * 256 + ((x + op.param_a) & 255u)];
    std::memcpy(dest, scratch, LAYER_BYTES);
    release_array(scratch, TEXTURE_TEXELS);
}
