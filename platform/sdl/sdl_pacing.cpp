#include "platform/sdl/sdl_pacing.h"

FramePacer pacer_make(int32_t refresh_hz) {
    FramePacer p = {};
    p.rate_hz = refresh_hz > 0 ? refresh_hz : PACING_FALLBACK_HZ;
    p.period_ns = 1000000000 / p.rate_hz;
    return p;
}

void pacer_restart(FramePacer& pacer) {
    pacer.measuring = true;
    pacer.window_start_ns = -1;
    pacer.window_presents = 0;
}

namespace {

// The first second's presents exceed 1.25 x rate: checked as a running bound,
// presents > 1.25 x rate x elapsed + allowance, so that a loop that vsync does
// not hold shows itself within a few frames instead of running free for a
// second; a held loop stays below the bound at every moment of the second.
bool exceeds_rate(const FramePacer& p, int64_t elapsed_ns) {
    if (p.window_presents <= PACING_QUEUE_ALLOWANCE) return false;
    // presents - allowance > 1.25 x rate x elapsed / 1e9, in integers.
    const int64_t beyond = int64_t(p.window_presents - PACING_QUEUE_ALLOWANCE);
    return beyond * 4000000000LL > 5 * int64_t(p.rate_hz) * elapsed_ns;
}

// At the end of the first second: the steady presents (from the one after
// the queue allowance) came faster than the rate by more than the tolerance,
// intervals / span > rate x (1 + tolerance), in integers.
bool outruns_rate(const FramePacer& p, int64_t now_ns) {
    if (p.window_presents <= PACING_QUEUE_ALLOWANCE + 1) return false;
    const int64_t intervals = int64_t(p.window_presents - PACING_QUEUE_ALLOWANCE - 1);
    const int64_t span = now_ns - p.steady_start_ns;
    return intervals * 1000000000LL * 1000 >
           (1000 + PACING_TOLERANCE_PERMILLE) * int64_t(p.rate_hz) * span;
}

}  // namespace

int64_t pacer_after_present(FramePacer& p, int64_t now_ns) {
    if (p.measuring && !p.sleeping) {
        if (p.window_start_ns < 0) p.window_start_ns = now_ns;   // the first present opens it
        ++p.window_presents;
        if (p.window_presents == PACING_QUEUE_ALLOWANCE + 1) p.steady_start_ns = now_ns;
        const int64_t elapsed = now_ns - p.window_start_ns;
        const bool window_over = elapsed >= PACING_WINDOW_NS;
        if (exceeds_rate(p, elapsed) || (window_over && outruns_rate(p, now_ns))) {
            p.sleeping = true;
            p.next_due_ns = now_ns;
        }
        if (window_over) p.measuring = false;
    }
    if (!p.sleeping) return 0;
    p.next_due_ns += p.period_ns;
    // A late present (software presenting can take most of a period) is made
    // up by the next sleep being shorter, or none. More than a whole frame
    // behind (a slow frame, a hidden window): the schedule starts again from
    // now rather than racing to catch up.
    if (p.next_due_ns < now_ns - p.period_ns) p.next_due_ns = now_ns;
    return p.next_due_ns > now_ns ? p.next_due_ns - now_ns : 0;
}
