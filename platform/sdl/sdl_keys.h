// SDL's key codes as the show's window events carry them: the show's Key.
#pragma once

#include <SDL.h>

#include "platform/platform.h"

// The Key of an SDL key, or KEY_NONE for a key the show has no use for.
Key show_key(SDL_Keycode key);
