// Operations that read a neighbourhood or a displaced position: emboss, box
// blur, sine warp, displacement and scroll. Those that must read the layer
// they write take a scratch texture for the call.
#include <cmath>
#include <cstring>
#include <utility>

#include "common/memory.h"
#include "common/types.h"
#include "texgen/internal.h"

namespace {

constexpr size_t LAYER_BYTES = size_t(TEXTURE_TEXELS) * sizeof(uint32_t);

// Wraps a linear texel index that left the tile by at most one tile: adds or
// subtracts 65,536 once, which on these values is taking the low 16 bits.
inline uint32_t wrap_index(int32_t e) { return uint32_t(e) & 0xFFFFu; }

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
                const int32_t right =
                    int32_t(channel_of(src[n[2]], at) + channel_of(src[n[5]], at) +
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

namespace {

// Sums of three horizontal neighbours (wrapping) of every texel of a row of
// one channel.
void row_sums(const uint8_t* row, uint16_t* out) {
    // The row with its wrapped neighbours at both ends, so that every column
    // takes the same three-term sum (and the loop runs a whole 256 times).
    uint8_t padded[258];
    padded[0] = row[255];
    std::memcpy(padded + 1, row, 256);
    padded[257] = row[0];
    for (int x = 0; x < 256; ++x) out[x] = uint16_t(padded[x] + padded[x + 1] + padded[x + 2]);
}

// One box pass over a channel plane: the nine-texel sum of
// neighbour_indices, formed as three row sums of three (the same integers),
// divided by 9 with truncation.
void blur_pass(const uint8_t* plane, uint8_t* out) {
    uint16_t sums[3][256];
    row_sums(plane + 255 * 256, sums[0]);
    row_sums(plane, sums[1]);
    for (int y = 0; y < 256; ++y) {
        const uint16_t* above = sums[y % 3];
        const uint16_t* centre = sums[(y + 1) % 3];
        uint16_t* below = sums[(y + 2) % 3];
        row_sums(plane + ((y + 1) & 255) * 256, below);
        uint8_t* row = out + y * 256;
        for (int x = 0; x < 256; ++x)
            row[x] = uint8_t(uint16_t(above[x] + centre[x] + below[x]) / 9u);
    }
}

}  // namespace

void op_blur(GeneratorContext& gen, const TextureOp& op) {
    if (op.param_a == 0) return;
    uint32_t* dest = gen.work_layers[op.dest_layer];
    // Channels blur independently: each runs all its passes as a plane of
    // bytes, every pass reading the plane as the previous pass left it.
    uint8_t* planes = alloc_array<uint8_t>(2 * size_t(TEXTURE_TEXELS));
    uint8_t* const first = planes;
    uint8_t* const second = planes + TEXTURE_TEXELS;
    for (uint32_t at = 0; at < 24; at += 8) {
        for (int i = 0; i < TEXTURE_TEXELS; ++i) first[i] = uint8_t(dest[i] >> at);
        uint8_t* current = first;
        uint8_t* next = second;
        for (uint32_t pass = 0; pass < op.param_a; ++pass) {
            blur_pass(current, next);
            std::swap(current, next);
        }
        for (int i = 0; i < TEXTURE_TEXELS; ++i)
            dest[i] = (dest[i] & ~(255u << at)) | uint32_t(current[i]) << at;
    }
    release_array(planes, 2 * size_t(TEXTURE_TEXELS));
}

namespace {

// The rounded wave offset round(32 sin((1 - 2 K n) P)) for every texel index
// n, with P = count * 3.141592 and K = 1.5318628e-05 (the nearest
// single-precision value to 1/65280), both float constants in double
// arithmetic. A count of 0 leaves the offset at 0 everywhere.
void wave_offsets(uint32_t count, int8_t* out) {
    if (count == 0) {
        std::memset(out, 0, size_t(TEXTURE_TEXELS));
        return;
    }
    const double p = double(count) * double(3.141592f);
    const double k = double(1.5318628e-05f);
    for (int32_t n = 0; n < TEXTURE_TEXELS; ++n)
        out[n] = int8_t(round_even(32.0 * std::sin((1.0 - 2.0 * k * double(n)) * p)));
}

}  // namespace

void op_sine_warp(GeneratorContext& gen, const TextureOp& op) {
    const uint32_t* src = gen.work_layers[op.src_layer];
    uint32_t* dest = gen.work_layers[op.dest_layer];
    // ox follows the texel index 256 y + x, oy the transposed index 256 x + y;
    // with equal counts both read one table.
    int8_t* waves = alloc_array<int8_t>(2 * size_t(TEXTURE_TEXELS));
    const int8_t* wave_x = waves;
    const int8_t* wave_y = op.param_b == op.param_a ? waves : waves + TEXTURE_TEXELS;
    wave_offsets(op.param_a, waves);
    if (wave_y != wave_x) wave_offsets(op.param_b, waves + TEXTURE_TEXELS);
    const uint32_t mask = 255u << channel_shift(op.channel);
    for (int32_t y = 0; y < 256; ++y) {
        for (int32_t x = 0; x < 256; ++x) {
            const uint32_t sx = uint32_t(x + wave_x[256 * y + x]) & 255u;
            const uint32_t sy = uint32_t(y + wave_y[256 * x + y]) & 255u;
            add_texel(dest[y * 256 + x], src[sy * 256 + sx] & mask);
        }
    }
    release_array(waves, 2 * size_t(TEXTURE_TEXELS));
}

void op_displace(GeneratorContext& gen, const TextureOp& op) {
    const uint32_t* src = gen.work_layers[op.src_layer];
    uint32_t* dest = gen.work_layers[op.dest_layer];
    uint32_t* copy = alloc_array<uint32_t>(TEXTURE_TEXELS);
    std::memcpy(copy, dest, LAYER_BYTES);
    // The offsets depend on the source channel value alone: one table entry
    // per value, t = (c - 128) / 128, rounded in 64 bits so that strengths far
    // outside the design cannot overflow.
    const double a = double(op.param_a), b = double(op.param_b);
    int64_t offset_x[256], offset_y[256];
    for (int c = 0; c < 256; ++c) {
        const double t = (double(c) - 128.0) * 0.0078125;
        offset_x[c] = std::llrint(a * t);
        offset_y[c] = std::llrint(b * t);
    }
    const uint32_t shift = channel_shift(op.channel);
    for (int32_t y = 0; y < 256; ++y) {
        for (int32_t x = 0; x < 256; ++x) {
            const uint32_t c = (src[y * 256 + x] >> shift) & 255u;
            // The remainder keeps the sign of the dividend.
            const int64_t nx = (x + offset_x[c]) % 256;
            const int64_t ny = (y + offset_y[c]) % 256;
            // Linear indices: the neighbours of a row's end lie in the next or
            // previous row, and a negative nx lands in the row above.
            const int32_t e = int32_t(ny * 256 + nx);
            const uint32_t t0 = copy[wrap_index(e - 1)], t1 = copy[wrap_index(e + 1)];
            const uint32_t t2 = copy[wrap_index(e - 256)], t3 = copy[wrap_index(e + 256)];
            const uint32_t centre = copy[wrap_index(e)];
            // Channel by channel, (sum of four) / 4, then (that + centre) / 2,
            // both truncating: red and blue side by side 16 bits apart, green
            // on its own, so no sum reaches the next channel.
            const uint32_t rb =
                (t0 & 0xFF00FFu) + (t1 & 0xFF00FFu) + (t2 & 0xFF00FFu) + (t3 & 0xFF00FFu);
            const uint32_t g = (t0 & 0xFF00u) + (t1 & 0xFF00u) + (t2 & 0xFF00u) + (t3 & 0xFF00u);
            const uint32_t rb4 = (rb >> 2) & 0xFF00FFu, g4 = (g >> 2) & 0xFF00u;
            dest[y * 256 + x] = (((rb4 + (centre & 0xFF00FFu)) >> 1) & 0xFF00FFu) |
                                (((g4 + (centre & 0xFF00u)) >> 1) & 0xFF00u);
        }
    }
    release_array(copy, TEXTURE_TEXELS);
}

void op_scroll(GeneratorContext& gen, const TextureOp& op) {
    uint32_t* dest = gen.work_layers[op.dest_layer];
    uint32_t* scratch = alloc_array<uint32_t>(TEXTURE_TEXELS);
    for (uint32_t y = 0; y < 256; ++y)
        for (uint32_t x = 0; x < 256; ++x)
            scratch[y * 256 + x] =
                dest[((y + op.param_b) & 255u) * 256 + ((x + op.param_a) & 255u)];
    std::memcpy(dest, scratch, LAYER_BYTES);
    release_array(scratch, TEXTURE_TEXELS);
}
