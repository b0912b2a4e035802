// How a backend plugs into platform.h: a table of its functions. The Linux
// program carries two (sdl for the live show, offline for tests and tools) and
// picks one before the show starts; a null entry falls back to a harmless
// default (no resources of its own, no dialog, no sound device...).
#pragma once

#include "platform/platform.h"

struct PlatformBackend {
    const char* name;
    ResourceStatus (*load_resource)(int id, const char* type, ResourceBytes* out);
    uint32_t (*tick_count)();
    void (*sleep)(uint32_t ms);
    void (*message_box)(const char* text);
    bool (*display_device)(uint32_t device);
    bool (*display_mode)(uint32_t device, uint32_t mode, PlatformDisplayMode* out);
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
                                 int32_t preselected, int32_t* chosen, bool* windowed);
    void (*sound_pause)(bool paused);
};

// Installs a backend for every later platform_* call. Main thread, before the
// show starts; the table must outlive its use.
void platform_select(const PlatformBackend* backend);
const PlatformBackend* platform_selected();
