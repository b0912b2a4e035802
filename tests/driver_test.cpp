// The driver through the offline backend: the loading screen, the frame loop's
// end and quit rules, and the exit codes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "common/types.h"
#include "driver/demo.h"
#include "platform/offline/offline.h"

namespace {

// Collects a copy of each presented frame. A test passes its address to the sink as `user`, so it
// has to outlive every present made while the sink is set.
struct Shown {
    std::vector<std::vector<uint32_t>> frames;
};

void keep_frame(const uint8_t* memory, int32_t pitch, int32_t width, int32_t height, void* user) {
    std::vector<uint32_t> f(size_t(width) * size_t(height));
    // Rows are copied one by one because `pitch` is a byte distance and need not equal width * 4;
    // the stored frame is tightly packed.
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(&f[size_t(y) * size_t(width)], memory + ptrdiff_t(y) * pitch, size_t(width) * 4);
    static_cast<Shown*>(user)->frames.push_back(std::move(f));
}

// The offline backend's state is global, so it is reset both before and after each test.
class DriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        offline_reset();
        offline_set_quiet(true);
        platform_select(offline_backend());
        demo = Demo();
        // Full screen drops frames until an activation event arrives, so the tests run windowed
        // unless they are about that.
        demo.settings.windowed = true;
    }
    void TearDown() override { offline_reset(); }
    Demo demo;
};

std::vector<uint32_t> bar_frame(uint32_t step) {
    std::vector<uint32_t> f(FRAME_PIXELS, 0);
    draw_loading_bar(f.data(), step, LOADING_BAR_Y);
    return f;
}

// Each step adds 20 pixels from x = 10: step 14 ends at 289, step 15 at 309. Step 16 would reach
// 329, beyond the 320-pixel row, and must leave the buffer untouched. The 0x123456 fill shows
// whether the background was cleared.
TEST(LoadingBar, StepFourteenAndSixteen) {
    std::vector<uint32_t> f(FRAME_PIXELS, 0x123456);
    draw_loading_bar(f.data(), 14, LOADING_BAR_Y);
    for (int y = 0; y < FRAME_HEIGHT; ++y)
        for (int x = 0; x < FRAME_WIDTH; ++x) {
            bool lit = y >= 116 && y <= 123 && x >= 10 && x <= 289;
            ASSERT_EQ(f[y * FRAME_WIDTH + x], lit ? 0xFFFFFFu : 0u) << x << "," << y;
        }
    std::vector<uint32_t> g(FRAME_PIXELS, 0x123456);
    draw_loading_bar(g.data(), 16, LOADING_BAR_Y);
    EXPECT_EQ(g, std::vector<uint32_t>(FRAME_PIXELS, 0x123456));   // not even cleared
    draw_loading_bar(g.data(), 15, LOADING_BAR_Y);
    EXPECT_EQ(g[120 * FRAME_WIDTH + 309], 0xFFFFFFu);
    EXPECT_EQ(g[120 * FRAME_WIDTH + 310], 0u);
}

// Start-up presents the bar before each texture, keeps fill 7 for two of them,
// and ends with fills 13 and 14: fifteen frames, fourteen distinct lengths,
// each scaled x2 at 640x480.
TEST_F(DriverTest, LoadingScreenPresentsTheBarFillsInOrder) {
    Shown shown;
    // Set before start-up, because the bar is presented inside `demo_startup`.
    offline_set_frame_sink(keep_frame, &shown);
    ASSERT_TRUE(demo_startup(demo));
    const uint32_t steps[] = {1, 2, 3, 4, 5, 6, 7, 7, 8, 9, 10, 11, 12, 13, 14};
    ASSERT_EQ(shown.frames.size(), std::size(steps));
    for (size_t i = 0; i < std::size(steps); ++i) {
        std::vector<uint32_t> bar = bar_frame(steps[i]);
        const std::vector<uint32_t>& f = shown.frames[i];
        // Window pixel (x, y) must equal bar pixel (x / 2, y / 2), so (639, 479) maps to (319,
        // 239).
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                ASSERT_EQ(f[size_t(y) * 640 + size_t(x)], bar[(y / 2) * FRAME_WIDTH + x / 2])
                    << "frame " << i << " at " << x << "," << y;
    }
    demo_shutdown(demo);
}

TEST_F(DriverTest, PresenterFailureEndsWithCodeOne) {
    offline_fail_surface_open(true);
    EXPECT_EQ(run_demo(demo), 1);
}

TEST_F(DriverTest, NoConverterForTheSurfaceIsAFailureToo) {
    // A 16-bit surface with five bits for each colour channel.
    offline_set_surface_format({16, 0x7C00, 0x3E0, 0x1F}, 0);
    EXPECT_EQ(run_demo(demo), 1);
}

TEST_F(DriverTest, QuitDuringLoadingIsForgotten) {
    // Both quit events are already waiting when start-up begins, yet the first frame must still
    // run.
    offline_queue_event(WINDOW_KEY_DOWN, KEY_ESCAPE);
    offline_queue_event(WINDOW_CLOSE, 0);
    ASSERT_TRUE(demo_startup(demo));
    EXPECT_FALSE(demo.presenter.quit_requested);
    EXPECT_TRUE(demo_frame(demo));
    demo_shutdown(demo);
}

TEST_F(DriverTest, EscapeDuringTheShowEndsBeforeTheNextFrame) {
    ASSERT_TRUE(demo_startup(demo));
    offline_set_time(5000);
    EXPECT_TRUE(demo_frame(demo));
    uint32_t shown = offline_frames_shown();
    offline_queue_event(WINDOW_KEY_DOWN, KEY_ESCAPE);
    EXPECT_TRUE(demo_frame(demo));    // the event arrives in this frame's pump
    EXPECT_TRUE(demo.presenter.quit_requested);
    // The quit flag is tested before a frame is drawn, so the frame that received Escape is still
    // shown and the next call stops.
    EXPECT_FALSE(demo_frame(demo));
    EXPECT_EQ(offline_frames_shown(), shown + 1);
    demo_shutdown(demo);
    EXPECT_FALSE(offline_surface_is_open());
}

TEST_F(DriverTest, TheFrameAtTheEndTimeIsShownThePastOneIsNot) {
    ASSERT_TRUE(demo_startup(demo));
    uint32_t start = demo.state.clock_start;
    // The end time is inclusive; one millisecond more ends the show.
    offline_set_time(start + DEMO_END_MS);
    EXPECT_TRUE(demo_frame(demo));
    uint32_t shown = offline_frames_shown();
    offline_set_time(start + DEMO_END_MS + 1);
    EXPECT_FALSE(demo_frame(demo));
    EXPECT_EQ(offline_frames_shown(), shown);
    // The show clock is updated before the end check, even when no frame follows.
    EXPECT_EQ(demo.state.time_ms, DEMO_END_MS + 1);
    demo_shutdown(demo);
}

TEST_F(DriverTest, ShowClockWrapsHarmlessly) {
    offline_set_time(0xFFFFFF00u);
    ASSERT_TRUE(demo_startup(demo));
    offline_set_time(0x00000100u);   // the tick counter wrapped
    EXPECT_TRUE(demo_frame(demo));
    // Unsigned subtraction survives the wrap: 0x100 - 0xFFFFFF00 is 0x200 modulo 2^32.
    EXPECT_EQ(demo.state.time_ms, 0x200u);
    demo_shutdown(demo);
}

TEST_F(DriverTest, FullScreenDropsFramesUntilActivated) {
    demo.settings.windowed = false;
    ASSERT_TRUE(demo_startup(demo));
    uint32_t before = offline_frames_shown();
    // A dropped frame still returns true, so the loop keeps running while inactive.
    EXPECT_TRUE(demo_frame(demo));
    EXPECT_EQ(offline_frames_shown(), before);
    offline_queue_event(WINDOW_ACTIVATE, 1);
    // Activation is pumped before the present, so this same call already shows its frame.
    EXPECT_TRUE(demo_frame(demo));
    EXPECT_EQ(offline_frames_shown(), before + 1);
    demo_shutdown(demo);
}

TEST_F(DriverTest, ARunEndsWithCodeZeroAfterTheShow) {
    // Every pump moves the clock on 20 seconds, which brings the loop to its end time in few
    // frames.
    offline_set_pump_hook([](void*) { offline_set_time(offline_time() + 20000); }, nullptr);
    EXPECT_EQ(run_demo(demo), 0);
    EXPECT_FALSE(offline_surface_is_open());
}

}  // namespace
