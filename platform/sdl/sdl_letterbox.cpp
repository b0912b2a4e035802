#include "platform/sdl/sdl_letterbox.h"

LetterboxRect letterbox_rect(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return {0, 0, 0, 0};
    // Products in 64 bits: a drawable of 2^31 pixels a side still compares right.
    int64_t w = width, h = height;
    if (w * 3 > h * 4)
        w = h * 4 / 3;    // wider than 4:3: bars left and right
    else
        h = w * 3 / 4;    // taller (or exact): bars above and below
    return {int32_t((width - w) / 2), int32_t((height - h) / 2), int32_t(w), int32_t(h)};
}

bool fit_window_size(int32_t* width, int32_t* height, int32_t limit_width, int32_t limit_height) {
    if (*width <= limit_width && *height <= limit_height) return false;
    const LetterboxRect fit = letterbox_rect(limit_width, limit_height);
    if (fit.w <= 0 || fit.h <= 0) return false;   // no usable screen reported: leave it
    *width = fit.w;
    *height = fit.h;
    return true;
}
