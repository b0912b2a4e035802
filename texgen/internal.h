// Shared by the generator's source files: the texel routines, the hashes and
// the operations the interpreter dispatches to. Not part of the public header.
#pragma once

#include <cstdint>

#include "texgen/texgen.h"

// Channel by channel saturating add of the low three bytes of value; bits
// above bit 23 are dropped, so 256 << c adds 1 to the channel above c.
inline void add_texel(uint32_t& texel, uint32_t value) {
    uint32_t out = 0;
    for (uint32_t shift = 0; shift < 24; shift += 8) {
        uint32_t sum = ((texel >> shift) & 255u) + ((value >> shift) & 255u);
        out |= (sum > 255u ? 255u : sum) << shift;
    }
    texel = out;
}

inline uint32_t channel_of(uint32_t texel, uint32_t shift) { return (texel >> shift) & 255u; }

// The nine texel indices around (x, y), row by row, wrapping at the edges.
void neighbour_indices(int32_t x, int32_t y, uint32_t out[9]);

// Value noise in [0, 1] for any integer point, keyed by noise_seed modulo 32.
double texture_hash(const GeneratorContext& gen, int32_t x, int32_t y);
// texture_hash weighted with its eight neighbours at distance corners.step.
double smooth_hash(const GeneratorContext& gen, int32_t x, int32_t y);
int32_t scaled_hash(const GeneratorContext& gen, int32_t x, int32_t y, float amp);
int32_t scaled_smooth_hash(const GeneratorContext& gen, int32_t x, int32_t y, float amp);

// Adds the bilinear blend of gen.corners over its block into layer, in 8.8
// fixed point per channel.
void fill_block(const GeneratorContext& gen, uint32_t* layer);

// Normalises a cell distance field to 0..255 (inverted when invert is set)
// and adds it into layer at `shift`. Does nothing when max equals min.
void add_distance_field(uint32_t* layer, const float* distance, float min, float max,
                        bool invert, uint32_t shift);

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

inline bool is_channel_name(int32_t channel) {
    return channel == 0 || channel == 8 || channel == 16;
}
// Channels used as a plain shift count take it modulo 32.
inline uint32_t channel_shift(int32_t channel) { return uint32_t(channel) & 31u; }
