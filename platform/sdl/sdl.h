// The SDL backend as the Linux program uses it: the backend table, and SDL's
// own start and end around a show.
#pragma once

#include "platform/backend.h"

const PlatformBackend* sdl_backend();

// Starts SDL's video and events. False (SDL ended again) when there is no real
// display: SDL falls back to its window-less "offscreen" or "dummy" driver
// then, which counts as a display only when asked for by name in
// SDL_VIDEODRIVER.
bool sdl_display_available();
// Ends everything of SDL this process started.
void sdl_end();
