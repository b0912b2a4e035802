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

// Wraps a linear texel index that left the tile by at most one tile: adds or
// subtracts 65,536 once, which on these values is taking the low 16 bits.
inline uint32_t wrap_index(int32_t e) { return uint32_t(e) & 0xFFFFu; }

// A texel with its three channels spread into 16-bit lanes, so that sums of
// nine texels stay exact lane by lane.
inline uint64_t spread(uint32_t t) {
    return uint64_t(t & 255u) | uint64_t((t >> 8) & 255u) << 16 | uint64_t((t >> 16) & 255u) << 32;
}

constexpr uint64_t LANE_BYTES = 0x000000FF00FF00FFull;

// Back from lanes holding 0..255 to a texel.
inline uint32_t gather(uint64_t lanes) {
    return uint32_t(lanes & 255u) | uint32_t((lanes >> 8) & 0xFF00u) |
           uint32_t((lanes >> 16) & 0xFF0000u);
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

namespace {

// Sums of three horizontal neighbours (wrapping) of every texel of a row.
void row_sums(const uint32_t* row, uint64_t* out) {
    uint64_t left = spread(row[255]), centre = spread(row[0]);
    for (int x = 0; x < 256; ++x) {
        const uint64_t right = spread(row[(x + 1) & 255]);
        out[x] = left + centre + right;
        left = centre;
        centre = right;
    }
}

}  // namespace

void op_blur(GeneratorContext& gen, const TextureOp& op) {
    if (op.param_a == 0) return;
    uint32_t* dest = gen.work_layers[op.dest_layer];
    uint32_t* scratch = alloc_array<uint32_t>(TEXTURE_TEXELS);
    // The nine-texel box sum of neighbour_indices, formed as three row sums
    // of three: the same integers, divided by 9 with truncation.
    uint64_t sums[3][256];
    for (uint32_t pass = 0; pass < op.param_a; ++pass) {
        row_sums(dest + 255 * 256, sums[0]);
        row_sums(dest, sums[1]);
        for (int y = 0; y < 256; ++y) {
            uint64_t* above = sums[(y + 0) % 3];
            uint64_t* centre = sums[(y + 1) % 3];
            uint64_t* below = sums[(y + 2) % 3];
            row_sums(dest + ((y + 1) & 255) * 256, below);
            uint32_t* out = scratch + y * 256;
            for (int x = 0; x < 256; ++x) {
                const uint64_t box = above[x] + centre[x] + below[x];
                out[x] = uint32_t(box & 0xFFFFu) / 9u |
                         (uint32_t((box >> 16) & 0xFFFFu) / 9u) << 8 |
                         (uint32_t((box >> 32) & 0xFFFFu) / 9u) << 16;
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
            const uint32_t sx = uint32_t(x + round_even(ox)) & 255u;
            const uint32_t sy = uint32_t(y + round_even(oy)) & 255u;
            add_texel(dest[y * 256 + x], src[sy * 256 + sx] & mask);
        }
    }
}

void op_displace(GeneratorContext& gen, const TextureOp& op) {
    const uint32_t* src = gen.work_layers[op.src_layer];
    uint32_t* dest = gen.work_layers[op.dest_layer];
    uint32_t* copy = alloc_array<uint32_t>(TEXTURE_TEXELS);
    std::memcpy(copy, dest, LAYER_BYTES);
    // The offsets depend on the source channel value alone: one table entry
    // per value, t = (c - 128) / 128. 64-bit so that strengths far outside
    // the design cannot overflow.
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
            const int64_t nx = (int64_t(x) + offset_x[c]) % 256;
            const int64_t ny = (int64_t(y) + offset_y[c]) % 256;
            // Linear indices: the neighbours of a row's end lie in the next or
            // previous row, and a negative nx lands in the row above.
            const int32_t e = int32_t(ny * 256 + nx);
            // Channel by channel in 16-bit lanes: (sum of four) / 4, then
            // (that + centre) / 2, both truncating.
            const uint32_t t0 = copy[wrap_index(e - 1)], t1 = copy[wrap_index(e + 1)];
            const uint32_t t2 = copy[wrap_index(e - 256)], t3 = copy[wrap_index(e + 256)];
            const uint32_t centre = copy[wrap_index(e)];
            const uint64_t four = spread(t0) + spread(t1) + spread(t2) + spread(t3);
            const uint64_t a4 = (four >> 2) & LANE_BYTES;
            dest[y * 256 + x] = gather(((a4 + spread(centre)) >> 1) & LANE_BYTES);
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
