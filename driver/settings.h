// The choice made in the setup dialog, read by the driver.
#pragma once

#include <cstdint>

struct DemoSettings {
    int32_t width = 640;
    int32_t height = 480;
    bool windowed = false;
    bool cancelled = false;   // "Die" or Escape
};
