// Text particles: the capture of lit grid cells, moving them about the frame
// centre, and the clipped sprite.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "common/types.h"
#include "fx2d/fx2d.h"
#include "fx2d/portable.h"

namespace {

using Image = std::vector<uint32_t>;

// A TextParticles over vectors the fixture owns.
struct Particles {
    std::vector<ParticlePoint> home = std::vector<ParticlePoint>(PARTICLE_CAPACITY);
    std::vector<ParticlePoint> moved = std::vector<ParticlePoint>(PARTICLE_CAPACITY);
    Image sprite = Image(SPRITE_PIXELS);
    TextParticles record{home.data(), moved.data(), sprite.data(), 0, 0};

    void set_home(std::initializer_list<ParticlePoint> points) {
        uint32_t n = 0;
        for (ParticlePoint p : points) home[n++] = p;
        record.count = record.active_count = n;
    }
};

void fill_rect(Image& frame, int x0, int y0, int x1, int y1) {
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) frame[y * FRAME_WIDTH + x] = 0xFFFFFF;
}

}  // namespace

TEST(Fx2dAddSprite, ClipsAtTheTopLeftCorner) {
    Image sprite(SPRITE_PIXELS, 0x010203);
    Image frame(FRAME_PIXELS, 0);
    add_sprite(frame.data(), sprite.data(), -8, -8);
    for (int y = 0; y < FRAME_HEIGHT; ++y)
        for (int x = 0; x < FRAME_WIDTH; ++x) {
            const bool inside = x >= 1 && x <= 7 && y >= 1 && y <= 7;
            ASSERT_EQ(frame[y * FRAME_WIDTH + x], inside ? 0x010203u : 0u) << x << "," << y;
        }
}

TEST(Fx2dAddSprite, ClipsAtTheBottomRightAndSaturates) {
    Image sprite(SPRITE_PIXELS, 0x808080);
    Image frame(FRAME_PIXELS, 0x808080);
    add_sprite(frame.data(), sprite.data(), 310, 230);
    EXPECT_EQ(frame[239 * FRAME_WIDTH + 319], 0xFFFFFFu);
    EXPECT_EQ(frame[230 * FRAME_WIDTH + 310], 0xFFFFFFu);
    EXPECT_EQ(frame[229 * FRAME_WIDTH + 310], 0x808080u);
    EXPECT_EQ(frame[230 * FRAME_WIDTH + 309], 0x808080u);
}

TEST(Fx2dAddSprite, MatchesPerPixelDefinitionAtEveryKindOfClip) {
    // Positions inside, across each edge and corner, just touching row 0 or
    // column 0, and entirely off the frame, on both paths.
    std::mt19937 rng(5);
    Image sprite(SPRITE_PIXELS);
    for (uint32_t& p : sprite) p = rng() & (rng() % 3 ? 0xFFFFFFu : 0xFF00FF00u);
    std::vector<ParticlePoint> at = {{-8, -8},  {0, 0},       {1, 1},     {-15, 100}, {-16, 100},
                                     {304, 224}, {305, 225},  {319, 239}, {320, 240}, {100, -15},
                                     {100, -16}, {150, 0},    {0, 150},   {303, 5},   {5, 223},
                                     {-100000, 5}, {2147483647, -2147483647 - 1}};
    for (int k = 0; k < 60; ++k)
        at.push_back({int32_t(rng() % 360) - 30, int32_t(rng() % 280) - 30});
    using AddSprite = void (*)(uint32_t*, const uint32_t*, int32_t, int32_t);
    for (AddSprite add : {add_sprite, add_sprite_portable})
        for (ParticlePoint p : at) {
            Image frame(FRAME_PIXELS);
            for (uint32_t& q : frame) q = rng() & 0xFFFFFF;
            Image expected = frame;
            for (int i = 0; i < SPRITE_SIZE; ++i)
                for (int j = 0; j < SPRITE_SIZE; ++j) {
                    const int64_t fx = int64_t(p.x) + j, fy = int64_t(p.y) + i;
                    if (fx < 1 || fx > 319 || fy < 1 || fy > 239) continue;
                    uint32_t& q = expected[size_t(fy * FRAME_WIDTH + fx)];
                    uint32_t sum = 0;
                    for (int c = 0; c < 32; c += 8) {
                        const uint32_t v = ((q >> c) & 0xFF) + ((sprite[i * 16 + j] >> c) & 0xFF);
                        sum |= (v > 255 ? 255 : v) << c;
                    }
                    q = sum;
                }
            add(frame.data(), sprite.data(), p.x, p.y);
            ASSERT_EQ(frame, expected) << p.x << "," << p.y;
        }
}

TEST(Fx2dMoveParticles, PushesOutScaledAndPullsInWithoutCrossing) {
    Particles p;
    p.set_home({{200, 120}, {160, 70}, {100, 200}});
    move_particles(p.record, 10.0f);   // 10 x 0.4 = 4 pixels outwards
    EXPECT_EQ(p.moved[0].x, 204);
    EXPECT_EQ(p.moved[0].y, 120);
    EXPECT_EQ(p.moved[1].x, 160);
    EXPECT_EQ(p.moved[1].y, 66);
    // (-60, 80) has length 100: (-2.4, 3.2) rounds to (-2, 3).
    EXPECT_EQ(p.moved[2].x, 98);
    EXPECT_EQ(p.moved[2].y, 203);

    // 50 towards the centre: the points at distance 40 and 50 would cross or
    // reach it and keep their place; the one at 100 moves.
    move_particles(p.record, -50.0f);
    EXPECT_EQ(p.moved[0].x, 204);
    EXPECT_EQ(p.moved[0].y, 120);
    EXPECT_EQ(p.moved[1].x, 160);
    EXPECT_EQ(p.moved[1].y, 66);
    EXPECT_EQ(p.moved[2].x, 130);
    EXPECT_EQ(p.moved[2].y, 160);
}

TEST(Fx2dMoveParticles, CentrePointHasNoDirection) {
    Particles p;
    p.set_home({{160, 120}});
    p.moved[0] = {7, 9};
    move_particles(p.record, -3.0f);
    EXPECT_EQ(p.moved[0].x, 7);
    EXPECT_EQ(p.moved[0].y, 9);
    move_particles(p.record, 3.0f);
    EXPECT_EQ(p.moved[0].x, 160);
    EXPECT_EQ(p.moved[0].y, 120);
}

TEST(Fx2dMoveParticles, OnlyActivePointsMove) {
    Particles p;
    p.set_home({{200, 120}, {300, 120}});
    p.record.active_count = 1;
    move_particles(p.record, 10.0f);
    EXPECT_EQ(p.moved[0].x, 204);
    EXPECT_EQ(p.moved[1].x, 0);
}

TEST(Fx2dDrawParticles, SkipsPointsOnTheEdgesAndOutside) {
    Particles p;
    p.set_home({});
    p.sprite[8 * SPRITE_SIZE + 8] = 0x0000FF;   // the pixel drawn onto the point itself
    const ParticlePoint points[] = {{50, 60}, {0, 60}, {50, 0}, {320, 60}, {50, 240}, {-4, 3}};
    for (ParticlePoint point : points) p.moved[p.record.active_count++] = point;
    Image frame(FRAME_PIXELS, 0);
    draw_particles(frame.data(), p.sprite.data(), p.record);
    for (int i = 0; i < FRAME_PIXELS; ++i)
        ASSERT_EQ(frame[i], i == 60 * FRAME_WIDTH + 50 ? 0x0000FFu : 0u) << i;
}

TEST(Fx2dCapture, CountsTheLitCellsOfASmallText) {
    // Two small blocks inside the band (text rows 87 + 0.2 r, columns
    // 30 + 0.78125 c). Rows 100..101 and columns 104..106 stretch over work
    // rows 66..75 and columns 95..98, around grid cell (96, 72); rows 120..121
    // and columns 204..206 over rows 166..175 and columns 223..226, around
    // (224, 168). The blur lights the row right below a block through the
    // already rewritten upper neighbour: that is row 176, a grid row, for the
    // second block, while row 80 lies out of reach of the first.
    Particles p;
    Image text(FRAME_PIXELS, 0), work(FRAME_PIXELS, 0x123456);
    fill_rect(text, 104, 100, 106, 101);
    fill_rect(text, 204, 120, 206, 121);
    capture_text_particles(p.record, work.data(), text.data());
    for (uint32_t w : work) ASSERT_EQ(w, 0u);
    ASSERT_EQ(p.record.count, 3u);
    EXPECT_EQ(p.record.active_count, 3u);
    EXPECT_EQ(p.home[0].x, 96);
    EXPECT_EQ(p.home[0].y, 72);
    EXPECT_EQ(p.home[1].x, 224);
    EXPECT_EQ(p.home[1].y, 168);
    EXPECT_EQ(p.home[2].x, 224);
    EXPECT_EQ(p.home[2].y, 176);
    // The processed (stretched, blurred) text is left in the text frame.
    EXPECT_NE(text[72 * FRAME_WIDTH + 96], 0u);
    EXPECT_EQ(text[100 * FRAME_WIDTH + 104], 0u);
    for (uint32_t t : text) ASSERT_NE(t, 0xFFFFFFu);
}

TEST(Fx2dCapture, StopsWhenHomeIsFull) {
    Particles p;
    Image text(FRAME_PIXELS, 0), work(FRAME_PIXELS, 0);
    fill_rect(text, 0, 0, 319, 239);   // every one of the 1,200 cells lights up
    capture_text_particles(p.record, work.data(), text.data());
    EXPECT_EQ(p.record.count, PARTICLE_CAPACITY);
    EXPECT_EQ(p.record.active_count, PARTICLE_CAPACITY);
    // Cells are taken in scan order: 640 = 16 rows of 40, so the last one is
    // at the end of grid row 15. Rows 0 and 239 are cleared by the blur.
    EXPECT_EQ(p.home[0].x, 0);
    EXPECT_EQ(p.home[0].y, 8);
    EXPECT_EQ(p.home[639].x, 312);
    EXPECT_EQ(p.home[639].y, 128);
}
