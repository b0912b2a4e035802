// The window's size and where the W x H picture goes in its drawable (the
// rectangle of common/letterbox.h). Pure arithmetic, no SDL.
#pragma once

#include <cstdint>

#include "common/letterbox.h"   // letterbox_rect

// A window size that fits inside `limit_width` x `limit_height` (the usable
// screen): the requested size when it fits, otherwise the largest 4:3 size
// that does. True when the size was reduced.
bool fit_window_size(int32_t* width, int32_t* height, int32_t limit_width, int32_t limit_height);
