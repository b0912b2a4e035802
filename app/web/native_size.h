// How the page chooses "native": the largest render size that fits the
// canvas' picture rectangle and that this browser draws in time on the page's
// one worker. The show times a few of its heaviest frames at a size (one
// probe), this search says which size to time next and when it has decided.
// Pure logic: the timing is the caller's (page_show.cpp), the unit tests feed
// it made-up costs.
#pragma once

#include <cstdint>

// A frame of the show at 60 Hz has 16.7 ms; the timeline may take 12.5 of
// them, which leaves the conversion, the canvas' copy and the browser's own
// work the rest.
constexpr double NATIVE_FRAME_BUDGET_MS = 12.5;
// At most this many probes: with three frames each, the choice costs about a
// second of loading where the sizes are large.
constexpr uint32_t NATIVE_MAX_PROBES = 4;
// The first probe: small enough to be quick everywhere, large enough that
// the per-pixel work outweighs what every frame costs at any size.
constexpr int32_t NATIVE_FIRST_PROBE_WIDTH = 640;

struct NativeSizeSearch {
    int32_t limit_width;   // the largest supported width that fits the rectangle
    double budget_ms;      // what the heaviest frame may take
    int32_t sustained;     // the largest width timed within the budget (320: the show as made)
    int32_t too_slow;      // the smallest width timed over it (limit_width + 160: none yet)
    int32_t probe;         // the width to time next; 0 once decided
    uint32_t probes;       // probes timed so far
    int32_t last_width, earlier_width;   // the last two probes (0: none)
    double last_ms, earlier_ms;          // and their slowest frames
};

// The largest W x 3W/4 with W a multiple of 160 from 320 to 3840 that fits in
// `width` x `height` pixels; 320 where nothing larger does.
int32_t largest_fitting_width(int32_t width, int32_t height);

// A search in a picture rectangle of `width` x `height` device pixels. When
// only 320 fits, it has decided at once (probe 0).
NativeSizeSearch native_search_begin(int32_t width, int32_t height,
                                     double budget_ms = NATIVE_FRAME_BUDGET_MS);
// The slowest of the probe's frames took `worst_ms`: the next probe is set,
// or 0 when the search has decided (then `sustained` is the choice).
void native_search_timed(NativeSizeSearch& search, double worst_ms);
