// Neighbourhoods and the 8.8 fixed-point block fill of the noise operations.
#include "common/types.h"
#include "texgen/internal.h"

void neighbour_indices(int32_t x, int32_t y, uint32_t out[9]) {
    const uint32_t xs[3] = {uint32_t(x - 1) & 255u, uint32_t(x) & 255u, uint32_t(x + 1) & 255u};
    const uint32_t ys[3] = {uint32_t(y - 1) & 255u, uint32_t(y) & 255u, uint32_t(y + 1) & 255u};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) out[row * 3 + col] = ys[row] * 256u + xs[col];
}

namespace {

// The floor steps of a wide block can carry a running value a little below
// zero next to a black corner; the blend is meant to stay between its
// corners, so such a value counts as 0 rather than wrapping to 255.
uint32_t pack_channel(int32_t value) { return value < 0 ? 0u : uint32_t(value >> 8) & 255u; }

}  // namespace

void fill_block(const GeneratorContext& gen, uint32_t* layer) {
    const BlockCorners& b = gen.corners;
    const uint32_t shift = b.shift;
    int32_t left[3], right[3], left_step[3], right_step[3];
    for (int c = 0; c < 3; ++c) {
        const uint32_t at = uint32_t(c) * 8u;
        left[c] = int32_t(channel_of(b.top_left, at)) * 256;
        right[c] = int32_t(channel_of(b.top_right, at)) * 256;
        left_step[c] = (int32_t(channel_of(b.bottom_left, at)) * 256 - left[c]) >> shift;
        right_step[c] = (int32_t(channel_of(b.bottom_right, at)) * 256 - right[c]) >> shift;
    }
    for (uint32_t i = 0; i < b.step; ++i) {
        int32_t value[3], step[3];
        for (int c = 0; c < 3; ++c) {
            step[c] = (right[c] - left[c]) >> shift;
            value[c] = left[c];
        }
        uint32_t* row = layer + (b.y + i) * TEXTURE_SIZE + b.x;
        for (uint32_t j = 0; j < b.step; ++j) {
            add_texel(row[j], pack_channel(value[2]) << 16 | pack_channel(value[1]) << 8 |
                                  pack_channel(value[0]));
            for (int c = 0; c < 3; ++c) value[c] += step[c];
        }
        for (int c = 0; c < 3; ++c) {
            left[c] += left_step[c];
            right[c] += right_step[c];
        }
    }
}
