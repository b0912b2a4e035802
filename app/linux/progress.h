// A progress line on stderr for the long tool runs (--capture, --frame,
// --scene): only on a terminal, and only once a run has taken a second, so
// that short runs and scripts see nothing. Redrawn at most ten times a second
// and at the end; the finished line is closed by a newline.
#pragma once

#include <chrono>
#include <cstdint>

struct Progress {
    explicit Progress(uint64_t total);
    // `done` of `total` steps are finished (done <= total).
    void update(uint64_t done);
    // A run cut short ends its line too, before the line that says why.
    void end();

    uint64_t total;
    bool terminal;
    bool drawn = false;   // a line is shown
    bool open = false;    // ... and not yet ended by a newline
    std::chrono::steady_clock::time_point start, last;
};
