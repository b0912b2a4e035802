// SDL's key codes as the show's window events carry them: the show's Key.
#pragma once

#include <SDL.h>

#include "platform/platform.h"

// The Key of an SDL key, or KEY_NONE for a key the show has no use for.
Key show_key(SDL_Keycode key);

// Whether an auto-repeated press of the key still counts: only the seeks by
// Left and Right step on while held. Every other key acts once per press, so a
// held Space does not pause and resume again and again, nor F11 or Alt+Enter
// flip between window and full screen.
bool key_repeats(SDL_Keycode key);
