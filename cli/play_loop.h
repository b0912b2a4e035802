// The Linux program's show on SDL: start-up, the paced frame loop, shut-down.
#pragma once

#include <cstdint>

struct Demo;

struct PlaybackOptions {
    bool stats;           // --stats: one line when the show ends
};

// The window size is reduced to the usable screen first. The exit code: 0, or
// 1 when the display cannot open.
int play_paced(Demo& demo, const PlaybackOptions& options);
