/*
 * Copies the caller's options into a fresh Demo and runs the ordinary start-up.
 */
#include "driver/offline_startup.h"

bool demo_startup_offline(Demo& demo, const OfflineStartup& how) {
    // Old pointers are overwritten, not released: shut a running show down first.
    demo = Demo{};
    demo.settings.width = how.width;
    demo.settings.height = how.height;
    demo.settings.windowed = true;
    demo.without_music = !how.with_music;
    demo.viewer = how.viewer;
    demo.settings.render_width = how.render_width;
    demo.settings.render_height = how.render_height;
    demo.threads = how.threads;
    return demo_startup(demo);
}
