// The generator's shared routines and the nineteen operations, each pinned
// by the cases that decide its texels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "common/types.h"
#include "texgen/internal.h"

namespace {

TextureOp make_op(int32_t opcode, int32_t dest, int32_t src = 0, int32_t channel = 0,
                  uint32_t a = 0, uint32_t b = 0, int32_t seed = 0) {
    TextureOp op = TextureOp();
    op.opcode = opcode;
    op.dest_layer = dest;
    op.src_layer = src;
    op.channel = channel;
    op.param_a = a;
    op.param_b = b;
    op.seed = seed;
    return op;
}

uint32_t at(int x, int y) { return uint32_t(y * 256 + x); }

class TexgenOps : public ::testing::Test {
protected:
    void SetUp() override { alloc_work_layers(gen); }
    void TearDown() override { free_work_layers(gen); }

    uint32_t* layer(int k) { return gen.work_layers[k]; }
    void fill(int k, uint32_t texel) { std::fill(layer(k), layer(k) + TEXTURE_TEXELS, texel); }
    // Every texel a different value in all three channels.
    void fill_pattern(int k) {
        for (uint32_t i = 0; i < uint32_t(TEXTURE_TEXELS); ++i)
            layer(k)[i] = (i * 2654435761u) & 0xFFFFFFu;
    }
    std::vector<uint32_t> snapshot() {
        std::vector<uint32_t> all;
        for (int k = 0; k < WORK_LAYER_COUNT; ++k)
            all.insert(all.end(), layer(k), layer(k) + TEXTURE_TEXELS);
        return all;
    }
    void run(const TextureOp& op) { run_texture_op(gen, op); }
    bool flat(int k) {
        return std::all_of(layer(k), layer(k) + TEXTURE_TEXELS,
                           [&](uint32_t t) { return t == layer(k)[0]; });
    }

    GeneratorContext gen = GeneratorContext();
};

// ---- Shared routines ---------------------------------------------------------

TEST(TexgenAddTexel, SaturatesEachChannelAndDropsBitsAboveRed) {
    uint32_t t = 0x0080FF10;
    add_texel(t, 0x01807F05);
    EXPECT_EQ(t, 0x00FFFF15u);
    // 256 shifted into green adds 0 to green and 1 to red.
    t = 0x00000000;
    add_texel(t, 256u << 8);
    EXPECT_EQ(t, 0x00010000u);
    // ... and nothing when shifted into red.
    t = 0x00FF0000;
    add_texel(t, 256u << 16);
    EXPECT_EQ(t, 0x00FF0000u);
    t = 0x00010203;
    add_texel(t, 0x00FCFDFE);
    EXPECT_EQ(t, 0x00FDFFFFu);
}

TEST(TexgenNeighbourIndices, WrapAtTheEdges) {
    uint32_t n[9];
    neighbour_indices(0, 0, n);
    const uint32_t corner[9] = {at(255, 255), at(0, 255), at(1, 255), at(255, 0), at(0, 0),
                                at(1, 0),     at(255, 1), at(0, 1),   at(1, 1)};
    for (int k = 0; k < 9; ++k) EXPECT_EQ(n[k], corner[k]) << k;
    neighbour_indices(255, 255, n);
    const uint32_t far[9] = {at(254, 254), at(255, 254), at(0, 254), at(254, 255), at(255, 255),
                             at(0, 255),   at(254, 0),   at(255, 0), at(0, 0)};
    for (int k = 0; k < 9; ++k) EXPECT_EQ(n[k], far[k]) << k;
}

TEST(TexgenTextureHash, SeedsThatAreMultiplesOf32GiveOneConstant) {
    // n XOR n = 0, so m = -771171059 AND 0x7FFFFFFF = 1376312589 for every input.
    const double constant = 302570765.0 / 1073741824.0;   // |1 - 1376312589 / 2^30|
    GeneratorContext gen = GeneratorContext();
    for (int seed : {0, 32, 64, 96, 128, 160, 192, 224}) {
        gen.noise_seed = uint8_t(seed);
        for (int32_t x : {0, 1, 17, 255, -3, 100000})
            for (int32_t y : {0, 5, 255, -255})
                EXPECT_DOUBLE_EQ(texture_hash(gen, x, y), constant) << seed << " " << x << " " << y;
    }
    EXPECT_NEAR(constant, 0.2817909, 1e-7);
    gen.noise_seed = 3;
    EXPECT_NE(texture_hash(gen, 1, 0), texture_hash(gen, 2, 0));
    for (int32_t x = -300; x < 300; ++x) {
        const double h = texture_hash(gen, x, x * 3);
        EXPECT_GE(h, 0.0);
        EXPECT_LE(h, 1.0);
    }
}

TEST(TexgenSmoothHash, MatchesTheWeightedNeighbourhood) {
    GeneratorContext gen = GeneratorContext();
    gen.noise_seed = 11;
    gen.corners.step = 4;
    auto h = [&](int32_t x, int32_t y) { return float(texture_hash(gen, x, y)); };
    const int32_t x = 8, y = -4, s = 4;
    float sides = h(x, y + s);
    sides += h(x, y - s);
    sides += h(x + s, y);
    sides += h(x - s, y);
    float corners = h(x + s, y + s);
    corners += h(x - s, y + s);
    corners += h(x + s, y - s);
    corners += h(x - s, y - s);
    const double expected =
        texture_hash(gen, x, y) * 0.25 + (double(corners * 0.0625f) + double(sides * 0.125f));
    EXPECT_EQ(smooth_hash(gen, x, y), expected);
    EXPECT_EQ(scaled_smooth_hash(gen, x, y, 255.0f), int32_t(std::nearbyint(expected * 255.0)));
}

TEST(TexgenRoundEven, TiesGoToEven) {
    const double cases[] = {0.5, 1.5, 2.5, -0.5, -1.5, 254.5, 255.49, -31.5, 0.49999999999999994};
    for (double v : cases) EXPECT_EQ(round_even(v), int32_t(std::nearbyint(v))) << v;
}

TEST_F(TexgenOps, FillBlockInterpolatesInFixedPoint) {
    gen.corners = BlockCorners{0, 0, 0x000000, 0x0000FF, 0x000000, 0x000000, 2, 4};
    fill_block(gen, layer(0));
    // Row 0 runs 0 .. 255 * 256 in steps of 16320; row 1 starts 0 and ends at
    // the right edge stepped down by 16320.
    const uint32_t row0[4] = {0, 63, 127, 191}, row1[4] = {0, 47, 95, 143};
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(layer(0)[at(x, 0)], row0[x]) << x;
        EXPECT_EQ(layer(0)[at(x, 1)], row1[x]) << x;
    }
    EXPECT_EQ(layer(0)[at(4, 0)], 0u);   // the right edge is never reached
    EXPECT_EQ(layer(0)[at(0, 4)], 0u);
}

TEST_F(TexgenOps, FillBlockRunningValueBelowZeroCountsAsZero) {
    // Left edge 512 -> 16, right edge 256 -> 8 over 32 rows; in the last row
    // the floor step (8 - 16) >> 5 = -1 takes the running value below zero
    // from column 17 on. That must stay 0, not wrap around to 255.
    fill(0, 0x00000000);
    gen.corners = BlockCorners{32, 64, 0x000002, 0x000001, 0x000000, 0x000000, 5, 32};
    fill_block(gen, layer(0));
    for (int x = 32; x < 64; ++x) EXPECT_EQ(layer(0)[at(x, 64 + 31)], 0u) << x;
    EXPECT_EQ(layer(0)[at(32, 64)], 2u);
}

TEST(TexgenModulate, ChannelArithmeticIsTheRoundedProduct) {
    // The integer form against the real-valued one of the operation, for every
    // factor and channel value.
    for (uint32_t c = 0; c < 256; ++c) {
        for (uint32_t d = 0; d < 256; ++d) {
            uint32_t expected;
            if (c >= 128) {
                const double v = std::nearbyint(double(d) * (c * 0.0078125));
                expected = v > 255.0 ? 255u : uint32_t(v);
            } else {
                expected = uint32_t(std::nearbyint(double(d) * (c * 0.007874015718698502)));
            }
            ASSERT_EQ(modulate_channel(d, c), expected) << c << " " << d;
        }
    }
}

// ---- Operations -------------------------------------------------------------------

TEST_F(TexgenOps, CellsWithoutPointsFillTheChannel) {
    run(make_op(OP_CELLS, 1, 0, 8, 0, 0, 5));
    EXPECT_TRUE(flat(1));
    EXPECT_EQ(layer(1)[0], 0x00FF00u);
    run(make_op(OP_CELLS, 2, 0, 8, 0, 1, 5));   // inverted
    EXPECT_TRUE(flat(2));
    EXPECT_EQ(layer(2)[0], 0u);
}

TEST_F(TexgenOps, CellsAreDarkAtAPointAndBrightestOppositeIt) {
    gen.noise_seed = 9;
    const int32_t px = int32_t(std::nearbyint(texture_hash(gen, 0, 6) * 255.0));
    const int32_t py = int32_t(std::nearbyint(texture_hash(gen, 7, 0) * 255.0));
    run(make_op(OP_CELLS, 0, 0, 16, 1, 0, 9));
    EXPECT_EQ(layer(0)[at(px, py)], 0u);
    // Distances wrap around the tile: the farthest texel is half a tile away.
    EXPECT_EQ(layer(0)[at((px + 128) & 255, (py + 128) & 255)], 0xFF0000u);
    run(make_op(OP_CELLS, 1, 0, 16, 1, 1, 9));
    EXPECT_EQ(layer(1)[at(px, py)], 0xFF0000u);
}

TEST_F(TexgenOps, CellsWithEveryTexelAPointAddNothing) {
    // max = min leaves no range to scale over.
    fill(0, 0x00123456);
    std::vector<float> field(TEXTURE_TEXELS, 0.0f);
    add_distance_field(layer(0), field.data(), 0.0f, 0.0f, false, 0);
    EXPECT_TRUE(flat(0));
    EXPECT_EQ(layer(0)[0], 0x00123456u);
}

TEST_F(TexgenOps, SpotCentreCarriesIntoTheNextChannel) {
    run(make_op(OP_SPOT, 0, 0, 16, 2));   // radius 64, falling by 4 a texel
    EXPECT_EQ(layer(0)[at(127, 127)], 0xFF0000u);
    EXPECT_EQ(layer(0)[at(137, 127)], uint32_t((64 - 10) * 4) << 16);
    EXPECT_EQ(layer(0)[at(127, 117)], uint32_t((64 - 10) * 4) << 16);
    EXPECT_EQ(layer(0)[at(191, 127)], 0u);   // distance 64
    EXPECT_EQ(layer(0)[at(0, 0)], 0u);
    run(make_op(OP_SPOT, 1, 0, 8, 2));
    EXPECT_EQ(layer(1)[at(127, 127)], 0x01FF00u);   // green 255, 256 carried to red
}

TEST_F(TexgenOps, FractalAndValueNoiseAreFlatForConstantHashes) {
    run(make_op(OP_FRACTAL_NOISE, 0, 0, 0, 0, 0, 32));
    EXPECT_TRUE(flat(0));
    // 1 + 2 + 5 + 9 + 18 + 36 at amplitudes 4, 8, ..., 128 of 0.28179.
    EXPECT_EQ(layer(0)[0], 71u);
    run(make_op(OP_VALUE_NOISE, 1, 0, 8, 3, 0, 0));
    EXPECT_TRUE(flat(1));
    EXPECT_EQ(layer(1)[0], 72u << 8);
    run(make_op(OP_FRACTAL_NOISE, 2, 0, 16, 0, 0, 7));
    EXPECT_FALSE(flat(2));
    // Never above 252 from one fractal noise alone; nothing leaves the channel.
    for (int i = 0; i < TEXTURE_TEXELS; ++i) ASSERT_LE(layer(2)[i], 252u << 16);
}

TEST_F(TexgenOps, NoiseTilesSeamlessly) {
    // The last blocks interpolate towards the first grid row and column.
    run(make_op(OP_VALUE_NOISE, 0, 0, 0, 5, 0, 3));
    const uint32_t* l = layer(0);
    int largest = 0;
    for (int y = 0; y < 256; ++y) {
        const int jump = std::abs(int(l[at(255, y)]) - int(l[at(0, y)]));
        largest = std::max(largest, jump);
    }
    EXPECT_LE(largest, 16);
}

TEST_F(TexgenOps, SinePlasmaPeakCarries) {
    run(make_op(OP_SINE_PLASMA, 0, 0, 0, 4, 4));
    EXPECT_EQ(layer(0)[at(8, 0)], 0x000100u);   // v = 256: blue 0, green 1
    EXPECT_EQ(layer(0)[at(0, 0)], 192u);        // sin 0 + cos 0 = 1
    // 8 - 256 = 8 (mod 32): a parameter of 256 gives the half period of 0.
    run(make_op(OP_SINE_PLASMA, 1, 0, 0, 256, 4));
    run(make_op(OP_SINE_PLASMA, 2, 0, 0, 0, 4));
    EXPECT_EQ(0, std::memcmp(layer(1), layer(2), TEXTURE_TEXELS * 4));
}

TEST_F(TexgenOps, AddSaturatesChannelByChannel) {
    fill(0, 0x00F01020);
    fill(1, 0x00201020);
    run(make_op(OP_ADD, 0, 1));
    EXPECT_TRUE(flat(0));
    EXPECT_EQ(layer(0)[0], 0x00FF2040u);
}

TEST_F(TexgenOps, ModulateByOneChannel) {
    for (uint32_t c : {127u, 128u}) {
        fill_pattern(0);
        const std::vector<uint32_t> before(layer(0), layer(0) + TEXTURE_TEXELS);
        fill(1, c << 16);
        run(make_op(OP_MODULATE, 0, 1, 16));
        EXPECT_EQ(std::vector<uint32_t>(layer(0), layer(0) + TEXTURE_TEXELS), before) << c;
    }
    fill(0, 0x00C86400);
    fill(1, 0x000000FF);
    run(make_op(OP_MODULATE, 0, 1, 0));
    EXPECT_EQ(layer(0)[0], 0x00FFC700u);   // 200 -> 255 (saturated), 100 -> 199
    // Src and dest the same layer: the factor is read before the texel changes.
    fill(2, 0x00400040);
    run(make_op(OP_MODULATE, 2, 2, 0));
    EXPECT_EQ(layer(2)[0], 0x00200020u);   // 64 * 64 / 127 = 32.25
}

TEST_F(TexgenOps, EmbossIsTheHorizontalGradient) {
    for (int y = 0; y < 256; ++y) layer(1)[at(0, y)] = 0x00201008;
    run(make_op(OP_EMBOSS, 0, 1));
    EXPECT_EQ(layer(0)[at(255, 7)], 0x00E0B098u);   // the stripe to its right (wrapped)
    EXPECT_EQ(layer(0)[at(1, 7)], 0x00205068u);     // ... to its left
    EXPECT_EQ(layer(0)[at(0, 7)], 0x00808080u);     // the centre column does not count
    EXPECT_EQ(layer(0)[at(100, 7)], 0x00808080u);
    // Clamped at both ends.
    for (int y = 0; y < 256; ++y) layer(2)[at(50, y)] = 0x00FF00FF;
    run(make_op(OP_EMBOSS, 3, 2));
    EXPECT_EQ(layer(3)[at(49, 0)], 0x00FF80FFu);
    EXPECT_EQ(layer(3)[at(51, 0)], 0x00008000u);
}

TEST_F(TexgenOps, InvertAndColourOps) {
    fill(1, 0x00123456);
    run(make_op(OP_INVERT, 0, 1));
    EXPECT_EQ(layer(0)[9], 0x00EDCBA9u);
    run(make_op(OP_INVERT, 1, 1));   // in place
    EXPECT_EQ(layer(1)[9], 0x00EDCBA9u);

    run(make_op(OP_ADD_COLOR, 2, 3, 0, 0x001496));   // src empty: the colour itself
    EXPECT_TRUE(flat(2));
    EXPECT_EQ(layer(2)[0], 0x00001496u);
    fill(3, 0x00F0F0F0);
    run(make_op(OP_ADD_COLOR, 2, 3, 0, 0x00201005));
    EXPECT_EQ(layer(2)[0], 0x00FFFFF5u);
    fill(3, 0x00102030);
    run(make_op(OP_SUB_COLOR, 2, 3, 0, 0x00203010));
    EXPECT_EQ(layer(2)[0], 0x00000020u);
}

TEST_F(TexgenOps, SineWarpSamplesThroughTheWave) {
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            layer(1)[at(x, y)] = uint32_t(x) << 8 | uint32_t(y) << 16 | 0x77;
    // One wave along the rows: at texel index 16320 the phase is about pi / 2,
    // so the row is sampled 32 texels further on.
    run(make_op(OP_SINE_WARP, 0, 1, 8, 1, 0));
    EXPECT_EQ(layer(0)[at(192, 63)], uint32_t(224) << 8);
    for (int i = 0; i < TEXTURE_TEXELS; ++i) ASSERT_EQ(layer(0)[i] & ~0xFF00u, 0u);
    // No wave at all copies the channel, adding to what is there.
    fill(2, 0x00000101);
    run(make_op(OP_SINE_WARP, 2, 1, 16, 0, 0));
    EXPECT_EQ(layer(2)[at(5, 9)], 0x00090101u);
}

TEST_F(TexgenOps, BlurPasses) {
    layer(0)[at(0, 0)] = 0x00FF0000;
    TextureOp none = make_op(OP_BLUR, 0, 0, 0, 0);
    run(none);
    EXPECT_EQ(layer(0)[at(0, 0)], 0x00FF0000u);
    run(make_op(OP_BLUR, 0, 0, 0, 1));
    // One pass: the nine texels around (0, 0), wrapping, get 255 / 9 = 28.
    for (int y : {255, 0, 1})
        for (int x : {255, 0, 1}) EXPECT_EQ(layer(0)[at(x, y)], 28u << 16) << x << "," << y;
    EXPECT_EQ(layer(0)[at(2, 0)], 0u);
    // The second pass reads the first pass's result only.
    layer(1)[at(0, 0)] = 0x00FF0000;
    run(make_op(OP_BLUR, 1, 0, 0, 2));
    EXPECT_EQ(layer(1)[at(0, 0)], 28u << 16);
    EXPECT_EQ(layer(1)[at(2, 0)], 9u << 16);   // three texels of 28: 84 / 9
    EXPECT_EQ(layer(1)[at(2, 2)], 3u << 16);
    EXPECT_EQ(layer(1)[at(3, 0)], 0u);
}

// The smoothing of OP_DISPLACE around linear index e of the copy.
uint32_t smoothed(const std::vector<uint32_t>& copy, int32_t e) {
    auto get = [&](int32_t i) {
        if (i < 0) i += 65536;
        if (i >= 65536) i -= 65536;
        return copy[size_t(i)];
    };
    const uint32_t t[4] = {get(e - 1), get(e + 1), get(e - 256), get(e + 256)};
    uint32_t out = 0;
    for (uint32_t s = 0; s < 24; s += 8) {
        uint32_t sum = 0;
        for (uint32_t v : t) sum += (v >> s) & 255u;
        out |= ((sum / 4 + ((get(e) >> s) & 255u)) / 2) << s;
    }
    return out;
}

TEST_F(TexgenOps, DisplaceWithAFlatSourceOnlySmooths) {
    fill_pattern(0);
    const std::vector<uint32_t> copy(layer(0), layer(0) + TEXTURE_TEXELS);
    fill(1, 0x00808080);
    run(make_op(OP_DISPLACE, 0, 1, 16, 200, 100));
    // Half the texel plus an eighth of each linear neighbour: the neighbours of
    // a row's end are in the next and previous rows, and index -1 is 65535.
    for (int32_t e : {0, 1, 255, 256, 300, 65280, 65535})
        EXPECT_EQ(layer(0)[e], smoothed(copy, e)) << e;
}

TEST_F(TexgenOps, DisplaceMovesByTheSourceChannel) {
    fill_pattern(0);
    const std::vector<uint32_t> copy(layer(0), layer(0) + TEXTURE_TEXELS);
    fill(1, 0x000000C0);         // t = 0.5
    layer(1)[at(0, 0)] = 0;      // t = -1
    layer(1)[at(9, 9)] = 0x82;   // t = 1/64: 32 / 64 = 0.5 rounds to even 0
    run(make_op(OP_DISPLACE, 0, 1, 0, 32, 32));
    EXPECT_EQ(layer(0)[at(10, 20)], smoothed(copy, (20 + 16) * 256 + 26));
    // (0 - 32, 0 - 32): both remainders negative, an index 8224 before the start.
    EXPECT_EQ(layer(0)[at(0, 0)], smoothed(copy, -32 * 256 - 32));
    EXPECT_EQ(layer(0)[at(9, 9)], smoothed(copy, 9 * 256 + 9));
    // Past the right and bottom edges positions wrap (rem 256).
    EXPECT_EQ(layer(0)[at(250, 250)], smoothed(copy, ((250 + 16) % 256) * 256 + (250 + 16) % 256));
}

TEST_F(TexgenOps, Blend) {
    fill_pattern(1);
    fill(0, 0x00FFFFFF);
    run(make_op(OP_BLEND, 0, 1, 0, 100, 0));
    EXPECT_EQ(0, std::memcmp(layer(0), layer(1), TEXTURE_TEXELS * 4));
    fill(2, 0x00FFFFFF);
    fill(3, 0x00FFFFFF);
    run(make_op(OP_BLEND, 2, 3, 0, 60, 60));
    EXPECT_EQ(layer(2)[0], 0x00323232u);   // round(306) AND 255 = 50
}

TEST_F(TexgenOps, ScrollWraps) {
    fill_pattern(0);
    const std::vector<uint32_t> old(layer(0), layer(0) + TEXTURE_TEXELS);
    run(make_op(OP_SCROLL, 0, 0, 0, 1, 0));
    EXPECT_EQ(layer(0)[at(0, 0)], old[at(1, 0)]);
    EXPECT_EQ(layer(0)[at(255, 0)], old[at(0, 0)]);
    EXPECT_EQ(layer(0)[at(255, 255)], old[at(0, 255)]);
    run(make_op(OP_SCROLL, 0, 0, 0, 255, 0x102));   // back by one, up by 2 (mod 256)
    EXPECT_EQ(layer(0)[at(3, 0)], old[at(3, 2)]);
    EXPECT_EQ(layer(0)[at(3, 254)], old[at(3, 0)]);
}

TEST_F(TexgenOps, MaskKeepsFullChannelTexels) {
    fill(0, 0x00ABCDEF);
    fill(1, 0x0000FE00);
    layer(1)[7] = 0x0000FF00;
    run(make_op(OP_MASK, 0, 1, 8));
    EXPECT_EQ(layer(0)[7], 0x00ABCDEFu);
    EXPECT_EQ(layer(0)[6], 0u);
    EXPECT_EQ(layer(0)[8], 0u);
}

TEST_F(TexgenOps, ImageSquares) {
    std::vector<uint8_t> picture(65536, 0);
    const uint8_t corner[4] = {0, 1, 255, 128};
    std::memcpy(picture.data(), corner, 4);
    fill(0, 0x00123456);
    TextureOp op = make_op(OP_IMAGE, 0, 0, 0, 2);
    op.image_data = picture.data();
    run(op);
    EXPECT_EQ(layer(0)[at(0, 0)], 0u);
    EXPECT_EQ(layer(0)[at(1, 0)], 0xFFFFFFu);   // 256 - 1
    EXPECT_EQ(layer(0)[at(0, 1)], 0x010101u);
    EXPECT_EQ(layer(0)[at(1, 1)], 0x808080u);
    EXPECT_EQ(layer(0)[at(2, 0)], 0x123456u);   // outside the square
    EXPECT_EQ(layer(0)[at(0, 2)], 0x123456u);
    op.param_a = 256;
    picture[65535] = 0x40;
    run(op);
    EXPECT_EQ(layer(0)[at(255, 255)], 0xC0C0C0u);
}

// ---- Ops that do nothing -------------------------------------------------------

TEST_F(TexgenOps, OpsOutsideTheDesignLeaveEveryLayer) {
    std::vector<uint8_t> picture(65536, 9);
    TextureOp image_too_wide = make_op(OP_IMAGE, 0, 0, 0, 257);
    image_too_wide.image_data = picture.data();
    const TextureOp cases[] = {
        make_op(OP_NOP, 0),
        make_op(19, 0, 1),
        make_op(-1, 0, 1),
        make_op(127, 2),
        make_op(OP_ADD, 4, 1),   // dest outside 0..3
        make_op(OP_ADD, -1, 1),
        make_op(OP_ADD, 0, 4),   // src outside 0..3
        make_op(OP_BLEND, 0, -2, 0, 50, 50),
        make_op(OP_CELLS, 200, 0, 0, 3),
        make_op(OP_CELLS, 0, 0, 0, 65537),   // more points than texels
        make_op(OP_CELLS, 0, 0, 0, 0xFFFFFFFF),
        make_op(OP_BLUR, 4, 0, 0, 1),
        make_op(OP_INVERT, 0, 9),
        make_op(OP_VALUE_NOISE, 0, 0, 0, 9, 0, 3),   // blocks of 512
        make_op(OP_VALUE_NOISE, 0, 0, 0, 255, 0, 3),
        image_too_wide,
        make_op(OP_SPOT, 0, 0, 4, 2),   // channels other than 0, 8, 16
        make_op(OP_FRACTAL_NOISE, 0, 0, 24, 0, 0, 3),
        make_op(OP_VALUE_NOISE, 0, 0, -8, 2, 0, 3),
        make_op(OP_MODULATE, 0, 1, 1),
    };
    for (int k = 0; k < WORK_LAYER_COUNT; ++k) fill(k, 0x00102030u * uint32_t(k + 1));
    const std::vector<uint32_t> before = snapshot();
    for (const TextureOp& op : cases) {
        run(op);
        ASSERT_EQ(snapshot(), before) << "opcode " << op.opcode << " dest " << op.dest_layer;
    }
}

TEST_F(TexgenOps, ChannelIsAShiftCountForTheOtherOps) {
    // CELLS without points at channel 36 shifts by 4.
    run(make_op(OP_CELLS, 0, 0, 36, 0));
    EXPECT_EQ(layer(0)[0], 0x0FF0u);
}

TEST_F(TexgenOps, ScriptStartsClearAndCopiesTheResultLayer) {
    std::vector<uint32_t> out(TEXTURE_TEXELS, 0xDEAD);
    for (int k = 0; k < WORK_LAYER_COUNT; ++k) fill(k, 0x00FFFFFF);
    run_texture_script(gen, out.data(), 0, nullptr, 0);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](uint32_t t) { return t == 0; }));

    const TextureOp ops[] = {make_op(OP_ADD_COLOR, 2, 0, 0, 0x00FF0000)};
    run_texture_script(gen, out.data(), 1, ops, 2);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](uint32_t t) { return t == 0xFF0000; }));
    // A result layer that is no layer gives a cleared texture.
    run_texture_script(gen, out.data(), 1, ops, 0xFE);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](uint32_t t) { return t == 0; }));
}

}  // namespace
