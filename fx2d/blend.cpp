// Saturating whole-image blends: frames, pictures, the page fade and the page
// window. The portable loops hold two pixels in a lane word and are unrolled to
// the step widths the frame budget was planned with (sixteen pixels for
// add_frame, eight for fade_page); with SSE2 a register holds four pixels and
// the byte-saturating instructions do the channel arithmetic.
#include "common/types.h"
#include "fx2d/channels.h"
#include "fx2d/channels_sse2.h"
#include "fx2d/fx2d.h"
#include "fx2d/portable.h"

using namespace fx2d;

namespace {

static_assert(FRAME_PIXELS % 16 == 0 && PAGE_PIXELS % 16 == 0 && FRAME_WIDTH % 16 == 0,
              "the blends work whole sixteen-pixel steps");

// The window's top-left corner (96, 136) puts its centre on the page's.
constexpr int32_t WINDOW_LEFT = (PAGE_SIZE - FRAME_WIDTH) / 2;
constexpr int32_t WINDOW_TOP = (PAGE_SIZE - FRAME_HEIGHT) / 2;

// destination[k] += source[k] for `pixels` pixels, a multiple of 16.
void add_run16_portable(uint32_t* destination, const uint32_t* source, int32_t pixels) {
    for (int32_t i = 0; i < pixels; i += 16) {
        for (int32_t k = 0; k < 16; k += 2)
            store2(destination + i + k,
                   add_saturate(load2(destination + i + k), load2(source + i + k)));
    }
}

#if defined(__SSE2__)
// All loads of a step before its stores, as in fade_page.
void add_run16_sse2(uint32_t* destination, const uint32_t* source, int32_t pixels) {
    for (int32_t i = 0; i < pixels; i += 16) {
        uint32_t* d = destination + i;
        const uint32_t* s = source + i;
        const __m128i a = _mm_adds_epu8(load4(d), load4(s));
        const __m128i b = _mm_adds_epu8(load4(d + 4), load4(s + 4));
        const __m128i c = _mm_adds_epu8(load4(d + 8), load4(s + 8));
        const __m128i e = _mm_adds_epu8(load4(d + 12), load4(s + 12));
        store4(d, a);
        store4(d + 4, b);
        store4(d + 8, c);
        store4(d + 12, e);
    }
}
#endif

template <void (*add_run)(uint32_t*, const uint32_t*, int32_t)>
void add_window(uint32_t* destination, const uint32_t* page) {
    for (int32_t r = 0; r < FRAME_HEIGHT; ++r)
        add_run(destination + r * FRAME_WIDTH,
                page + (WINDOW_TOP + r) * PAGE_SIZE + WINDOW_LEFT, FRAME_WIDTH);
}

}  // namespace

void add_frame_portable(uint32_t* destination, const uint32_t* source) {
    add_run16_portable(destination, source, FRAME_PIXELS);
}

void fade_page_portable(uint32_t* page, uint32_t value) {
    const uint64_t lanes = pair(value, value);
    for (int32_t i = 0; i < PAGE_PIXELS; i += 8) {
        for (int32_t k = 0; k < 8; k += 2)
            store2(page + i + k, subtract_saturate(load2(page + i + k), lanes));
    }
}

void add_page_window_portable(uint32_t* destination, const uint32_t* page) {
    add_window<add_run16_portable>(destination, page);
}

#if defined(__SSE2__)

void add_frame(uint32_t* destination, const uint32_t* source) {
    add_run16_sse2(destination, source, FRAME_PIXELS);
}

void fade_page(uint32_t* page, uint32_t value) {
    // Subtracting 0 from every byte changes nothing.
    if (value == 0) return;
    const __m128i lanes = _mm_set1_epi32(int32_t(value));
    for (int32_t i = 0; i < PAGE_PIXELS; i += 16) {
        // Four loads before the four stores: with loads and stores
        // interleaved the loop ran at about a third of this speed.
        const __m128i a = load4(page + i), b = load4(page + i + 4);
        const __m128i c = load4(page + i + 8), d = load4(page + i + 12);
        store4(page + i, _mm_subs_epu8(a, lanes));
        store4(page + i + 4, _mm_subs_epu8(b, lanes));
        store4(page + i + 8, _mm_subs_epu8(c, lanes));
        store4(page + i + 12, _mm_subs_epu8(d, lanes));
    }
}

void add_page_window(uint32_t* destination, const uint32_t* page) {
    add_window<add_run16_sse2>(destination, page);
}

#else

void add_frame(uint32_t* destination, const uint32_t* source) {
    add_frame_portable(destination, source);
}
void fade_page(uint32_t* page, uint32_t value) { fade_page_portable(page, value); }
void add_page_window(uint32_t* destination, const uint32_t* page) {
    add_page_window_portable(destination, page);
}

#endif

void add_picture(uint32_t* destination, const uint32_t* picture) {
    // The picture's source position starts at 0 and steps by exactly 1.0 in
    // 16.16 in both directions, so its integer part is the destination's own
    // column and row: every source pixel meets its own destination pixel, the
    // add of a whole frame.
    add_frame(destination, picture);
}
