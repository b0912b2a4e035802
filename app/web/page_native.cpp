// The timing behind "native". A timed frame is a pass of the frame loop of
// the probe's show at that show time, its present going to the surface that
// is counted but not drawn: the timeline, the scaling and the conversion,
// without the canvas' copy, which the budget leaves room for. The probe's
// trails are not the show's (its frames jump from time to time), which costs
// the same.
#include "app/web/page_native.h"

#include <emscripten.h>

#include <cstdio>
#include <cstring>

#include "app/web/page.h"
#include "driver/demo.h"
#include "platform/web/web.h"

namespace {

constexpr uint32_t TIMED_RUNS = NATIVE_TIMED_COUNT * NATIVE_RUNS;

void end_probe(NativeChoice& c) {
    if (!c.probe) return;
    demo_shutdown(*c.probe);
    delete c.probe;
    c.probe = nullptr;
}

void note(NativeChoice& c, const char* format, int32_t width, double ms) {
    const size_t used = std::strlen(c.timed);
    std::snprintf(c.timed + used, sizeof c.timed - used, format, int(width), ms);
}

}  // namespace

void native_choice_begin(NativeChoice& c, int32_t width, int32_t height) {
    end_probe(c);
    c = NativeChoice{};
    c.search = native_search_begin(width, height);
    c.started_ms = emscripten_get_now();
    std::snprintf(c.timed, sizeof c.timed, "picture %dx%d", int(width), int(height));
}

bool native_choice_step(NativeChoice& c) {
    if (c.search.probe && !c.probe) {
        c.probe = new Demo();
        const int32_t w = c.search.probe;
        if (!page_offline_startup(*c.probe, PageRender{false, w, w / 4 * 3})) {
            delete c.probe;
            c.probe = nullptr;
            c.search.sustained = PAGE_RENDER_AS_MADE.width;
            c.search.probe = 0;
        } else {
            c.next_run = 0;
            for (double& ms : c.fastest_ms) ms = 1e9;
            return true;
        }
    }
    if (c.probe) {
        const uint32_t k = c.next_run % NATIVE_TIMED_COUNT;
        web_set_virtual_time(c.probe->state.clock_start + NATIVE_TIMED_FRAMES[k]);
        const double start = emscripten_get_now();
        demo_frame(*c.probe);
        const double ms = emscripten_get_now() - start;
        if (ms < c.fastest_ms[k]) c.fastest_ms[k] = ms;
        if (++c.next_run < TIMED_RUNS) return true;
        end_probe(c);
        double worst = 0;
        for (double f : c.fastest_ms)
            if (f > worst) worst = f;
        note(c, c.search.probes ? ", %d %.1f ms" : "; heaviest frame at %d %.1f ms", c.search.probe,
             worst);
        native_search_timed(c.search, worst);
        if (c.search.probe) return true;
    }
    // The page's clock and surface as the show needs them.
    web_use_virtual_clock(false);
    web_surface_offline(false);
    const int32_t w = c.search.sustained;
    std::printf("native: %dx%d (%s; chosen in %.0f ms)\n", int(w), int(w / 4 * 3), c.timed,
                emscripten_get_now() - c.started_ms);
    return false;
}
