// A show started on the offline backend at 320x240 (its frames presented
// unscaled), for tests that look at what it shows.
#pragma once

#include "common/types.h"
#include "driver/demo.h"
#include "platform/offline/offline.h"

inline bool start_offline_demo(Demo& demo, bool with_music = true,
                               const ViewerOptions& viewer = ViewerOptions()) {
    offline_reset();
    offline_set_quiet(true);
    platform_select(offline_backend());
    demo = Demo{};
    demo.settings.width = FRAME_WIDTH;
    demo.settings.height = FRAME_HEIGHT;
    demo.settings.windowed = true;
    demo.without_music = !with_music;
    demo.viewer = viewer;
    return demo_startup(demo);
}
