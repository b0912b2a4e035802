// The Win32 backend's pieces, shared between its files. Everything here is for
// the main thread except win32_sound_position and win32_raise_thread_priority,
// which the mixing thread calls.
#pragma once

#include "platform/win32/win32.h"

// Resources, clock and messages (win32_resources.cpp, win32_system.cpp)
ResourceStatus win32_load_resource(int id, const char* type, ResourceBytes* out);
uint32_t win32_tick_count();
void win32_sleep(uint32_t ms);
void win32_message_box(const char* text);

// Display devices and modes (win32_display_modes.cpp)
bool win32_display_device(uint32_t device);
bool win32_display_mode(uint32_t device, uint32_t mode, DisplayMode* out);

// WM_KEYDOWN's wParam as the show's Key, KEY_NONE for any other (win32_keys.cpp)
Key win32_key(uint32_t wparam);

// Window and DirectDraw surfaces (win32_presenter.cpp)
bool win32_surface_open(const char* title, int32_t width, int32_t height, bool windowed,
                        SurfaceFormat* format);
void win32_surface_pump(WindowEventSink sink, void* user);
bool win32_surface_lock(SurfaceLock* lock);
void win32_surface_unlock();
void win32_surface_show();
void win32_surface_close();

// waveOut (win32_sound.cpp)
bool win32_sound_open(uint32_t rate);
void win32_sound_play_loop(uint8_t* buffer, uint32_t bytes);
void win32_sound_published(uint32_t offset, uint32_t bytes);
uint32_t win32_sound_position();
void win32_sound_reset();
void win32_sound_close();
void win32_raise_thread_priority();

// Setup dialog, resource 104 (win32_dialog.cpp)
DialogResult win32_setup_dialog(const char* const* mode_texts, uint32_t count,
                                int32_t preselected, int32_t* chosen, bool* windowed,
                                bool* native);
