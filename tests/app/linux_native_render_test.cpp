// --render native's arithmetic (app/linux/native_render.h): the largest size
// the tracer draws inside a picture, and the time a frame may take.
#include <gtest/gtest.h>

#include "app/linux/native_render.h"

namespace {

TEST(NativeRender, LargestSizeInsideThePicture) {
    struct Case {
        int32_t width, height;      // the picture's rectangle
        int32_t expected_width;     // the size's; its height is 3/4 of it
    } cases[] = {
        {1440, 1080, 1440}, {1920, 1080, 1440},   // a 1080p screen's 4:3 picture, or more
        {1439, 1080, 1280}, {1440, 1079, 1280},   // a pixel short on either side
        {800, 600, 800},    {500, 375, 480},   {640, 480, 640},
        {3840, 2880, 3840}, {7680, 5760, 3840},   // never above the tracer's largest
        {319, 239, 320},    {0, 0, 320},          // never below the show as made
        {2880, 2160, 2880}, {1000, 4000, 960},
    };
    for (const Case& c : cases) {
        const RenderSize size = largest_render_size(c.width, c.height);
        EXPECT_EQ(size.width, c.expected_width) << c.width << "x" << c.height;
        EXPECT_EQ(size.height * 4, size.width * 3) << c.width << "x" << c.height;
    }
}

TEST(NativeRender, AFrameMayTakeThreeQuartersOfThePeriod) {
    EXPECT_EQ(native_frame_budget_ns(60, nullptr), 12500000);
    EXPECT_EQ(native_frame_budget_ns(0, nullptr), 12500000);   // a rate nobody reports: 60 Hz
    EXPECT_EQ(native_frame_budget_ns(120, ""), 6250000);
    EXPECT_EQ(native_frame_budget_ns(60, "40"), 40000000);
    EXPECT_EQ(native_frame_budget_ns(60, "0"), 12500000);      // not a time: ignored
    EXPECT_EQ(native_frame_budget_ns(60, "fast"), 12500000);
}

}  // namespace
