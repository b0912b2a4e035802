// How a backend plugs into platform.h: a table of its functions, filled by
// field name. The Linux program carries two (sdl for the live show, offline
// for tests and tools) and picks one before the show starts. Every entry must
// be set: a backend without a piece names one of the backend_no_* functions
// below, so that its table says what it lacks, and selecting a table with an
// empty entry ends the program at once with the entry's name, rather than
// leaving a call that does nothing to be found later.
#pragma once

#include "platform/platform.h"

struct PlatformBackend {
    const char* name;
    ResourceStatus (*load_resource)(int id, const char* type, ResourceBytes* out);
    uint32_t (*tick_count)();
    void (*sleep)(uint32_t ms);
    void (*message_box)(const char* text);
    bool (*display_device)(uint32_t device);
    bool (*display_mode)(uint32_t device, uint32_t mode, DisplayMode* out);
    bool (*surface_open)(const char* title, int32_t width, int32_t height, bool windowed,
                         SurfaceFormat* format);
    void (*surface_pump)(WindowEventSink sink, void* user);
    bool (*surface_lock)(SurfaceLock* lock);
    void (*surface_unlock)();
    void (*surface_show)();
    void (*surface_close)();
    bool (*sound_open)(uint32_t rate);
    void (*sound_play_loop)(uint8_t* buffer, uint32_t bytes);
    void (*sound_published)(uint32_t offset, uint32_t bytes);
    uint32_t (*sound_position)();
    void (*sound_reset)();
    void (*sound_close)();
    void (*raise_thread_priority)();
    DialogResult (*setup_dialog)(const char* const* mode_texts, uint32_t count,
                                 int32_t preselected, int32_t* chosen, bool* windowed,
                                 bool* native);
    void (*sound_pause)(bool paused);
};

// What a backend without the piece puts in its table: no sleeping, no display
// modes (the dialog then has none to list), a device that reads its buffer on
// no thread of its own, no priority to raise, no dialog (the caller keeps its
// defaults), no pause (the device plays on).
void backend_no_sleep(uint32_t ms);
bool backend_no_display_device(uint32_t device);
bool backend_no_display_mode(uint32_t device, uint32_t mode, DisplayMode* out);
void backend_no_sound_published(uint32_t offset, uint32_t bytes);
void backend_no_raise_thread_priority();
DialogResult backend_no_setup_dialog(const char* const* mode_texts, uint32_t count,
                                     int32_t preselected, int32_t* chosen, bool* windowed,
                                 bool* native);
void backend_no_sound_pause(bool paused);

// Installs a backend for every later platform_* call (null: none, as before
// the first). Main thread, before the show starts; the table must outlive its
// use. A table with an empty entry writes "platform backend NAME has no ENTRY"
// to stderr and aborts.
void platform_select(const PlatformBackend* backend);
const PlatformBackend* platform_selected();
