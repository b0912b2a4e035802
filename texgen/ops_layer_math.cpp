// Texel-by-texel arithmetic between layers and with a colour.
#include <cmath>
#include <cstdint>

#include "common/types.h"
#include "texgen/internal.h"

namespace {

// Applies f to each of the three channels of a texel.
template <typename F>
uint32_t per_channel(uint32_t texel, F f) {
    uint32_t out = 0;
    // f also receives the shift, so a caller can fetch the matching channel of a second texel.
    // Bits 24 to 31 of the result stay 0 whatever the input held there.
    for (uint32_t shift = 0; shift < 24; shift += 8)
        out |= (f(channel_of(texel, shift), shift) & 255u) << shift;
    return out;
}

uint32_t saturate(uint32_t v) { return v > 255u ? 255u : v; }

}  // namespace

// Adds src onto dest and clamps each channel on its own, so nothing carries into the next one: 200
// + 100 gives 255, not 44 plus a carry.
void op_add(GeneratorContext& gen, const TextureOp& op) {
    const uint32_t* src = gen.work_layers[op.src_layer];
    uint32_t* dest = gen.work_layers[op.dest_layer];
    for (int i = 0; i < TEXTURE_TEXELS; ++i) {
        const uint32_t s = src[i];
        dest[i] = per_channel(
            dest[i], [s](uint32_t d, uint32_t at) { return saturate(d + channel_of(s, at)); });
    }
}

void op_modulate(GeneratorContext& gen, const TextureOp& op) {
    // The channel is used directly as a shift below; with any other value dest stays as it was.
    if (!is_channel_name(op.channel)) return;
    const uint32_t* src = gen.work_layers[op.src_layer];
    uint32_t* dest = gen.work_layers[op.dest_layer];
    // Every (factor, channel value) pair once, then a look-up per channel.
    uint8_t product[256][256];
    // The table costs 65,536 products, whereas working texel by texel would take three for each of
    // the 65,536 texels.
    for (uint32_t c = 0; c < 256; ++c)
        for (uint32_t d = 0; d < 256; ++d) product[c][d] = uint8_t(modulate_channel(d, c));
    for (int i = 0; i < TEXTURE_TEXELS; ++i) {
        // Read before dest is written: src may be dest.
        const uint8_t* row = product[channel_of(src[i], uint32_t(op.channel))];
        const uint32_t d = dest[i];
        dest[i] = uint32_t(row[d & 255u]) | uint32_t(row[(d >> 8) & 255u]) << 8 |
                  uint32_t(row[(d >> 16) & 255u]) << 16;
    }
}

void op_invert(GeneratorContext& gen, const TextureOp& op) {
    const uint32_t* src = gen.work_layers[op.src_layer];
    uint32_t* dest = gen.work_layers[op.dest_layer];
    // The mask keeps the top byte 0: 0x102030 becomes 0xEFDFCF.
    for (int i = 0; i < TEXTURE_TEXELS; ++i) dest[i] = ~src[i] & 0xFFFFFFu;
}

namespace {

// dest = f(src channel, colour channel), channel by channel.
template <typename F>
void colour_op(GeneratorContext& gen, const TextureOp& op, F f) {
    // The old content of dest is replaced, not combined; src and dest may be the same layer, since
    // each texel is read before it is written.
    const uint32_t* src = gen.work_layers[op.src_layer];
    uint32_t* dest = gen.work_layers[op.dest_layer];
    const uint32_t colour = op.param_a;
    for (int i = 0; i < TEXTURE_TEXELS; ++i)
        dest[i] = per_channel(
            src[i], [colour, f](uint32_t s, uint32_t at) { return f(s, channel_of(colour, at)); });
}

}  // namespace

void op_add_color(GeneratorContext& gen, const TextureOp& op) {
    colour_op(gen, op, [](uint32_t s, uint32_t c) { return saturate(s + c); });
}

void op_sub_color(GeneratorContext& gen, const TextureOp& op) {
    // Comparing first avoids unsigned wrap-around: 10 - 20 would otherwise end up as 246 in the
    // low byte instead of 0.
    colour_op(gen, op, [](uint32_t s, uint32_t c) { return s > c ? s - c : 0u; });
}

void op_blend(GeneratorContext& gen, const TextureOp& op) {
    const uint32_t* src = gen.work_layers[op.src_layer];
    uint32_t* dest = gen.work_layers[op.dest_layer];
    // 0.01 is the single-precision 0.0099999998; weights above 100 in all
    // wrap bright values around, as only the low byte is kept.
    const double percent = double(0.01f);
    // param_a weighs src and param_b weighs dest, both in percent. With 50 and 50, channels 200
    // and 100 give 150; with 100 and 100, two channels of 200 give 400, stored as 144.
    const double ws = double(op.param_a) * percent, wd = double(op.param_b) * percent;
    for (int i = 0; i < TEXTURE_TEXELS; ++i) {
        const uint32_t s = src[i];
        dest[i] = per_channel(dest[i], [s, ws, wd](uint32_t d, uint32_t at) {
            return uint32_t(std::llrint(ws * channel_of(s, at) + wd * d));
        });
    }
}

void op_mask(GeneratorContext& gen, const TextureOp& op) {
    const uint32_t* src = gen.work_layers[op.src_layer];
    uint32_t* dest = gen.work_layers[op.dest_layer];
    const uint32_t shift = channel_shift(op.channel);
    // Only an exact 255 in the chosen src channel keeps the dest texel; 254 already clears all its
    // channels.
    for (int i = 0; i < TEXTURE_TEXELS; ++i)
        if (((src[i] >> shift) & 255u) != 255u) dest[i] = 0;
}
