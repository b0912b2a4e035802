// The Linux program's show on SDL: start-up, the paced frame loop, shut-down.
#pragma once

#include <cstdint>

struct Demo;

struct PlaybackOptions {
    bool stats;           // --stats: one line when the show ends
};

// The window size is reduced to the usable screen first. Music that cannot
// play is one line on stderr, and the show goes on without it. SIGINT and
// SIGTERM (sdl_catch_stop_signals) end loading or the show cleanly. The exit
// code: 0 (also after a signal: see play_show_exit_code), or 1 when the
// display cannot open.
int play_paced(Demo& demo, const PlaybackOptions& options);

// A show that a signal ended exits 128 + the signal's number, as a shell
// reports a process the signal ended (130 for SIGINT, 143 for SIGTERM);
// otherwise `code` stands.
int play_show_exit_code(int code);
