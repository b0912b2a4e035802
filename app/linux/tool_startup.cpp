/*
 * Puts the offline backend in place before the show's start-up runs on it, passing the surface
 * size and the drawing size as separate values.
 */
#include "app/linux/tools.h"
#include "driver/offline_startup.h"
#include "platform/offline/offline.h"

bool tool_startup(Demo& demo, int32_t width, int32_t height, const ToolRender& render) {
    offline_reset();
    platform_select(offline_backend());
    OfflineStartup how;
    how.width = width;
    how.height = height;
    how.render_width = render.width;
    how.render_height = render.height;
    how.threads = render.threads;
    return demo_startup_offline(demo, how);
}
