// Packed pixel arithmetic of the portable block fills and of single textured
// pixels. A colour 0x00RRGGBB is spread into four 16-bit lanes of a 64-bit word
// (blue in lane 0, the always-zero top byte in lane 3), each lane an 8.8
// fixed-point channel. Additions and
// subtractions wrap per lane modulo 65536 and never carry into the next lane;
// shifts are logical per lane. Internal to the renderer.
#pragma once

#include <cstdint>

namespace render_lanes {

constexpr uint64_t LANE_HIGH_BITS = 0x8000800080008000ull;
constexpr uint64_t LANE_LOW_BITS = 0x0001000100010001ull;
constexpr uint64_t LANE_LOW_BYTES = 0x00FF00FF00FF00FFull;

// Lane k holds byte k of the pixel times 256.
inline uint64_t spread(uint32_t pixel) {
    uint64_t x = pixel;
    x = (x | (x << 16)) & 0x0000FFFF0000FFFFull;
    x = (x | (x << 8)) & LANE_LOW_BYTES;
    return x << 8;
}

// The integer part (high byte) of every lane, packed back into a pixel.
inline uint32_t gather(uint64_t lanes) {
    uint64_t x = (lanes >> 8) & LANE_LOW_BYTES;
    x = (x | (x >> 8)) & 0x0000FFFF0000FFFFull;
    x = x | (x >> 16);
    return uint32_t(x);
}

// The top bit of each lane is added apart so that no carry leaves a lane.
inline uint64_t add(uint64_t a, uint64_t b) {
    return ((a & ~LANE_HIGH_BITS) + (b & ~LANE_HIGH_BITS)) ^ ((a ^ b) & LANE_HIGH_BITS);
}

// Setting each minuend's top bit first keeps every borrow inside its lane; the
// xor then puts the true top bit back.
inline uint64_t sub(uint64_t a, uint64_t b) {
    return ((a | LANE_HIGH_BITS) - (b & ~LANE_HIGH_BITS)) ^ ((a ^ ~b) & LANE_HIGH_BITS);
}

// Logical shift of each 16-bit lane; `mask` is shift_mask(level).
inline uint64_t shr(uint64_t a, int level, uint64_t mask) { return (a >> level) & mask; }
inline uint64_t shift_mask(int level) { return LANE_LOW_BITS * (0xFFFFu >> level); }

// Per-byte add that sticks at 255 instead of wrapping.
inline uint32_t add_saturated(uint32_t a, uint32_t b) {
    const uint32_t sum = ((a & 0x7F7F7F7Fu) + (b & 0x7F7F7F7Fu)) ^ ((a ^ b) & 0x80808080u);
    const uint32_t carry = ((a & b) | ((a | b) & ~sum)) & 0x80808080u;
    return sum | ((carry >> 7) * 0xFFu);
}

// min(255, s + floor(t * s / 256)) per channel: the three products are the
// only per-channel work, each at most 65,025 and so exact in 16 bits.
inline uint32_t modulate_pixel(uint32_t texel, uint32_t shade) {
    const uint32_t blue = ((texel & 0xFFu) * (shade & 0xFFu)) >> 8;
    const uint32_t green = (((texel >> 8) & 0xFFu) * ((shade >> 8) & 0xFFu)) & 0xFF00u;
    const uint32_t red = ((((texel >> 16) & 0xFFu) * ((shade >> 16) & 0xFFu)) >> 8) << 16;
    return add_saturated(shade, red | green | blue);
}

// The texel at 8.8 texture coordinates (u, v), 0..65535 each, interpolated
// bilinearly between the four texels around it. Texel (i, j) has its centre at
// (i + 0.5, j + 0.5), so a coordinate whose fraction is one half gives that
// texel alone; neighbours wrap around the 256-texel square. All four channels
// at once, one 16-bit lane each: across, t * (256 - f) + t' * f is at most
// 65,280; that sum's integer part is then blended down the same way and
// rounded, halves up.
inline uint32_t bilinear_texel(const uint32_t* texels, uint32_t u, uint32_t v) {
    const uint32_t su = (u - 128u) & 0xFFFFu, sv = (v - 128u) & 0xFFFFu;
    const uint32_t x0 = su >> 8, y0 = (sv >> 8) * 256u;
    const uint32_t x1 = (x0 + 1u) & 0xFFu, y1 = (y0 + 256u) & 0xFF00u;
    const uint64_t fu = su & 0xFFu, fv = sv & 0xFFu;
    const auto lanes = [](uint32_t texel) { return spread(texel) >> 8; };   // channel per lane
    const uint64_t top = lanes(texels[y0 + x0]) * (256u - fu) + lanes(texels[y0 + x1]) * fu;
    const uint64_t bottom = lanes(texels[y1 + x0]) * (256u - fu) + lanes(texels[y1 + x1]) * fu;
    const uint64_t blended = ((top >> 8) & LANE_LOW_BYTES) * (256u - fv) +
                             ((bottom >> 8) & LANE_LOW_BYTES) * fv + LANE_LOW_BITS * 128u;
    return gather(blended);
}

}  // namespace render_lanes
