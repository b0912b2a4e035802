/*
 * Gathers the Win32 functions into one table of calls, built once while the program's statics are
 * initialised and constant from then on. A static initialiser in another file must not rely on it,
 * since the order between files is not fixed.
 */
#include "platform/win32/win32_internal.h"

namespace {

PlatformBackend make_table() {
    // Cleared first, so an entry not assigned below does not hold a stray pointer.
    PlatformBackend b = {};
    b.name = "win32";
    b.load_resource = win32_load_resource;
    b.tick_count = win32_tick_count;
    b.sleep = win32_sleep;
    b.message_box = win32_message_box;
    b.display_device = win32_display_device;
    b.display_mode = win32_display_mode;
    b.surface_open = win32_surface_open;
    b.surface_pump = win32_surface_pump;
    b.surface_lock = win32_surface_lock;
    b.surface_unlock = win32_surface_unlock;
    b.surface_show = win32_surface_show;
    b.surface_close = win32_surface_close;
    b.sound_open = win32_sound_open;
    b.sound_play_loop = win32_sound_play_loop;
    b.sound_published = win32_sound_published;
    b.sound_position = win32_sound_position;
    b.sound_reset = win32_sound_reset;
    b.sound_close = win32_sound_close;
    b.raise_thread_priority = win32_raise_thread_priority;
    b.setup_dialog = win32_setup_dialog;
    b.sound_pause = backend_no_sound_pause;   // the Windows program has no pause
    return b;
}
const PlatformBackend backend_table = make_table();

}  // namespace

// The table has static storage: the pointer stays valid until the process ends and is not freed.
const PlatformBackend* win32_backend() { return &backend_table; }
