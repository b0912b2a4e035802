// The show started without a window: the tool modes, the tests, the benches
// and the page's offline modes all start it here, so that what they render is
// the same start-up. The caller selects the backend first (the offline one,
// or the page's with its virtual clock) and drives the clock itself.
#pragma once

#include <cstdint>

#include "common/types.h"
#include "driver/demo.h"

struct OfflineStartup {
    // The presenter's surface, which nobody sees: 320x240 presents the
    // frames unscaled.
    int32_t width = FRAME_WIDTH, height = FRAME_HEIGHT;
    bool with_music = false;   // the tools render the music apart, into a WAV
    ViewerOptions viewer = {};
    // The size the show is drawn at (render_size_supported), and the workers
    // that draw it above 320x240 (0: TESSARYL_THREADS, else the default).
    int32_t render_width = FRAME_WIDTH, render_height = FRAME_HEIGHT;
    uint32_t threads = 0;
};

// A fresh Demo, started with `how`; false when start-up could not run (the
// presenter did not open), and then nothing is left to release.
bool demo_startup_offline(Demo& demo, const OfflineStartup& how = OfflineStartup());
