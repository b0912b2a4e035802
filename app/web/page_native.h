// "native" on the page: before the show loads, a few of its heaviest frames
// are timed at a size on the page's one worker, in a show of their own
// started off the clock at that size (page_offline_startup, a few tens of
// milliseconds) and shut down after, one frame per animation frame, until the
// search of native_size.h has decided. The show then loads at that size as at
// any other, so its display (the canvas) is the render size from its start.
// Main thread only.
#pragma once

#include <cstdint>

#include "app/web/native_size.h"

struct Demo;

// The heaviest frames at every size, those the Linux program's native times
// too: the title sphere, two credits and two moments of the greetings, where
// the tracer and the 2D layer have the most to do.
constexpr uint32_t NATIVE_TIMED_FRAMES[] = {6000, 35250, 45250, 90250, 112750};
constexpr uint32_t NATIVE_TIMED_COUNT = sizeof NATIVE_TIMED_FRAMES / sizeof NATIVE_TIMED_FRAMES[0];
// Each frame is timed this often and its fastest run kept: a first run at a
// size also pays for memory the browser has not touched yet.
constexpr uint32_t NATIVE_RUNS = 2;

struct NativeChoice {
    NativeSizeSearch search;
    Demo* probe;            // the show being timed at search.probe, or null
    uint32_t next_run;      // of the probe's NATIVE_TIMED_COUNT * NATIVE_RUNS
    double fastest_ms[NATIVE_TIMED_COUNT];
    double started_ms;      // performance.now() at the start
    char timed[160];        // "picture WxH; heaviest frame at 640 3.2 ms, ..." for the console
};

// Starts choosing for a picture rectangle of `width` x `height` device pixels.
void native_choice_begin(NativeChoice& choice, int32_t width, int32_t height);
// One piece of the choice (a probe's start-up, or one timed frame); false once
// the size is chosen (search.sustained; its line is then on the console:
// "native: WxH (...)") or the timing could not start (then 320x240).
bool native_choice_step(NativeChoice& choice);
