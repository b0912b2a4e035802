/*
 * Gathers the SDL functions and the embedded resource lookup into one constant table of function
 * pointers, which sdl_backend() hands out by address, so each call returns the same table.
 */
#include <SDL.h>

#include "platform/resource_table.h"
#include "platform/sdl/sdl_internal.h"

namespace {

// Milliseconds in 32 bits, wrapping after about 49 days: compare times by unsigned subtraction.
uint32_t tick_count() { return SDL_GetTicks(); }
void sleep_ms(uint32_t ms) { SDL_Delay(ms); }

PlatformBackend make_table() {
    // Zeroed first, so an entry not assigned below is null instead of garbage.
    PlatformBackend b = {};
    b.name = "sdl";
    b.load_resource = embedded_resource;
    b.tick_count = tick_count;
    b.sleep = sleep_ms;
    b.message_box = sdl_message_box;
    b.display_device = sdl_display_device;
    b.display_mode = sdl_display_mode;
    b.surface_open = sdl_surface_open;
    b.surface_pump = sdl_surface_pump;
    b.surface_lock = sdl_surface_lock;
    b.surface_unlock = sdl_surface_unlock;
    b.surface_show = sdl_surface_show;
    b.surface_close = sdl_surface_close;
    b.sound_open = sdl_sound_open;
    b.sound_play_loop = sdl_sound_play_loop;
    b.sound_published = sdl_sound_published;
    b.sound_position = sdl_sound_position;
    b.sound_reset = sdl_sound_reset;
    b.sound_close = sdl_sound_close;
    b.raise_thread_priority = sdl_raise_thread_priority;
    b.setup_dialog = sdl_setup_dialog;
    b.sound_pause = sdl_sound_pause;
    return b;
}
// Filled during static initialisation; another file's static initialiser could still find it
// zeroed.
const PlatformBackend backend_table = make_table();

}  // namespace

const PlatformBackend* sdl_backend() { return &backend_table; }
