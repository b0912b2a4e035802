/*
 * Binds the program's platform calls to their SDL versions in one constant table and hands out its
 * address. The table has static storage, so the pointer stays valid and is not the caller's to
 * free.
 */
#include <SDL.h>

#include "platform/resource_table.h"
#include "platform/sdl/sdl_internal.h"

namespace {

uint32_t tick_count() { return SDL_GetTicks(); }
void sleep_ms(uint32_t ms) { SDL_Delay(ms); }

// The entries are positional, so their order must follow the fields of PlatformBackend.
const PlatformBackend backend_table = {
    "sdl",
    embedded_resource,
    tick_count,
    sleep_ms,
    sdl_message_box,
    sdl_display_device,
    sdl_display_mode,
    sdl_surface_open,
    sdl_surface_pump,
    sdl_surface_lock,
    sdl_surface_unlock,
    sdl_surface_show,
    sdl_surface_close,
    sdl_sound_open,
    sdl_sound_play_loop,
    sdl_sound_published,
    sdl_sound_position,
    sdl_sound_reset,
    sdl_sound_close,
    sdl_raise_thread_priority,
    sdl_setup_dialog,
    sdl_sound_pause,
};

}  // namespace

const PlatformBackend* sdl_backend() { return &backend_table; }
