// Saturating whole-image blends: frames, pictures, the page fade and the page
// window. Each lane word holds two pixels; the loops are unrolled to the step
// widths the frame budget was planned with (sixteen pixels for add_frame,
// eight for fade_page).
#include "common/types.h"
#include "fx2d/channels.h"
#include "fx2d/fx2d.h"

using namespace fx2d;

namespace {

// destination[k] += source[k] for `pixels` pixels, a multiple of 16.
void add_run16(uint32_t* destination, const uint32_t* source, int32_t pixels) {
    for (int32_t i = 0; i < pixels; i += 16) {
        for (int32_t k = 0; k < 16; k += 2)
            store2(destination + i + k,
                   add_saturate(load2(destination + i + k), load2(source + i + k)));
    }
}

}  // namespace

void add_frame(uint32_t* destination, const uint32_t* source) {
    static_assert(FRAME_PIXELS % 16 == 0, "add_frame works sixteen pixels a step");
    add_run16(destination, source, FRAME_PIXELS);
}

void add_picture(uint32_t* destination, const uint32_t* picture) {
    // The source position advances by exactly 1.0 in 16.16 in both directions,
    // so every source pixel meets its own destination pixel.
    const uint32_t one = 0x10000;
    uint32_t v = 0;
    for (int32_t r = 0; r < FRAME_HEIGHT; ++r, v += one) {
        const uint32_t* source_row = picture + (v >> 16) * FRAME_WIDTH;
        uint32_t* row = destination + r * FRAME_WIDTH;
        uint32_t u = 0;
        for (int32_t c = 0; c < FRAME_WIDTH; c += 2, u += 2 * one) {
            const uint32_t sx = u >> 16;
            store2(row + c, add_saturate(load2(row + c),
                                         pair(source_row[sx], source_row[(u + one) >> 16])));
        }
    }
}

void fade_page(uint32_t* page, uint32_t value) {
    static_assert(PAGE_PIXELS % 8 == 0, "fade_page works eight pixels a step");
    const uint64_t lanes = pair(value, value);
    for (int32_t i = 0; i < PAGE_PIXELS; i += 8) {
        for (int32_t k = 0; k < 8; k += 2)
            store2(page + i + k, subtract_saturate(load2(page + i + k), lanes));
    }
}

void add_page_window(uint32_t* destination, const uint32_t* page) {
    // The window's top-left corner (96, 136) puts its centre on the page's.
    const int32_t left = (PAGE_SIZE - FRAME_WIDTH) / 2;
    const int32_t top = (PAGE_SIZE - FRAME_HEIGHT) / 2;
    static_assert(FRAME_WIDTH % 16 == 0, "whole rows of sixteen-pixel steps");
    for (int32_t r = 0; r < FRAME_HEIGHT; ++r)
        add_run16(destination + r * FRAME_WIDTH, page + (top + r) * PAGE_SIZE + left,
                  FRAME_WIDTH);
}
