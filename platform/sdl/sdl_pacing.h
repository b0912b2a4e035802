// Frame pacing of the Linux show: the display's vsync when it holds presents to
// the refresh rate, otherwise a sleep until the next frame is due. Which of the
// two is decided by measurement over the first second of the frame loop, not by
// what the renderer claims. Pure arithmetic on a monotonic clock in
// nanoseconds; the caller presents, reads the clock and sleeps.
#pragma once

#include <cstdint>

constexpr int32_t PACING_FALLBACK_HZ = 60;   // where the display reports no rate (Xvfb: 0)
constexpr int64_t PACING_WINDOW_NS = 1000000000;
// Presents a swap chain may accept at once before vsync holds them back: a
// measured rate needs this many presents beyond 1.25 x rate before it counts,
// and the steady rate is measured from the present after them.
constexpr uint32_t PACING_QUEUE_ALLOWANCE = 3;
// How far the steady rate over the first second may exceed the rate in use,
// in thousandths, before vsync counts as not holding the presents: a display
// that reads 60 Hz runs at 59.94 or 60.0 and vsync there gives 60.0 a second
// within a frame's jitter, while a half-holding one (Xvfb's 61 to 65) goes
// beyond it.
constexpr int64_t PACING_TOLERANCE_PERMILLE = 15;

struct FramePacer {
    int32_t rate_hz;        // the rate in use: the refresh rate, or 60 where it reads 0
    int64_t period_ns;      // 1e9 / rate_hz, floored
    bool sleeping;          // decided: presents are paced by sleeping
    bool measuring;         // inside the first second after pacer_restart
    int64_t window_start_ns;
    uint32_t window_presents;
    int64_t steady_start_ns;  // the present after the queue allowance's
    int64_t next_due_ns;    // sleeping only: when the next present is due
};

FramePacer pacer_make(int32_t refresh_hz);
// Begins the first-second measurement at the next present (the frame loop's
// start; the loading bar's presents are too sparse to tell anything).
void pacer_restart(FramePacer& pacer);
// Called right after each present, at `now_ns`. Returns how long to sleep
// before the next frame is computed (0 when vsync paces the loop).
int64_t pacer_after_present(FramePacer& pacer, int64_t now_ns);
