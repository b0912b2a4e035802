// Where a 4:3 picture goes in a W x H image: the largest 4:3 rectangle,
// centred, black around it. Pure arithmetic, shared by the SDL window and the
// capture's frames.
#pragma once

#include <cstdint>

struct LetterboxRect {
    int32_t x, y, w, h;   // pixels of the W x H image
};

// The largest rectangle of aspect 4:3 inside width x height, centred. Sizes
// are floored, so it never leaves the image, and the margins are split with
// the odd pixel on the right or bottom. No area gives an empty rectangle.
inline LetterboxRect letterbox_rect(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return {0, 0, 0, 0};
    // Products in 64 bits: 2^31 pixels a side still compares right.
    int64_t w = width, h = height;
    if (w * 3 > h * 4)
        w = h * 4 / 3;    // wider than 4:3: bars left and right
    else
        h = w * 3 / 4;    // taller (or exact): bars above and below
    return {int32_t((width - w) / 2), int32_t((height - h) / 2), int32_t(w), int32_t(h)};
}
