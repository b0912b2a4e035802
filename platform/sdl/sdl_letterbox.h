// Where the W x H picture goes in the window's drawable: the largest 4:3
// rectangle, centred, black around it. Pure arithmetic, no SDL.
#pragma once

#include <cstdint>

struct LetterboxRect {
    int32_t x, y, w, h;   // drawable pixels
};

// The largest rectangle of aspect 4:3 inside a drawable of width x height,
// centred. Sizes are floored, so it never leaves the drawable, and the margins
// are split with the odd pixel on the right or bottom. A drawable of no area
// gives an empty rectangle.
LetterboxRect letterbox_rect(int32_t width, int32_t height);

// A window size that fits inside `limit_width` x `limit_height` (the usable
// screen): the requested size when it fits, otherwise the largest 4:3 size
// that does. True when the size was reduced.
bool fit_window_size(int32_t* width, int32_t* height, int32_t limit_width, int32_t limit_height);
