// A show started on the offline backend at 320x240 (its frames presented
// unscaled), for tests that look at what it shows.
#pragma once

#include "driver/offline_startup.h"
#include "platform/offline/offline.h"

inline bool start_offline_demo(Demo& demo, bool with_music = true,
                               const ViewerOptions& viewer = ViewerOptions()) {
    offline_reset();
    offline_set_quiet(true);
    platform_select(offline_backend());
    OfflineStartup how;
    how.with_music = with_music;
    how.viewer = viewer;
    return demo_startup_offline(demo, how);
}
