/*
 * Gathers the Win32 functions into one constant table, which the program reaches through
 * win32_backend.
 */
#include "platform/win32/win32_internal.h"

namespace {

// Entries are matched to PlatformBackend's members by position: swapping two of the same
// signature, such as win32_surface_unlock and win32_surface_show, would still compile.
const PlatformBackend backend_table = {
    "win32",
    win32_load_resource,
    win32_tick_count,
    win32_sleep,
    win32_message_box,
    win32_display_device,
    win32_display_mode,
    win32_surface_open,
    win32_surface_pump,
    win32_surface_lock,
    win32_surface_unlock,
    win32_surface_show,
    win32_surface_close,
    win32_sound_open,
    win32_sound_play_loop,
    win32_sound_published,
    win32_sound_position,
    win32_sound_reset,
    win32_sound_close,
    win32_raise_thread_priority,
    win32_setup_dialog,
    nullptr,   // sound_pause: the Windows program has no pause
};

}  // namespace

const PlatformBackend* win32_backend() { return &backend_table; }
