// SDL's key codes as the show's window events carry them: Windows virtual-key
// codes, so that every backend hands the driver the same numbers.
#pragma once

#include <SDL.h>

#include <cstdint>

// The virtual-key code of an SDL key, or 0 for a key the show has no use for.
// Letters and digits are their upper-case ASCII codes.
uint32_t virtual_key(SDL_Keycode key);
