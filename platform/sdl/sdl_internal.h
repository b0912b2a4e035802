// The SDL backend's pieces, shared between its files.
#pragma once

#include <SDL.h>

#include "platform/sdl/sdl.h"

// Video (sdl_video.cpp)
bool sdl_surface_open(const char* title, int32_t width, int32_t height, bool windowed,
                      SurfaceFormat* format);
void sdl_surface_pump(WindowEventSink sink, void* user);
bool sdl_surface_lock(SurfaceLock* lock);
void sdl_surface_unlock();
void sdl_surface_show();
void sdl_surface_close();
bool sdl_display_device(uint32_t device);
bool sdl_display_mode(uint32_t device, uint32_t mode, DisplayMode* out);
void sdl_message_box(const char* text);
// False when the window's X display has no window manager to carry out a
// full-screen request (sdl_window_manager.cpp); true elsewhere.
bool sdl_window_manager_present(SDL_Window* window);


// Sound (sdl_sound.cpp)
bool sdl_sound_open(uint32_t rate);
// The callback reads `buffer` in place, so it must stay valid until sdl_sound_reset or
// sdl_sound_close.
void sdl_sound_play_loop(uint8_t* buffer, uint32_t bytes);
void sdl_sound_published(uint32_t offset, uint32_t bytes);
// Counts on past the ring's end; take it modulo the ring size for an offset.
uint32_t sdl_sound_position();
void sdl_sound_pause(bool paused);
void sdl_sound_reset();
void sdl_sound_close();
void sdl_raise_thread_priority();

// Setup dialog (sdl_dialog.cpp)
DialogResult sdl_setup_dialog(const char* const* mode_texts, uint32_t count, int32_t preselected,
                              int32_t* chosen, bool* windowed, bool* native);
