// SDL's key codes as the show's window events carry them: Windows virtual-key
// codes, so that every backend hands the driver the same numbers.
#pragma once

#include <SDL.h>

#include <cstdint>

// The virtual-key code of an SDL key, or 0 for a key the show has no use for.
// Letters and digits are their upper-case ASCII codes.
uint32_t virtual_key(SDL_Keycode key);

// Whether an auto-repeated press of the key still counts: only the seeks by
// Left and Right step on while held. Every other key acts once per press, so a
// held Space does not pause and resume again and again, nor F11 or Alt+Enter
// flip between window and full screen.
bool key_repeats(SDL_Keycode key);
