// The SDL backend as the Linux program uses it: the backend table, and SDL's
// own start and end around a show.
#pragma once

#include <cstdint>

#include "platform/backend.h"

const PlatformBackend* sdl_backend();

// Starts SDL's video and events. False (SDL ended again) when there is no real
// display: SDL falls back to its window-less "offscreen" or "dummy" driver
// then, which counts as a display only when asked for by name in
// SDL_VIDEODRIVER.
bool sdl_display_available();
// Ends everything of SDL this process started.
void sdl_end();

// SIGINT and SIGTERM from here on end the show instead of the process
// (sdl_signals.cpp): call it before SDL starts. sdl_stop_signal is the signal
// that came, or 0; the setup dialog answers it as "Die", and the show's loops
// read it between their steps. Main thread.
void sdl_catch_stop_signals();
int sdl_stop_signal();

// Why the sound device did not open (SDL's words), for the line that says so.
// Empty until an open failed.
const char* sdl_sound_error();

// What the display offered, and the clocks and counts the Linux program's
// paced frame loop reads (sdl_video.cpp).
struct PresentInfo {
    const char* renderer;    // SDL's name for it, e.g. "opengl"
    bool vsync_asked;        // false under TESSARYL_VSYNC=0
    bool vsync_flag;         // the renderer says it presents with vsync
    int32_t refresh_hz;      // as the display reports it; 0 under Xvfb
    int32_t rate_hz;         // the rate in use: refresh, or 60 where it reads 0
    bool sleeping;           // measurement found vsync not pacing: sleeping instead
};
PresentInfo sdl_present_info();
int64_t sdl_now_ns();                  // monotonic clock
void sdl_pacing_restart();             // the frame loop starts: measure its first second
uint64_t sdl_present_count();          // frames presented since the surface opened
int64_t sdl_last_show_ns();            // when the last frame was handed to the display
bool sdl_window_hidden();              // hidden or minimised: nobody sees a frame
// The window shows something other than the last frame presented, or nothing
// (it was exposed, resized, switched to or from full screen, or its renderer
// lost its contents) until the next present.
bool sdl_window_needs_present();
void sdl_wait_for_event(uint32_t timeout_ms);
// The usable area of the first display (without panels and docks); false when
// SDL cannot say.
bool sdl_usable_screen(int32_t* width, int32_t* height);
// The whole first display, as full screen covers it; false when SDL cannot say.
bool sdl_desktop_size(int32_t* width, int32_t* height);
// The window's drawable in pixels (what the picture's rectangle is cut from);
// false while there is no window.
bool sdl_drawable_size(int32_t* width, int32_t* height);
