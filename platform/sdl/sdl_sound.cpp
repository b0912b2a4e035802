// The sound device on SDL. Not built yet: the device never opens.
#include "platform/sdl/sdl_internal.h"

bool sdl_sound_open(uint32_t) { return false; }
void sdl_sound_play_loop(uint8_t*, uint32_t) {}
void sdl_sound_published(uint32_t, uint32_t) {}
uint32_t sdl_sound_position() { return 0; }
void sdl_sound_reset() {}
void sdl_sound_close() {}
void sdl_raise_thread_priority() {}
