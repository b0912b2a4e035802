/*
 * Translates SDL key codes into the show's keys by table lookup, and tells which keys repeat.
 */
#include "platform/sdl/sdl_keys.h"

namespace {

struct KeyMap {
    SDL_Keycode sdl;
    Key key;
};
const KeyMap KEYS[] = {
    {SDLK_ESCAPE, KEY_ESCAPE},     {SDLK_TAB, KEY_TAB},   {SDLK_SPACE, KEY_SPACE},
    {SDLK_PAGEUP, KEY_PAGE_UP},    {SDLK_PAGEDOWN, KEY_PAGE_DOWN},
    {SDLK_HOME, KEY_HOME},         {SDLK_LEFT, KEY_LEFT}, {SDLK_RIGHT, KEY_RIGHT},
};

}  // namespace

Key show_key(SDL_Keycode key) {
    for (const KeyMap& k : KEYS)
        if (k.sdl == key) return k.key;
    // sdl_surface_pump tests the result as a condition, so KEY_NONE must be zero for unlisted keys
    // to be skipped.
    return KEY_NONE;
}

bool key_repeats(SDL_Keycode key) { return key == SDLK_LEFT || key == SDLK_RIGHT; }
