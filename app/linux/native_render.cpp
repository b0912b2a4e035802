#include "app/linux/native_render.h"

#include <cmath>
#include <cstdlib>

#include "common/types.h"
#include "driver/controls.h"
#include "driver/demo.h"
#include "driver/timeline.h"
#include "raytracer/raytracer.h"

RenderSize largest_render_size(int32_t width, int32_t height) {
    int32_t w = width < MAX_RENDER_WIDTH ? width : MAX_RENDER_WIDTH;
    if (int64_t(w) * 3 > int64_t(height) * 4) w = int32_t(int64_t(height) * 4 / 3);
    w -= w % RENDER_WIDTH_STEP;
    if (w < MIN_RENDER_WIDTH) w = MIN_RENDER_WIDTH;
    return {w, w * 3 / 4};
}

int64_t native_frame_budget_ns(int32_t refresh_hz, const char* environment) {
    if (environment && *environment) {
        char* end = nullptr;
        const long long ms = std::strtoll(environment, &end, 10);
        if (*end == '\0' && ms >= 1 && ms <= 1000000) return ms * 1000000LL;
    }
    const int64_t hz = refresh_hz > 0 ? refresh_hz : 60;
    return 1000000000LL * 3 / 4 / hz;
}

namespace {

// The slowest of the timed frames at the demo's render size. Each is drawn
// twice and the second counts: the first meets cold caches and, at a new
// size, memory the system has not handed over yet.
int64_t slowest_frame_ns(Demo& demo, int64_t (*now_ns)()) {
    DemoState& s = demo.state;
    int64_t slowest = 0;
    for (uint32_t t : NATIVE_TIMED_FRAMES) {
        s.time_ms = t;
        run_timeline(s, *demo.tracer);
        const int64_t begin = now_ns();
        run_timeline(s, *demo.tracer);
        const int64_t took = now_ns() - begin;
        if (took > slowest) slowest = took;
    }
    return slowest;
}

}  // namespace

RenderSize measure_native_size(Demo& demo, RenderSize limit, int64_t budget_ns,
                               int64_t (*now_ns)()) {
    const bool was_paused = demo_paused(demo);
    const uint32_t held = demo.state.time_ms;
    pause_demo(demo, true);
    RenderSize chosen = {MIN_RENDER_WIDTH, MIN_RENDER_WIDTH * 3 / 4};
    // A frame's cost grows about with its pixels: a size too slow by a
    // factor f is followed by one about 1/sqrt(f) as wide, and that one is
    // measured in turn. Each try shrinks the width, so this ends.
    int32_t w = limit.width;
    while (w > MIN_RENDER_WIDTH) {
        if (!demo_set_render_size(demo, w, w * 3 / 4)) break;
        const int64_t slowest = slowest_frame_ns(demo, now_ns);
        if (slowest <= budget_ns) {
            chosen = {w, w * 3 / 4};
            break;
        }
        int32_t next = int32_t(double(w) * std::sqrt(double(budget_ns) / double(slowest)));
        next -= next % RENDER_WIDTH_STEP;
        w = next < w ? next : w - RENDER_WIDTH_STEP;
    }
    demo_set_render_size(demo, chosen.width, chosen.height);
    // The timed frames left their trails and poses: the show is rebuilt at
    // the time it stood at.
    seek_demo(demo, held);
    pause_demo(demo, was_paused);
    return chosen;
}
