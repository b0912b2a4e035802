// --render native: the largest render size that fits the window's picture and
// that this machine draws in time. What the machine sustains is measured once,
// during loading, on a few of the show's heaviest frames; what fits is
// worked out again whenever the window's drawable changes size. Main thread.
#pragma once

#include <cstdint>

struct Demo;

struct RenderSize {
    int32_t width, height;
};

// The largest size render_size_supported accepts that fits inside width x
// height (the picture's rectangle), at least 320x240. Pure arithmetic.
RenderSize largest_render_size(int32_t width, int32_t height);

// The frames the measurement draws: the title sphere, two credits and two
// moments of the greetings (times on the 60 fps grid), where the tracer and
// the 2D layer have the most to do. Not the first second, whose scene is the
// cheapest of the show.
constexpr uint32_t NATIVE_TIMED_FRAMES[] = {6000, 35250, 45250, 90250, 112750};

// How long a frame may take to count as in time: `environment` milliseconds
// (TESSARYL_NATIVE_MS, a whole number from 1 on) when set, else three
// quarters of the display's period (the rest is the present and the scaling).
int64_t native_frame_budget_ns(int32_t refresh_hz, const char* environment);

// The largest size up to `limit` whose timed frames each took at most
// budget_ns, trying from `limit` down (320x240 always qualifies). Draws the
// timed frames at each size tried through demo_set_render_size; the show is
// paused meanwhile and left at the size chosen, paused as it was found, and
// seeked back to the time it stood at. `now_ns` is a monotonic clock.
RenderSize measure_native_size(Demo& demo, RenderSize limit, int64_t budget_ns,
                               int64_t (*now_ns)());
