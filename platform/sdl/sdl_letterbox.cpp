/*
 * Replaces a window size too large for its limits with their letterbox rectangle.
 */
#include "platform/sdl/sdl_letterbox.h"

bool fit_window_size(int32_t* width, int32_t* height, int32_t limit_width, int32_t limit_height) {
    // One side over is enough: 1024x768 against 1920x700 is refitted.
    if (*width <= limit_width && *height <= limit_height) return false;
    const LetterboxRect fit = letterbox_rect(limit_width, limit_height);
    if (fit.w <= 0 || fit.h <= 0) return false;   // no usable screen reported: leave it
    *width = fit.w;
    *height = fit.h;
    return true;
}
