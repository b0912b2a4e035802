// The whole-frame blends at the render size, in bands on the pool: frames
// and 8-bit pictures added, frames cleared and faded.
#include <cstring>

#include "common/types.h"
#include "fx2d/channels.h"
#include "fx2d/sized_bands.h"

using fx2d::add_pixel;

namespace {

// Runs op(first, end) over the pixel runs of the layer's row bands.
template <typename Op>
void for_each_run(const SizedLayer& layer, Op op) {
    const size_t w = size_t(layer.width);
    auto body = [&](int, int32_t first, int32_t end) { op(size_t(first) * w, size_t(end) * w); };
    run_sized_bands(layer, layer.height, body);
}

}  // namespace

void add_frame_sized(SizedLayer& layer, uint32_t* destination, const uint32_t* source) {
    if (sized_is_exact(layer)) return add_frame(destination, source);
    for_each_run(layer, [=](size_t first, size_t end) {
        for (size_t i = first; i < end; ++i) destination[i] = add_pixel(destination[i], source[i]);
    });
}

void add_grey_sized(SizedLayer& layer, uint32_t* destination, const uint8_t* grey) {
    for_each_run(layer, [=](size_t first, size_t end) {
        for (size_t i = first; i < end; ++i)
            destination[i] = add_pixel(destination[i], uint32_t(grey[i]) * 0x010101u);
    });
}

void clear_sized(SizedLayer& layer, uint32_t* frame) {
    for_each_run(layer, [=](size_t first, size_t end) {
        std::memset(frame + first, 0, (end - first) * sizeof(uint32_t));
    });
}

void clear_window_sized(SizedLayer& layer, uint32_t* window) {
    if (sized_is_exact(layer)) return clear_page_window(window);
    clear_sized(layer, window);
}

void fade_window_sized(SizedLayer& layer, uint32_t* window, uint32_t value) {
    if (sized_is_exact(layer)) return fade_page_window(window, value);
    if (value == 0) return;
    for_each_run(layer, [=](size_t first, size_t end) {
        for (size_t i = first; i < end; ++i)
            window[i] = uint32_t(fx2d::subtract_saturate(window[i], value));
    });
}

void add_window_sized(SizedLayer& layer, uint32_t* frame, const uint32_t* window) {
    if (sized_is_exact(layer)) return add_page_window(frame, window);
    add_frame_sized(layer, frame, window);
}
