// The adaptive renderer: which blocks are skipped, filled or refined, how many
// rays a refinement traces and where, the 8.8 fills of colours and texture
// coordinates with their wrapping, and modulate.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "raytracer/raytracer.h"
#include "raytracer/render_fill.h"
#include "scene_fixture.h"

namespace {

// Checks block rendering in two ways: against slow reference functions that work channel by
// channel or pixel by pixel, and against values worked out by hand. The fill tests pass made-up
// corner samples and look at the pixels; the refinement tests trace real corners, alter one flag
// and count the rays that follow. Frames start out holding one marker colour where a test must
// tell an untouched pixel from a drawn one. Corners are ordered top-left, top-right, bottom-left,
// bottom-right throughout, and a block of level k has sides of 2^k pixels.
constexpr uint32_t MARKER = 0x123456;   // what the caller left in the frame

// --- references written out channel by channel --------------------------------

uint32_t reference_modulate(uint32_t t, uint32_t s) {
    // Handles each byte on its own, so no carry can pass into the next channel and the top byte of
    // the result stays 0. The division truncates: texel 255 on shade 128 adds 32640 / 256 = 127
    // and gives exactly 255, while 255 on 255 reaches 509 and is clamped.
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const uint32_t tc = (t >> shift) & 0xFF, sc = (s >> shift) & 0xFF;
        const uint32_t v = sc + tc * sc / 256;
        out |= (v > 255 ? 255 : v) << shift;
    }
    return out;
}

// Channel 0 is the lowest byte and channel 2 the byte that holds red in 0xFF0000.
uint32_t channel(uint32_t pixel, int c) { return (pixel >> (8 * c)) & 0xFF; }

// One n x n block of interpolated colours, every value a 16-bit 8.8 number.
std::vector<uint32_t> reference_colours(const uint32_t corner[4], int level) {
    const int n = 1 << level;
    std::vector<uint32_t> out(size_t(n * n), 0);
    for (int c = 0; c < 3; ++c) {
        uint16_t v[4];
        // The value goes in the high byte with a zero fraction, so 255 becomes 65280 and still
        // fits in 16 bits.
        for (int k = 0; k < 4; ++k) v[k] = uint16_t(channel(corner[k], c) << 8);
        uint16_t left = v[0], right = v[1];
        // Falling edges wrap: 255 down to 0 at level 3 gives the step 57376, and adding that to
        // 65280 in 16 bits yields 57120, which is 8160 less. The casts after each addition are
        // what make this work.
        const uint16_t left_step = uint16_t((v[2] >> level) - (v[0] >> level));
        const uint16_t right_step = uint16_t((v[3] >> level) - (v[1] >> level));
        for (int y = 0; y < n; ++y) {
            // The row step is taken anew from the two edges on every row. Up to level 3 no bits
            // are lost by the shifts: corners are multiples of 256, edges of 32 and row steps of
            // 4.
            const uint16_t step = uint16_t((right >> level) - (left >> level));
            uint16_t cur = left;
            for (int x = 0; x < n; ++x) {
                // Only the whole part is kept, without rounding, so 8160 (31.875) is written as
                // 31.
                out[size_t(y * n + x)] |= uint32_t(cur >> 8) << (8 * c);
                cur = uint16_t(cur + step);
            }
            left = uint16_t(left + left_step);
            right = uint16_t(right + right_step);
        }
    }
    return out;
}

// Divides by 2^level rounding down, like an arithmetic right shift, and wraps to 16 bits. For 5 -
// 250 texels at level 3, -62720 / 8 = -7840 is stored as 57696. The step through int32_t is needed
// because converting a negative double straight to an unsigned type is undefined.
uint16_t floor_shift(double difference, int level) {
    return uint16_t(int32_t(std::floor(difference / double(1 << level))));
}

// Texel index of every pixel: edges from the full difference, rows from the
// 16-bit wrapped difference read as signed.
std::vector<uint32_t> reference_texel_indices(const int32_t u[4], const int32_t v[4], int level) {
    const int n = 1 << level;
    std::vector<uint32_t> out(size_t(n * n));
    // Coordinates are whole texels turned into 8.8 numbers, so they wrap at 256 texels just as the
    // 16-bit type does.
    uint16_t lu = uint16_t(u[0] * 256), lv = uint16_t(v[0] * 256);
    uint16_t ru = uint16_t(u[1] * 256), rv = uint16_t(v[1] * 256);
    // Down the edges the difference is not wrapped first: from 5 to 250 at level 3 it moves 245 /
    // 8 = 30.625 texels a row, never backwards over the texture's border.
    const uint16_t lus = floor_shift(u[2] * 256.0 - u[0] * 256.0, level);
    const uint16_t lvs = floor_shift(v[2] * 256.0 - v[0] * 256.0, level);
    const uint16_t rus = floor_shift(u[3] * 256.0 - u[1] * 256.0, level);
    const uint16_t rvs = floor_shift(v[3] * 256.0 - v[1] * 256.0, level);
    for (int y = 0; y < n; ++y) {
        // Across a row the difference is wrapped to between -128 and just under 128 texels. From
        // 250 to 5 it becomes +11 rather than -245, a step of 1.375 texels; a difference of
        // exactly 128 counts as -128 and runs downwards.
        const uint16_t us = floor_shift(int16_t(uint16_t(ru - lu)), level);
        const uint16_t vs = floor_shift(int16_t(uint16_t(rv - lv)), level);
        uint16_t cu = lu, cv = lv;
        for (int x = 0; x < n; ++x) {
            // The high bytes are the whole texels, so the index stays within 256 rows of 256 even
            // when a coordinate has wrapped.
            out[size_t(y * n + x)] = uint32_t(cv >> 8) * 256 + uint32_t(cu >> 8);
            cu = uint16_t(cu + us);
            cv = uint16_t(cv + vs);
        }
        lu = uint16_t(lu + lus), lv = uint16_t(lv + lvs);
        ru = uint16_t(ru + rus), rv = uint16_t(rv + rvs);
    }
    return out;
}

// --- frames, samples and scenes -----------------------------------------------

std::vector<uint32_t> marked_frame() { return std::vector<uint32_t>(FRAME_PIXELS, MARKER); }

// Builds a sample as if a ray had hit object 0, with every flag clear; an object_code of 0 would
// mean a miss. The position matters only where a block is refined, so the uniform tests leave it
// at the origin.
GridSample hit(uint32_t colour, int32_t x = 0, int32_t y = 0) {
    GridSample s = {};
    s.object_code = OBJECT_CODE_BIAS;
    s.colour = colour;
    s.pixel_x = x;
    s.row_offset = y * FRAME_WIDTH;
    return s;
}

// The coordinates are whole texels, not 8.8 numbers; the fill scales them itself.
GridSample textured_hit(uint32_t colour, int32_t u, int32_t v) {
    GridSample s = hit(colour);
    s.textured = 1;
    s.tex_u = u;
    s.tex_v = v;
    return s;
}

// A white sphere as object 0 with one light; the camera at the origin looks
// along +z. Ready for tracing.
void make_sphere_scene(Scene& scene, Vector3 centre, float radius, Vector3 light) {
    // The counts are set before the records are allocated, and the records must exist before
    // objects[0] and lights[0] are used. The per-frame calls come last, after the sphere and light
    // have their final values.
    scene.object_count = 1;
    scene.light_count = 1;
    allocate_scene_records(scene);
    SceneObject& s = *scene.objects[0];
    s.type = OBJECT_SPHERE;
    s.position = centre;
    s.radius = radius;
    s.colour[0] = s.colour[1] = s.colour[2] = 255.0f;
    s.ambient = 0.1f;
    s.diffuse = 0.6f;
    s.specular = 0.3f;
    scene.lights[0]->position = light;
    finalise_scene(scene);
    animate_objects(scene, 0);
    animate_camera(scene, 0);
    prepare_frame(scene);
}

GridSample trace_at(TracerContext& context, Scene& scene, int32_t x, int32_t y) {
    GridSample s = {};
    s.pixel_x = x;
    s.row_offset = y * FRAME_WIDTH;
    trace_sample(context, scene,
                 rotate_by_camera(*scene.camera, scene.direction_table->directions[x + y * FRAME_WIDTH]),
                 s);
    return s;
}

uint32_t at(const std::vector<uint32_t>& frame, int x, int y) {
    return frame[size_t(y * FRAME_WIDTH + x)];
}

// --- modulate -------------------------------------------------------------------

TEST(Modulate, MatchesTheChannelFormulaForEveryTexelAndShade) {
    // Each channel position gets every (texel, shade) pair; the other channels
    // carry values that saturate or not, to catch carries between bytes.
    for (uint32_t t = 0; t < 256; ++t)
        for (uint32_t s = 0; s < 256; ++s) {
            // Green runs through the texels backwards and blue through the shades backwards, so
            // neighbouring bytes differ while every channel still meets all 65536 pairs.
            const uint32_t texel = (t << 16) | ((255 - t) << 8) | t;
            const uint32_t shade = (s << 16) | (s << 8) | (255 - s);
            ASSERT_EQ(modulate(texel, shade), reference_modulate(texel, shade))
                << "texel " << t << " shade " << s;
        }
}

TEST(Modulate, WorkedValues) {
    struct Case {
        uint32_t texel, shade, expected;
    };
    // The mixed case by channel: 0x40 + 16 * 64 / 256 = 0x44, 0x50 + 32 * 80 / 256 = 0x5A, 0x60 +
    // 48 * 96 / 256 = 0x72. The last case shows that a black shade stays black under a white
    // texel.
    const Case cases[] = {
        {0x000000, 0x405060, 0x405060},   // a zero texel leaves the shade
        {0xFFFFFF, 0x808080, 0xFFFFFF},   // 128 + 127
        {0xFFFFFF, 0x404040, 0x7F7F7F},   // 255 nearly doubles
        {0x102030, 0x405060, 0x445A72},
        {0xFF0000, 0xFF0101, 0xFF0101},   // red saturates, green and blue untouched
        {0xFFFFFF, 0x000000, 0x000000},
    };
    for (const Case& c : cases) EXPECT_EQ(modulate(c.texel, c.shade), c.expected) << c.texel;
}

// --- uniform fills ------------------------------------------------------------------

TEST(UniformFill, BlackToRedBlockNeverReachesTheCornerValue) {
    // Nothing is traced here, but a block is always given a scene whose
    // direction table is there.
    static DirectionTable directions = {};
    Scene scene = {};
    scene.direction_table = &directions;
    TracerContext context;
    std::vector<uint32_t> frame = marked_frame();
    const uint32_t traced = render_block(context, frame.data(), hit(0), hit(0xFF0000),
                                         hit(0xFF0000), hit(0xFF0000), scene, 3);
    EXPECT_EQ(traced, 0u);
    const uint32_t top_row[8] = {0, 31, 63, 95, 127, 159, 191, 223};
    for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(at(frame, x, 0), top_row[x] << 16) << x;
        EXPECT_EQ(at(frame, 0, x), top_row[x] << 16) << x;
    }
    EXPECT_EQ(at(frame, 7, 7), 251u << 16);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_LT(at(frame, x, y), 255u << 16);
    EXPECT_EQ(at(frame, 8, 0), MARKER);   // the block ends before TR's column
    EXPECT_EQ(at(frame, 0, 8), MARKER);   // and before BL's row
}

using ColourFill = void (*)(uint32_t*, const FillCorners&, int, int32_t);
using TexturedFillFunction = void (*)(uint32_t*, const FillCorners&, const uint32_t*, int,
                                      int32_t);
const ColourFill COLOUR_FILLS[] = {fill_block_colour, fill_block_colour_portable};
const TexturedFillFunction TEXTURED_FILLS[] = {fill_block_textured, fill_block_textured_portable};

TEST(UniformFill, ColoursMatchTheChannelByChannelInterpolation) {
    std::mt19937 random(7);
    std::vector<uint32_t> frame(FRAME_PIXELS);
    for (int trial = 0; trial < 600; ++trial) {
        const ColourFill fill_block_colour = COLOUR_FILLS[trial / 300];
        const int level = 1 + trial % 4;   // 16x16 blocks: frames above 320x240
        FillCorners corners = {};
        for (uint32_t& c : corners.colour) {
            c = random() & 0xFFFFFF;
            if (trial % 5 == 0) c |= 0xFF00FF;   // extremes next to each other
            if (trial % 7 == 0) c &= 0x00FF00;
        }
        fill_block_colour(frame.data(), corners, level, FRAME_WIDTH);
        const std::vector<uint32_t> expected = reference_colours(corners.colour, level);
        const int n = 1 << level;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
                ASSERT_EQ(at(frame, x, y), expected[size_t(y * n + x)])
                    << "trial " << trial << " pixel " << x << "," << y;
    }
}

// Gives object 0 a texture in which each texel has its own colour, so a drawn pixel tells which
// texel was fetched. The texture is stored by rows of 256.
class TexturedFill : public ::testing::Test {
protected:
    TexturedFill() : texels(TEXTURE_TEXELS) {
        // A distinct colour per texel, so that a wrong fetch shows.
        for (uint32_t i = 0; i < uint32_t(TEXTURE_TEXELS); ++i)
            texels[i] = (i * 2654435761u >> 8) & 0xFFFFFF;
        fixture.scene.object_count = 1;
        allocate_scene_records(fixture.scene);
        fixture.scene.objects[0]->has_texture = 1;
        fixture.scene.objects[0]->texture = texels.data();
    }
    uint32_t texel(uint32_t u, uint32_t v) const { return texels[v * 256 + u]; }

    // Declared before the fixture so that it is destroyed after it: the scene's object points into
    // this vector. Resizing it would leave that pointer dangling.
    std::vector<uint32_t> texels;
    OwnedScene fixture;
    TracerContext context;
};

TEST_F(TexturedFill, RowsTakeTheShortWayAroundAndEdgesTheLongWay) {
    struct Case {
        int32_t u_left, u_right, v_top, v_bottom;
        uint32_t u[8], v[8];   // texel column of each pixel of a row, row of each row
    };
    // The first case crosses the border in u, 250 to 5 being 11 texels forwards at 1.375 a pixel,
    // and takes v from 5 to 250 directly at 30.625 a row. The second runs both the other way.
    const Case cases[] = {
        {250, 5, 5, 250, {250, 251, 252, 254, 255, 0, 2, 3}, {5, 35, 66, 96, 127, 158, 188, 219}},
        {5, 250, 250, 5, {5, 3, 2, 0, 255, 254, 252, 251}, {250, 219, 188, 158, 127, 96, 66, 35}},
    };
    // With the same shade at all corners the colour steps are 0, so any difference between pixels
    // comes from the texel.
    const uint32_t shade = 0x808080;
    for (const Case& c : cases) {
        std::vector<uint32_t> frame = marked_frame();
        render_block(context, frame.data(), textured_hit(shade, c.u_left, c.v_top),
                     textured_hit(shade, c.u_right, c.v_top),
                     textured_hit(shade, c.u_left, c.v_bottom),
                     textured_hit(shade, c.u_right, c.v_bottom), fixture.scene, 3);
        // The left and right u are the same at top and bottom, so one list of columns serves every
        // row.
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                EXPECT_EQ(at(frame, x, y), modulate(texel(c.u[x], c.v[y]), shade))
                    << "case u " << c.u_left << " pixel " << x << "," << y;
    }
}

TEST_F(TexturedFill, MatchesTheReferenceForArbitraryCorners) {
    std::mt19937 random(11);
    std::vector<uint32_t> frame(FRAME_PIXELS);
    for (int trial = 0; trial < 600; ++trial) {
        const TexturedFillFunction fill_block_textured = TEXTURED_FILLS[trial / 300];
        const int level = 1 + trial % 3;
        FillCorners corners = {};
        for (int k = 0; k < 4; ++k) {
            corners.colour[k] = random() & 0xFFFFFF;
            corners.tex_u[k] = int32_t(random() & 0xFF);
            corners.tex_v[k] = int32_t(random() & 0xFF);
        }
        fill_block_textured(frame.data(), corners, texels.data(), level, FRAME_WIDTH);
        const std::vector<uint32_t> colours = reference_colours(corners.colour, level);
        const std::vector<uint32_t> index =
            reference_texel_indices(corners.tex_u, corners.tex_v, level);
        const int n = 1 << level;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                const size_t i = size_t(y * n + x);
                ASSERT_EQ(at(frame, x, y), reference_modulate(texels[index[i]], colours[i]))
                    << "trial " << trial << " pixel " << x << "," << y;
            }
    }
}

TEST_F(TexturedFill, SinglePixelTakesItsOwnTexel) {
    std::vector<uint32_t> frame = marked_frame();
    const GridSample s = textured_hit(0x406080, 17, 200);
    // Level 0 is a single pixel, drawn at the pointer passed in, here column 5; it takes the
    // sample's own colour and texel without interpolation.
    render_block(context, frame.data() + 5, s, s, s, s, fixture.scene, 0);
    EXPECT_EQ(at(frame, 5, 0), modulate(texel(17, 200), 0x406080));
    EXPECT_EQ(at(frame, 6, 0), MARKER);
}

// --- skipping and refinement ----------------------------------------------------

TEST(RenderScene, SmallObjectBetweenSamplesStaysUndrawn) {
    // A ball of radius 2 on the ray of pixel (164, 124): about two pixels wide,
    // four pixels from the nearest grid samples.
    OwnedScene fixture;
    make_sphere_scene(fixture.scene, {4, -4, 256}, 2, {0, 0, 0});
    TracerContext context;
    // Makes sure the ball can be hit at all; otherwise an empty frame below would prove nothing.
    ASSERT_EQ(trace_at(context, fixture.scene, 164, 124).object_code, OBJECT_CODE_BIAS);

    std::vector<uint32_t> frame = marked_frame();
    // The count equals the grid's samples, so no block was refined, since all corners missed
    // alike.
    EXPECT_EQ(render_scene(context, frame.data(), fixture.scene, 0), uint32_t(GRID_SAMPLES));
    for (size_t i = 0; i < frame.size(); ++i) ASSERT_EQ(frame[i], MARKER) << "pixel " << i;
}

TEST(RenderScene, LastGridColumnAndRowServeOnlyAsCorners) {
    // The camera inside a huge ball: every ray hits it alike, so every block is
    // uniform and filled without a further ray.
    OwnedScene fixture;
    make_sphere_scene(fixture.scene, {0, 0, 0}, 1000, {0, 0, 0});
    TracerContext context;
    std::vector<uint32_t> frame = marked_frame();
    EXPECT_EQ(render_scene(context, frame.data(), fixture.scene, 0), uint32_t(GRID_SAMPLES));
    for (int y = 0; y < FRAME_HEIGHT; ++y)
        for (int x = 0; x < FRAME_WIDTH; ++x) {
            // Blocks start at grid samples eight pixels apart. Those at column 312 and row 232
            // only close the blocks to their left and above, so the pixels from there on stay
            // marked.
            const bool edge = x >= 312 || y >= 232;
            ASSERT_EQ(at(frame, x, y) == MARKER, edge) << "pixel " << x << "," << y;
        }
}

// A big ball filling the top-left corner of the view with smooth light and no
// highlight: every ray there hits object 0 with all flags clear.
class Refinement : public ::testing::Test {
protected:
    // Confirms what the ray counts below depend on. The loops run up to 8 inclusive because the
    // closing corners of an 8x8 block lie one pixel past it, and a failed ASSERT here keeps the
    // test body from running.
    void SetUp() override {
        make_sphere_scene(fixture.scene, {0, 0, 200}, 160, {400, 300, 0});
        for (int y = 0; y <= 8; ++y)
            for (int x = 0; x <= 8; ++x) {
                const GridSample s = trace_at(context, fixture.scene, x, y);
                ASSERT_EQ(s.object_code, OBJECT_CODE_BIAS);
                ASSERT_EQ(s.shadow_code | s.highlight | s.box_face | s.composite_part, 0);
            }
    }
    // Renders the block of side 2^level at the frame's top-left corner from
    // freshly traced corners, after `change` altered one of them.
    template <typename Change>
    uint32_t render(int level, int corner, Change change) {
        const int n = 1 << level;
        GridSample c[4] = {trace_at(context, fixture.scene, 0, 0),
                           trace_at(context, fixture.scene, n, 0),
                           trace_at(context, fixture.scene, 0, n),
                           trace_at(context, fixture.scene, n, n)};
        // Only the copied sample changes, not the scene, so rays traced inside the block still
        // come back with clear flags. Refinement therefore continues only in the quarter that
        // touches this corner.
        change(c[corner]);
        frame = marked_frame();
        return render_block(context, frame.data(), c[0], c[1], c[2], c[3], fixture.scene,
                            level);
    }
    uint32_t traced_colour(int x, int y) { return trace_at(context, fixture.scene, x, y).colour; }

    OwnedScene fixture;
    TracerContext context;
    std::vector<uint32_t> frame;
};

// Indices into the corner array of render; bottom-left would be 2.
constexpr int TL = 0, TR = 1, BR = 3;

TEST_F(Refinement, UniformCornersWithDifferentColoursTraceNothing) {
    EXPECT_EQ(render(3, TL, [](GridSample&) {}), 0u);
    FillCorners corners = {{traced_colour(0, 0), traced_colour(8, 0), traced_colour(0, 8),
                             traced_colour(8, 8)},
                            {},
                            {}};
    ASSERT_NE(corners.colour[0], corners.colour[3]);
    std::vector<uint32_t> expected(FRAME_PIXELS, MARKER);
    fill_block_colour(expected.data(), corners, 3, FRAME_WIDTH);
    EXPECT_EQ(frame, expected);
}

TEST_F(Refinement, EveryComparedFlagRefinesDownToSinglePixels) {
    struct Case {
        const char* name;
        void (*change)(GridSample&);
    };
    // Each change touches a single field, so a comparison dropped from the renderer fails under
    // that field's name.
    const Case cases[] = {
        {"object", [](GridSample& s) { s.object_code = 0; }},
        {"shadow", [](GridSample& s) { s.shadow_code = (33 << 16) | 32; }},
        {"highlight", [](GridSample& s) { s.highlight = 1; }},
        {"box face", [](GridSample& s) { s.box_face = 2; }},
        {"composite part", [](GridSample& s) { s.composite_part = 1; }},
    };
    for (const Case& c : cases) {
        // 8x8 traces five, its top-right 4x4 five, that one's top-right 2x2 three.
        EXPECT_EQ(render(3, TR, c.change), 13u) << c.name;
        // The altered corner sits at (8, 0), just outside the block, so the last 2x2 split is the
        // one at columns 6 and 7, rows 0 and 1, and all four of its pixels hold traced colours.
        for (int y = 0; y < 2; ++y)
            for (int x = 6; x < 8; ++x)
                EXPECT_EQ(at(frame, x, y), traced_colour(x, y)) << c.name << " " << x << "," << y;
    }
}

TEST_F(Refinement, TwoByTwoTracesThreeAndLargerBlocksFive) {
    const auto highlight = [](GridSample& s) { s.highlight = 1; };
    // A 2x2 block needs no right-middle or bottom-middle sample, because those points lie outside
    // its pixels.
    EXPECT_EQ(render(1, BR, highlight), 3u);
    // Its pixels are TL itself and the top-middle, left-middle and centre samples.
    EXPECT_EQ(at(frame, 0, 0), traced_colour(0, 0));
    EXPECT_EQ(at(frame, 1, 0), traced_colour(1, 0));
    EXPECT_EQ(at(frame, 0, 1), traced_colour(0, 1));
    EXPECT_EQ(at(frame, 1, 1), traced_colour(1, 1));
    EXPECT_EQ(at(frame, 2, 0), MARKER);
    // Each larger level adds its own five rays and passes on one mismatched quarter: 5 + 3 = 8 for
    // 4x4 and 5 + 5 + 3 = 13 for 8x8.
    EXPECT_EQ(render(2, BR, highlight), 5u + 3u);
    EXPECT_EQ(render(3, BR, highlight), 5u + 5u + 3u);
}

TEST_F(Refinement, UniformQuartersAreFilledFromTheNewSamples) {
    // With TL different, the other three quarters of an 8x8 block are uniform
    // and filled from the top-middle, centre, left-middle, bottom-middle and
    // right-middle samples.
    GridSample tr = trace_at(context, fixture.scene, 8, 0);
    GridSample bl = trace_at(context, fixture.scene, 0, 8);
    GridSample br = trace_at(context, fixture.scene, 8, 8);
    // All 13 rays belong to the chain towards the top-left corner: five for the whole block, five
    // for its 4x4 quarter and three for the last 2x2. The other quarters add none.
    EXPECT_EQ(render(3, TL, [](GridSample& s) { s.highlight = 1; }), 13u);
    const uint32_t top = traced_colour(4, 0), centre = traced_colour(4, 4);
    const uint32_t left = traced_colour(0, 4), bottom = traced_colour(4, 8);
    const uint32_t right = traced_colour(8, 4);
    struct Quarter {
        int x, y;
        uint32_t corners[4];
    };
    // Each quarter mixes old corners with new samples; interpolating from the four outer corners
    // alone would miss the traced values in between.
    const Quarter quarters[] = {{4, 0, {top, tr.colour, centre, right}},
                                {0, 4, {left, centre, bl.colour, bottom}},
                                {4, 4, {centre, right, bottom, br.colour}}};
    for (const Quarter& q : quarters) {
        const std::vector<uint32_t> expected = reference_colours(q.corners, 2);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(at(frame, q.x + x, q.y + y), expected[size_t(y * 4 + x)])
                    << "quarter " << q.x << "," << q.y << " pixel " << x << "," << y;
    }
}

TEST_F(Refinement, PixelsWhoseSampleMissedKeepTheCallersContents) {
    // A TL that hit nothing leaves its own pixel alone; the rest is drawn.
    EXPECT_EQ(render(1, TL, [](GridSample& s) { s.object_code = 0; }), 3u);
    // The missed sample still makes the block refine, but its own pixel is not written, not even
    // with black.
    EXPECT_EQ(at(frame, 0, 0), MARKER);
    EXPECT_EQ(at(frame, 1, 0), traced_colour(1, 0));
    EXPECT_EQ(at(frame, 1, 1), traced_colour(1, 1));
}

}  // namespace
