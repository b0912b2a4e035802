#include "app/linux/tools.h"
#include "driver/demo.h"
#include "platform/offline/offline.h"

bool tool_startup(Demo& demo) {
    offline_reset();
    platform_select(offline_backend());
    demo.settings = DemoSettings();
    demo.settings.width = 320;
    demo.settings.height = 240;
    demo.settings.windowed = true;
    demo.without_music = true;
    return demo_startup(demo);
}
