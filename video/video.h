// Video output: scaling the 320x240 frame to the display, choosing the row
// converter for the surface's pixel format, and the presenter's flags.
// Main thread only.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// Writes exactly n destination pixels in the surface's format from n source
// pixels 0x00RRGGBB. The destination needs no alignment.
typedef void (*RowConverter)(const uint32_t* source, uint8_t* destination, uint32_t n);

void convert_copy32(const uint32_t* source, uint8_t* destination, uint32_t n);
void convert_swap32(const uint32_t* source, uint8_t* destination, uint32_t n);
void convert_rgb24(const uint32_t* source, uint8_t* destination, uint32_t n);
void convert_bgr24(const uint32_t* source, uint8_t* destination, uint32_t n);
void convert_rgb565(const uint32_t* source, uint8_t* destination, uint32_t n);
void convert_bgr565(const uint32_t* source, uint8_t* destination, uint32_t n);

// One of the six converters, or null when the format is none of them.
RowConverter choose_conversion(uint32_t bit_count, uint32_t red_mask, uint32_t green_mask,
                               uint32_t blue_mask);

struct Overlay;
constexpr uint32_t PRESENTER_KEYS = 16;

// The presenter's state; the driver owns the one instance.
struct Presenter {
    int32_t width;
    int32_t height;
    bool windowed;
    RowConverter converter;
    bool app_active;        // full screen only; starts false
    bool quit_requested;    // close or Escape; read and cleared by the driver
    uint32_t* columns;      // 2 x width entries: scratch of present_scaled (column map and
                            // one scaled row), obtained at open
    // Keys other than Escape, in the order pressed; the driver takes them, or
    // they are dropped once PRESENTER_KEYS wait.
    Key keys[PRESENTER_KEYS];
    uint32_t key_count;
    Overlay* overlay;       // laid over the scaled rows when set; owned by the driver
};

bool presenter_open(Presenter& presenter, const char* title, int32_t width, int32_t height,
                    bool windowed);
// Pumps the window events, converts `frame` (width x height pixels) into the
// locked surface row by row and shows it. False only when the lock fails.
bool presenter_update(Presenter& presenter, const uint32_t* frame);
// Nearest neighbour from the 320x240 frame into `output` (width x height), then
// presenter_update of it.
bool present_scaled(Presenter& presenter, uint32_t* output, const uint32_t* frame);
// The same from a frame of frame_width x frame_height pixels (a render size:
// a width that is a multiple of 16, at most 3840): output pixel (r, c) is
// frame pixel (floor(r * frame_height / height), floor(c * frame_width /
// width)). At 320x240 it is present_scaled above.
bool present_scaled(Presenter& presenter, uint32_t* output, const uint32_t* frame,
                    int32_t frame_width, int32_t frame_height);
// The scaling alone; `columns` is scratch of `width` entries.
void scale_frame(int32_t width, int32_t height, uint32_t* output, const uint32_t* frame,
                 uint32_t* columns, int32_t frame_width = 320, int32_t frame_height = 240);
void presenter_close(Presenter& presenter);

// What the window procedure does with an event (both modes): close and Escape
// raise quit_requested, activation sets app_active in full screen.
void presenter_window_event(Presenter& presenter, WindowEvent event, uint32_t param);
