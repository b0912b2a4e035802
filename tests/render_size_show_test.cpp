// The show at render sizes above 320x240 on the offline backend: the same
// frames for every worker count, a change of size between frames that
// rebuilds the show as a start at that size would have it, and the buffers a
// size keeps.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "common/types.h"
#include "driver/controls.h"
#include "driver/offline_startup.h"
#include "platform/offline/offline.h"

namespace {

// A few of the reference times: the title sphere, a credit, the greetings,
// the particles and the closing picture.
constexpr uint32_t TIMES[] = {6000, 32750, 90250, 140000, 162250};

bool start(Demo& demo, int32_t width, int32_t height, uint32_t threads) {
    offline_reset();
    offline_set_quiet(true);
    platform_select(offline_backend());
    OfflineStartup how;
    how.render_width = width;
    how.render_height = height;
    how.threads = threads;
    how.viewer.keys = true;
    return demo_startup_offline(demo, how);
}

std::vector<uint32_t> screen(const Demo& demo) {
    const DemoState& s = demo.state;
    return std::vector<uint32_t>(s.screen, s.screen + size_t(s.render_width) * s.render_height);
}

// The frame a paused seek to t holds.
std::vector<uint32_t> held_frame(Demo& demo, uint32_t t) {
    pause_demo(demo, true);
    seek_demo(demo, t);
    return screen(demo);
}

TEST(RenderSizeShow, EveryWorkerCountGivesTheSameFrames) {
    std::vector<std::vector<uint32_t>> first;
    for (uint32_t threads : {1u, 2u, 7u}) {
        Demo demo;
        ASSERT_TRUE(start(demo, 640, 480, threads));
        for (size_t i = 0; i < sizeof TIMES / sizeof TIMES[0]; ++i) {
            const std::vector<uint32_t> frame = held_frame(demo, TIMES[i]);
            if (threads == 1) first.push_back(frame);
            else EXPECT_TRUE(frame == first[i]) << threads << " workers at " << TIMES[i] << " ms";
        }
        demo_shutdown(demo);
    }
    // Not black: the frames were drawn.
    for (const std::vector<uint32_t>& frame : first) {
        uint64_t sum = 0;
        for (uint32_t p : frame) sum += p & 0xFF;
        EXPECT_GT(sum, 0u);
    }
}

// A change of size rebuilds the show at the time it stood at: the frame is
// the one a show started at the new size holds there.
TEST(RenderSizeShow, ANewSizeIsTheShowStartedAtIt) {
    const uint32_t t = 32750;
    Demo started;
    ASSERT_TRUE(start(started, 960, 720, 2));
    const std::vector<uint32_t> expected = held_frame(started, t);
    demo_shutdown(started);

    Demo resized;
    ASSERT_TRUE(start(resized, 640, 480, 2));
    held_frame(resized, t);
    ASSERT_TRUE(demo_set_render_size(resized, 960, 720));
    EXPECT_EQ(resized.state.render_width, 960);
    EXPECT_EQ(resized.state.time_ms, t);
    EXPECT_TRUE(screen(resized) == expected);
    demo_shutdown(resized);
}

TEST(RenderSizeShow, OnlySupportedSizesAndOnlyWithTheControls) {
    Demo demo;
    ASSERT_TRUE(start(demo, 640, 480, 2));
    EXPECT_FALSE(demo_set_render_size(demo, 1000, 750));
    EXPECT_FALSE(demo_set_render_size(demo, 640, 360));
    EXPECT_EQ(demo.state.render_width, 640);
    EXPECT_TRUE(demo_set_render_size(demo, 640, 480));   // the size it has
    demo_shutdown(demo);

    offline_reset();
    offline_set_quiet(true);
    platform_select(offline_backend());
    Demo plain;
    ASSERT_TRUE(demo_startup_offline(plain));
    EXPECT_FALSE(demo_set_render_size(plain, 640, 480));
    EXPECT_EQ(plain.state.render_width, FRAME_WIDTH);
    demo_shutdown(plain);
}

// Above 320x240 the pictures are one byte a pixel and the 320x240 frames of
// them are not kept; at 320x240 it is the other way round.
TEST(RenderSizeShow, PicturesAreGreyAbove320x240) {
    Demo demo;
    ASSERT_TRUE(start(demo, 640, 480, 2));
    const DemoState& s = demo.state;
    for (int k = 0; k < PICTURE_COUNT; ++k) {
        EXPECT_EQ(s.pictures[k], nullptr);
        ASSERT_NE(s.grey_pictures[k], nullptr);
    }
    EXPECT_EQ(s.final_picture, nullptr);
    ASSERT_NE(s.final_grey, nullptr);
    // The closing picture is drawn: some of it is white.
    uint32_t lit = 0;
    for (size_t i = 0; i < size_t(640) * 480; ++i) lit += s.final_grey[i] == 255;
    EXPECT_GT(lit, 1000u);
    ASSERT_TRUE(demo_set_render_size(demo, FRAME_WIDTH, FRAME_HEIGHT));
    for (int k = 0; k < PICTURE_COUNT; ++k) {
        EXPECT_NE(s.pictures[k], nullptr);
        EXPECT_EQ(s.grey_pictures[k], nullptr);
    }
    EXPECT_EQ(s.final_grey, nullptr);
    demo_shutdown(demo);
}

}  // namespace
