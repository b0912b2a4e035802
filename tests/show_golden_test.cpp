// The whole show through the real frame loop on the virtual clock at 10 frames
// per second: a hash of every segment's frames, so that any change to what a
// viewer sees (the ray tracer, the 2D layer, the timeline, their trails from
// frame to frame) shows up, and in which segment.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "common/types.h"
#include "golden_image.h"
#include "offline_demo.h"

namespace {

constexpr uint32_t BOUNDS[] = {0,     8000,  29000, 34000,  39000,
                               44000, 49000, 54000, 79000, 124000};

int segment_of(uint32_t t) {
    int k = 0;
    while (k + 1 < 10 && t >= BOUNDS[k + 1]) ++k;
    return k;
}

// FNV-1a over the bytes of the pixels, lowest byte of each pixel first.
void add_to_hash(uint64_t& h, const uint32_t* pixels, size_t count) {
    for (size_t i = 0; i < count; ++i)
        for (int b = 0; b < 4; ++b) {
            h ^= (pixels[i] >> (8 * b)) & 0xFF;
            h *= 0x100000001B3ull;
        }
}

// Runs the started show to its end at 10 frames per second and checks every
// segment's hash.
void expect_the_show(Demo& demo) {
    uint64_t hashes[10];
    for (uint64_t& h : hashes) h = 0xCBF29CE484222325ull;
    // The last frame of each segment, to show when its hash differs.
    std::vector<std::vector<uint32_t>> last_frames(10);
    for (uint32_t t = 0;; t += 100) {
        offline_set_time(demo.state.clock_start + t);
        if (!demo_frame(demo)) break;
        add_to_hash(hashes[segment_of(t)], demo.state.screen, FRAME_PIXELS);
        last_frames[segment_of(t)].assign(demo.state.screen, demo.state.screen + FRAME_PIXELS);
    }
    demo_shutdown(demo);
    offline_reset();

    // Taken from the show as it was before its frame loop was made faster
    // (whose frames were looked at), and unchanged by that work.
    const char* expected[10] = {"99258d9164329e41", "646b2572406bd431", "ffde57b1dac64248",
                                "7a4e1644b3fb75c6", "dd457ce79bd2dc2f", "4d5a4df2356a7fe7",
                                "c91cef0928ebc2cd", "76a3614db75f401f", "62f1447fbeea3123",
                                "1729bb87347e76a5"};
    for (int k = 0; k < 10; ++k) {
        char text[17];
        std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hashes[k]));
        last_frames[k].resize(FRAME_PIXELS);
        EXPECT_TRUE(matches_golden(text, expected[k],
                                   "show_segment" + std::to_string(k + 1) + "_last_frame",
                                   last_frames[k].data(), FRAME_WIDTH, FRAME_HEIGHT));
    }
}

TEST(ShowGolden, EverySegmentShowsWhatItShowed) {
    Demo demo;
    ASSERT_TRUE(start_offline_demo(demo, false));
    expect_the_show(demo);
}

// Started at a larger render size and set to 320x240 before the first frame,
// the show is the show as made: the buffers, the pictures, the sprite and the
// tracer's state come out as a start at 320x240 leaves them.
TEST(ShowGolden, SetTo320x240AfterALargerStartTheSameShow) {
    Demo demo;
    offline_reset();
    offline_set_quiet(true);
    platform_select(offline_backend());
    OfflineStartup how;
    how.render_width = 640;
    how.render_height = 480;
    how.threads = 3;
    how.viewer.keys = true;
    ASSERT_TRUE(demo_startup_offline(demo, how));
    ASSERT_EQ(demo.state.render_width, 640);
    ASSERT_TRUE(demo_set_render_size(demo, FRAME_WIDTH, FRAME_HEIGHT));
    ASSERT_EQ(demo.state.render_width, FRAME_WIDTH);
    expect_the_show(demo);
}

}  // namespace
