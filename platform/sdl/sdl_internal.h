// The SDL backend's pieces, shared between its files.
#pragma once

#include "platform/backend.h"

const PlatformBackend* sdl_backend();

// Video (sdl_video.cpp)
bool sdl_surface_open(const char* title, int32_t width, int32_t height, bool windowed,
                      SurfaceFormat* format);
void sdl_surface_pump(WindowEventSink sink, void* user);
bool sdl_surface_lock(SurfaceLock* lock);
void sdl_surface_unlock();
void sdl_surface_show();
void sdl_surface_close();
bool sdl_display_device(uint32_t device);
bool sdl_display_mode(uint32_t device, uint32_t mode, PlatformDisplayMode* out);
void sdl_message_box(const char* text);

// What the display offered, for the frame loop and --stats (sdl_video.cpp).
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
void sdl_wait_for_event(uint32_t timeout_ms);

// Sound (sdl_sound.cpp)
bool sdl_sound_open(uint32_t rate);
void sdl_sound_play_loop(uint8_t* buffer, uint32_t bytes);
void sdl_sound_published(uint32_t offset, uint32_t bytes);
uint32_t sdl_sound_position();
void sdl_sound_reset();
void sdl_sound_close();
void sdl_raise_thread_priority();

// The show on SDL (sdl_playback.cpp)
struct Demo;
struct PlaybackOptions {
    uint32_t start_ms;    // --start: the show clock begins here after the loading
    bool stats;           // --stats: one line when the show ends
};
// Start-up, the paced frame loop and shut-down, with the window size reduced to
// the usable screen first. The exit code: 0, or 1 when the display cannot open.
int sdl_play_show(Demo& demo, const PlaybackOptions& options);

// Setup dialog (sdl_dialog.cpp)
DialogResult sdl_setup_dialog(const char* const* mode_texts, uint32_t count, int32_t preselected,
                              int32_t* chosen, bool* windowed);
