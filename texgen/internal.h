// Shared by the generator's source files: the texel routines, the hashes and
// the operations the interpreter dispatches to. Not part of the public header.
#pragma once

#include <cstdint>

#include "texgen/texgen.h"

// Channel by channel saturating add of the low three bytes of value; bits
// above bit 23 are dropped, so 256 << c adds 1 to the channel above c.
inline void add_texel(uint32_t& texel, uint32_t value) {
    // Byte-wise add without carries between bytes, then every byte whose
    // bit 7 carried out is set to 255.
    const uint32_t a = texel & 0xFFFFFFu, b = value & 0xFFFFFFu;
    const uint32_t low = (a & 0x7F7F7Fu) + (b & 0x7F7F7Fu);
    const uint32_t sum = low ^ ((a ^ b) & 0x808080u);
    const uint32_t carry = ((a & b) | ((a | b) & ~sum)) & 0x808080u;
    texel = (sum | ((carry >> 7) * 0xFFu)) & 0xFFFFFFu;
}

// Round to nearest, ties to even, for |x| below 2^31: adding and taking
// away 1.5 * 2^52 leaves x rounded in the default rounding mode (the same
// integer std::nearbyint gives, without a library call in the texel loops).
// Needs double arithmetic without excess precision (SSE2), which the build
// guarantees; no value-changing optimisation may fold the two steps.
inline int32_t round_even(double x) {
    const double magic = 6755399441055744.0;
    return int32_t((x + magic) - magic);
}

inline uint32_t channel_of(uint32_t texel, uint32_t shift) { return (texel >> shift) & 255u; }

// The nine texel indices around (x, y), row by row, wrapping at the edges.
void neighbour_indices(int32_t x, int32_t y, uint32_t out[9]);

// Value noise in [0, 1] for any integer point, keyed by noise_seed modulo 32.
double texture_hash(const GeneratorContext& gen, int32_t x, int32_t y);
// texture_hash weighted with its eight neighbours at distance corners.step.
double smooth_hash(const GeneratorContext& gen, int32_t x, int32_t y);
// The smooth hash from its centre hash and the eight neighbour hashes, in
// the order sides (x, y+s), (x, y-s), (x+s, y), (x-s, y) and corners
// (x+s, y+s), (x-s, y+s), (x+s, y-s), (x-s, y-s). Each of the two sums is
// single-precision, added in this order.
inline double combine_smooth(double centre, const double sides[4], const double corners[4]) {
    float side_sum = float(sides[0]);
    float corner_sum = float(corners[0]);
    for (int k = 1; k < 4; ++k) {
        side_sum += float(sides[k]);
        corner_sum += float(corners[k]);
    }
    side_sum *= 0.125f;
    corner_sum *= 0.0625f;
    return centre * 0.25 + (double(corner_sum) + double(side_sum));
}
// round(min(value * amp, amp)).
int32_t scale_hash_value(double value, float amp);
int32_t scaled_hash(const GeneratorContext& gen, int32_t x, int32_t y, float amp);
int32_t scaled_smooth_hash(const GeneratorContext& gen, int32_t x, int32_t y, float amp);

// Adds the bilinear blend of gen.corners over its block into layer, in 8.8
// fixed point per channel.
void fill_block(const GeneratorContext& gen, uint32_t* layer);

// Normalises a cell distance field to 0..255 (inverted when invert is set)
// and adds it into layer at `shift`. Does nothing when max equals min.
void add_distance_field(uint32_t* layer, const float* distance, float min, float max, bool invert,
                        uint32_t shift);

// Dispatches one op on the layers as they stand: opcode 7 and opcodes
// outside 0..18 do nothing, and so does an op naming a layer outside 0..3.
void run_texture_op(GeneratorContext& gen, const TextureOp& op);

// The operations. Layers are already checked to lie in 0..3; `channel` is the
// op's own field (the operations that need 0, 8 or 16 check it themselves).
void op_cells(GeneratorContext& gen, const TextureOp& op);
void op_spot(GeneratorContext& gen, const TextureOp& op);
void op_fractal_noise(GeneratorContext& gen, const TextureOp& op);
void op_sine_plasma(GeneratorContext& gen, const TextureOp& op);
void op_value_noise(GeneratorContext& gen, const TextureOp& op);
void op_add(GeneratorContext& gen, const TextureOp& op);
void op_modulate(GeneratorContext& gen, const TextureOp& op);
void op_emboss(GeneratorContext& gen, const TextureOp& op);
void op_invert(GeneratorContext& gen, const TextureOp& op);
void op_add_color(GeneratorContext& gen, const TextureOp& op);
void op_sub_color(GeneratorContext& gen, const TextureOp& op);
void op_sine_warp(GeneratorContext& gen, const TextureOp& op);
void op_blur(GeneratorContext& gen, const TextureOp& op);
void op_displace(GeneratorContext& gen, const TextureOp& op);
void op_blend(GeneratorContext& gen, const TextureOp& op);
void op_scroll(GeneratorContext& gen, const TextureOp& op);
void op_mask(GeneratorContext& gen, const TextureOp& op);
void op_image(GeneratorContext& gen, const TextureOp& op);

// OP_MODULATE on one channel value d by the factor channel c, rounded to
// nearest with ties to even: for c >= 128 min(round(d * c / 128), 255), for
// c < 128 round(d * c * K) with K the single-precision value nearest 1/127.
// Both products are exact in double; the second never lies within 1e-6 of a
// half (d * c / 127 is at least 1/254 away from one) and lies just below an
// integer when d * c / 127 is one, so it rounds as d * c / 127 does. 127 and
// 128 both leave d as it is.
inline uint32_t modulate_channel(uint32_t d, uint32_t c) {
    const uint32_t p = d * c;
    if (c < 128) return (p + 63u) / 127u;
    uint32_t q = p >> 7;
    const uint32_t r = p & 127u;
    if (r > 64u || (r == 64u && (q & 1u))) ++q;
    return q > 255u ? 255u : q;
}

inline bool is_channel_name(int32_t channel) {
    return channel == 0 || channel == 8 || channel == 16;
}
// Channels used as a plain shift count take it modulo 32.
inline uint32_t channel_shift(int32_t channel) { return uint32_t(channel) & 31u; }
