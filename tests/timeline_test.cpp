// The timeline over a real start-up on the offline backend: segment bounds,
// the derived angles, the greeting page windows and the closing switch.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "common/types.h"
#include "common/worker_pool.h"
#include "driver/demo.h"
#include "driver/timeline.h"
#include "fx2d/fx2d.h"
#include "fx2d/sized_layer.h"
#include "platform/offline/offline.h"
#include "raytracer/raytracer.h"

namespace {

// Every bound is open on both sides: the millisecond after a bound is the
// segment's first, the bound itself and everything from 180000 on no one's.
TEST(TimelineSegments, OpenIntervalsBetweenTheBounds) {
    Segment found;
    for (uint32_t k = 0; k < SEGMENT_COUNT; ++k) {
        EXPECT_FALSE(drawing_segment(TIMELINE_BOUNDS[k], &found)) << k;
        ASSERT_TRUE(drawing_segment(TIMELINE_BOUNDS[k] + 1, &found)) << k;
        EXPECT_EQ(found, Segment(k));
        ASSERT_TRUE(drawing_segment(TIMELINE_BOUNDS[k + 1] - 1, &found)) << k;
        EXPECT_EQ(found, Segment(k));
    }
    EXPECT_FALSE(drawing_segment(180000, &found));
    EXPECT_FALSE(drawing_segment(0xFFFFFFFFu, &found));
    EXPECT_TRUE(drawing_segment(29001, &found) && found == Segment::CREDIT_0);
    EXPECT_TRUE(drawing_segment(175000, &found) && found == Segment::FINALE);
}

class TimelineTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        offline_reset();
        offline_set_quiet(true);
        platform_select(offline_backend());
        demo = new Demo();
        demo->settings.windowed = true;
        demo->without_music = true;
        ASSERT_TRUE(demo_startup(*demo));
    }
    static void TearDownTestSuite() {
        demo_shutdown(*demo);
        delete demo;
        offline_reset();
    }
    static void render(uint32_t t) {
        demo->state.time_ms = t;
        run_timeline(demo->state, *demo->tracer);
    }
    static std::vector<uint32_t> screen() {
        return std::vector<uint32_t>(demo->state.screen, demo->state.screen + FRAME_PIXELS);
    }
    static Demo* demo;
};
Demo* TimelineTest::demo = nullptr;

// A time on a bound, or past the last segment, touches no buffer at all.
TEST_F(TimelineTest, BoundsAndLateTimesLeaveEverythingAsItWas) {
    const uint32_t times[] = {0,     8000,  29000,  34000,  39000,  44000,
                              49000, 54000, 79000, 124000, 180000, 0xFFFFFFFFu};
    for (uint32_t t : times) {
        // Both buffers are refilled for each time, with different colours, so that a copy from one
        // into the other would show as well.
        std::fill(demo->state.screen, demo->state.screen + FRAME_PIXELS, 0x0A0B0Cu);
        std::fill(demo->state.work, demo->state.work + FRAME_PIXELS, 0x010203u);
        render(t);
        EXPECT_EQ(screen(), std::vector<uint32_t>(FRAME_PIXELS, 0x0A0B0Cu)) << "t = " << t;
        EXPECT_EQ(std::vector<uint32_t>(demo->state.work, demo->state.work + FRAME_PIXELS),
                  std::vector<uint32_t>(FRAME_PIXELS, 0x010203u))
            << "t = " << t;
    }
}

TEST_F(TimelineTest, TitleSphereTurnsByTheBaseAngle) {
    render(1);
    const SceneObject& sphere = *demo->state.scenes[SLOT_TITLE]->objects[0];
    EXPECT_NEAR(sphere.angles[1], -0.78515, 5e-6);
    EXPECT_EQ(sphere.angles[1], float(1.0 * double(0.001f) * 0.25 - double(0.785398f)));
    EXPECT_EQ(sphere.angles[0], 0.0f);
    EXPECT_EQ(sphere.angles[2], 0.0f);
}

// CREDIT_2 changes the hole's radius with the base angle; the derived values
// follow it. At 40000 ms the angle is 10 - 0.785398 = 9.214602 rad, whose sine
// is 0.2086315, so the radius is 35 + 12 * 0.2086315 = 37.50358; the float
// values to the bit.
TEST_F(TimelineTest, CodeCreditBreathesTheHole) {
    render(40000);
    const SceneObject& hole = *demo->state.scenes[SLOT_CREDIT_2]->objects[0]->sub_object;
    EXPECT_NEAR(hole.angles[0], 9.214602, 5e-6);
    EXPECT_EQ(hole.angles[0], 0x1.26de06p+3f);
    EXPECT_NEAR(hole.radius, 37.50358, 5e-5);
    EXPECT_EQ(hole.radius, 0x1.2c0754p+5f);
    EXPECT_EQ(hole.radius_sq, 0x1.5fa12ep+10f);   // 1406.518
    EXPECT_EQ(hole.inv_radius, 0x1.b4dd7p-6f);    // 0.02666412
}

TEST_F(TimelineTest, GreetingFlightMovesTheCamera) {
    render(83000);
    const Camera& camera = *demo->state.scenes[SLOT_GREETINGS]->camera;
    EXPECT_EQ(camera.angles[2], float(4000.0 * double(0.001f) * double(-0.175f)));
    EXPECT_EQ(camera.position.z, -76.0f);
}

// Page k shows while its zoom 3 + 2k - (t - 79000) / 4000 lies strictly between
// 0 and 5. A page marked with one colour shows whether it was drawn.
TEST_F(TimelineTest, GreetingPagesShowInTheirWindows) {
    std::vector<std::vector<uint32_t>> saved;
    for (int k = 0; k < GREETING_PAGE_COUNT; ++k)
        saved.emplace_back(demo->state.greeting_pages[k], demo->state.greeting_pages[k] + PAGE_PIXELS);
    // The lit tiles of each page are marked again with it.
    auto mark_tiles = [&] {
        for (int k = 0; k < GREETING_PAGE_COUNT; ++k)
            mark_page_tiles(demo->state.greeting_tiles[k], demo->state.greeting_pages[k]);
    };
    // Only page 0 gets a colour and the others are black, so a lit centre can come from page 0
    // alone.
    for (int k = 0; k < GREETING_PAGE_COUNT; ++k)
        std::fill(demo->state.greeting_pages[k], demo->state.greeting_pages[k] + PAGE_PIXELS,
                  k == 0 ? 0x00C000u : 0u);
    // The tile marks must follow the pixels, so they are redone after this overwrite and again
    // after the pages are restored.
    mark_tiles();
    // Page 0 has zoom 3 - (t - 79000) / 4000: 2.75 at 80000, 0.025 at 90900 and exactly 0 at
    // 91000, which is already outside.
    struct Case {
        uint32_t t;
        bool page0_visible;
    } cases[] = {{80000, true}, {90900, true}, {91000, false}, {95000, false}, {110000, false}};
    for (const Case& c : cases) {
        render(c.t);
        const uint32_t centre = demo->state.greeting_scratch[256 * PAGE_SIDE + 256];
        EXPECT_EQ(centre != 0, c.page0_visible) << "t = " << c.t << " centre " << std::hex << centre;
    }
    // The loop above uses EXPECT, which does not return on failure, so this restoring is still
    // reached.
    for (int k = 0; k < GREETING_PAGE_COUNT; ++k)
        std::copy(saved[k].begin(), saved[k].end(), demo->state.greeting_pages[k]);
    mark_tiles();
}

TEST_F(TimelineTest, ParticlesUntilTheClosingPicture) {
    render(146533);
    std::vector<uint32_t> particles = screen();
    EXPECT_NE(particles, std::vector<uint32_t>(demo->state.final_picture,
                                               demo->state.final_picture + FRAME_PIXELS));
    render(146534);
    // The expected picture is expanded afresh from the resource, so the comparison does not rest
    // on the copy held in the demo's state.
    std::vector<uint32_t> expanded(FRAME_PIXELS, 0);
    ResourceBytes bits{};
    ASSERT_EQ(platform_load_resource(188, "IMAGE", &bits), RESOURCE_OK);
    load_image(expanded.data(), bits.data, bits.size, FRAME_PIXELS);
    EXPECT_EQ(screen(), expanded);
}

TEST_F(TimelineTest, FirstParticlesSitAtHome) {
    render(124001);
    const TextParticles& p = *demo->state.text_particles;
    // With no particles the loop below would pass without checking anything.
    ASSERT_GT(p.count, 0u);
    for (uint32_t i = 0; i < p.count; ++i) {
        EXPECT_LE(std::abs(p.moved[i].x - p.home[i].x), 1) << i;
        EXPECT_LE(std::abs(p.moved[i].y - p.home[i].y), 1) << i;
    }
}

// The screen made above 320x240 by one banded copy is the screen cleared and
// the frame added into it, whatever the screen held and however many workers
// share the bands.
TEST(TimelineScreen, BandedCopyIsTheClearAndTheAdd) {
    const struct { int32_t width, height; int workers; } cases[] = {
        {480, 360, 1}, {640, 480, 4}, {2880, 2160, 3}};
    for (const auto& c : cases) {
        const size_t pixels = size_t(c.width) * size_t(c.height);
        std::vector<uint32_t> source(pixels), plain(pixels), banded(pixels);
        uint32_t seed = 12345u + uint32_t(c.width);
        for (size_t i = 0; i < pixels; ++i) {
            seed = seed * 1664525u + 1013904223u;
            source[i] = seed;
            plain[i] = banded[i] = ~seed * 2654435761u;
        }
        WorkerPool* pool = worker_pool_create(c.workers);
        ASSERT_NE(pool, nullptr);
        SizedLayer layer = {};
        ASSERT_TRUE(sized_layer_open(layer, c.width, c.height, pool));
        clear_sized(layer, plain.data());
        add_frame_sized(layer, plain.data(), source.data());
        copy_frame_sized(layer, banded.data(), source.data());
        EXPECT_TRUE(plain == banded) << c.width << "x" << c.height;
        sized_layer_close(layer);
        worker_pool_destroy(pool);
    }
}

}  // namespace
