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

// fill_block for a block where one channel alone is not 0 in the corners:
// the same walk, adding into that channel only. The running value of column
// j is left + j * step (the same integer the repeated adds give); a block
// size known at compile time lets the columns go in parallel.
template <uint32_t SIZE>
void fill_one_channel(uint32_t* layer, const BlockCorners& b, uint32_t at, int32_t left,
                      int32_t right, int32_t left_step, int32_t right_step) {
    const uint32_t shift = b.shift, keep = ~(255u << at);
    uint32_t* row = layer + b.y * TEXTURE_SIZE + b.x;
    for (uint32_t i = 0; i < SIZE; ++i, row += TEXTURE_SIZE) {
        const int32_t step = (right - left) >> shift;
        for (uint32_t j = 0; j < SIZE; ++j) {
            const int32_t value = left + int32_t(j) * step;
            const uint32_t t = row[j];
            const uint32_t sum = ((t >> at) & 255u) + pack_channel(value);
            row[j] = (t & keep) | (sum > 255u ? 255u : sum) << at;
        }
        left += left_step;
        right += right_step;
    }
}

typedef void (*FillOneChannel)(uint32_t*, const BlockCorners&, uint32_t, int32_t, int32_t, int32_t,
                               int32_t);
// Indexed by shift.
const FillOneChannel FILL_ONE_CHANNEL[9] = {
    fill_one_channel<1>,  fill_one_channel<2>,   fill_one_channel<4>,
    fill_one_channel<8>,  fill_one_channel<16>,  fill_one_channel<32>,
    fill_one_channel<64>, fill_one_channel<128>, fill_one_channel<256>,
};

}  // namespace

void fill_block(const GeneratorContext& gen, uint32_t* layer) {
    const BlockCorners& b = gen.corners;
    const uint32_t shift = b.shift;
    // Channels whose four corners are all 0 stay 0 over the whole block; the
    // noise operations fill one channel at a time, so only those that carry
    // something are walked.
    int32_t left[3], right[3], left_step[3], right_step[3];
    uint32_t at[3];
    int active = 0;
    for (uint32_t c = 0; c < 24; c += 8) {
        const uint32_t tl = channel_of(b.top_left, c), tr = channel_of(b.top_right, c);
        const uint32_t bl = channel_of(b.bottom_left, c), br = channel_of(b.bottom_right, c);
        if ((tl | tr | bl | br) == 0) continue;
        at[active] = c;
        left[active] = int32_t(tl) * 256;
        right[active] = int32_t(tr) * 256;
        left_step[active] = (int32_t(bl) * 256 - left[active]) >> shift;
        right_step[active] = (int32_t(br) * 256 - right[active]) >> shift;
        ++active;
    }
    if (active == 0) return;   // adds 0 everywhere
    if (active == 1 && shift <= 8 && b.step == 1u << shift) {
        FILL_ONE_CHANNEL[shift](layer, b, at[0], left[0], right[0], left_step[0], right_step[0]);
        return;
    }
    const uint32_t size = b.step;
    uint32_t* row = layer + b.y * TEXTURE_SIZE + b.x;
    for (uint32_t i = 0; i < size; ++i, row += TEXTURE_SIZE) {
        int32_t value[3], step[3];
        for (int c = 0; c < active; ++c) {
            step[c] = (right[c] - left[c]) >> shift;
            value[c] = left[c];
        }
        for (uint32_t j = 0; j < size; ++j) {
            uint32_t packed = 0;
            for (int c = 0; c < active; ++c) {
                packed |= pack_channel(value[c]) << at[c];
                value[c] += step[c];
            }
            add_texel(row[j], packed);
        }
        for (int c = 0; c < active; ++c) {
            left[c] += left_step[c];
            right[c] += right_step[c];
        }
    }
}
