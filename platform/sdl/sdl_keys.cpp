#include "platform/sdl/sdl_keys.h"

namespace {

struct KeyMap {
    SDL_Keycode sdl;
    uint32_t vk;
};
const KeyMap KEYS[] = {
    {SDLK_ESCAPE, 0x1B}, {SDLK_SPACE, 0x20}, {SDLK_PAGEUP, 0x21}, {SDLK_PAGEDOWN, 0x22},
    {SDLK_END, 0x23},    {SDLK_HOME, 0x24},  {SDLK_LEFT, 0x25},   {SDLK_UP, 0x26},
    {SDLK_RIGHT, 0x27},  {SDLK_DOWN, 0x28},  {SDLK_TAB, 0x09},    {SDLK_RETURN, 0x0D},
    {SDLK_F11, 0x7A},
};

}  // namespace

uint32_t virtual_key(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) return uint32_t('A' + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9) return uint32_t('0' + (key - SDLK_0));
    for (const KeyMap& k : KEYS)
        if (k.sdl == key) return k.vk;
    return 0;
}

bool key_repeats(SDL_Keycode key) { return key == SDLK_LEFT || key == SDLK_RIGHT; }
