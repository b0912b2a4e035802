// The choice made in the setup dialog (or on the command line), read by the
// driver.
#pragma once

#include <cstdint>

struct DemoSettings {
    int32_t width = 640;      // the display: the presenter scales every frame to it
    int32_t height = 480;
    bool windowed = false;
    bool cancelled = false;   // "Die" or Escape
    // The size the show is drawn at (render_size_supported): 320x240 is the
    // show as made; a larger one draws the same show finer.
    int32_t render_width = 320;
    int32_t render_height = 240;
    // The Linux program picks the render size itself: the largest that fits
    // the window's picture and that the machine draws in time.
    bool native = false;
};
