// Saturating whole-image blends: frames, pictures, the page fade and the page
// window (and the fade of that window alone). The portable loops hold two pixels in a lane word and are unrolled to
// the step widths the frame budget was planned with (sixteen pixels for
// add_frame, eight for fade_page); with SSE2 a register holds four pixels and
// the byte-saturating instructions do the channel arithmetic.
#include <cstring>

#include "common/types.h"
#include "fx2d/channels.h"
#include "fx2d/channels_sse2.h"
#include "fx2d/fx2d.h"
#include "fx2d/page_window.h"
#include "fx2d/portable.h"

using namespace fx2d;

namespace {

static_assert(FRAME_PIXELS % 16 == 0 && PAGE_PIXELS % 16 == 0 && FRAME_WIDTH % 16 == 0,
              "the blends work whole sixteen-pixel steps");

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
                page + (PAGE_WINDOW_TOP + r) * PAGE_SIDE + PAGE_WINDOW_LEFT, FRAME_WIDTH);
}

}  // namespace

void add_frame_portable(uint32_t* destination, const uint32_t* source) {
    add_run16_portable(destination, source, FRAME_PIXELS);
}

namespace {

// pixels[k] -= value for `count` pixels, a multiple of 8.
void fade_run8_portable(uint32_t* pixels, int32_t count, uint32_t value) {
    const uint64_t lanes = pair(value, value);
    for (int32_t i = 0; i < count; i += 8) {
        for (int32_t k = 0; k < 8; k += 2)
            store2(pixels + i + k, subtract_saturate(load2(pixels + i + k), lanes));
    }
}

}  // namespace

void fade_page_portable(uint32_t* page, uint32_t value) {
    fade_run8_portable(page, PAGE_PIXELS, value);
}

void add_page_window_portable(uint32_t* destination, const uint32_t* page) {
    add_window<add_run16_portable>(destination, page);
}

#if defined(__SSE2__)

void add_frame(uint32_t* destination, const uint32_t* source) {
    add_run16_sse2(destination, source, FRAME_PIXELS);
}

namespace {

// pixels[k] -= value for `count` pixels, a multiple of 16.
void fade_run16_sse2(uint32_t* pixels, int32_t count, uint32_t value) {
    const __m128i lanes = _mm_set1_epi32(int32_t(value));
    for (int32_t i = 0; i < count; i += 16) {
        // Four loads before the four stores: with loads and stores
        // interleaved the loop ran at about a third of this speed.
        uint32_t* p = pixels + i;
        const __m128i a = load4(p), b = load4(p + 4), c = load4(p + 8), d = load4(p + 12);
        store4(p, _mm_subs_epu8(a, lanes));
        store4(p + 4, _mm_subs_epu8(b, lanes));
        store4(p + 8, _mm_subs_epu8(c, lanes));
        store4(p + 12, _mm_subs_epu8(d, lanes));
    }
}

}  // namespace

void fade_page(uint32_t* page, uint32_t value) {
    // Subtracting 0 from every byte changes nothing.
    if (value != 0) fade_run16_sse2(page, PAGE_PIXELS, value);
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

void fade_page_window(uint32_t* page, uint32_t value) {
#if defined(__SSE2__)
    if (value == 0) return;
    constexpr auto fade_run = fade_run16_sse2;
#else
    constexpr auto fade_run = fade_run8_portable;
#endif
    for (int32_t r = 0; r < FRAME_HEIGHT; ++r)
        fade_run(page + (PAGE_WINDOW_TOP + r) * PAGE_SIDE + PAGE_WINDOW_LEFT, FRAME_WIDTH, value);
}

void clear_page_window(uint32_t* page) {
    for (int32_t r = 0; r < FRAME_HEIGHT; ++r)
        std::memset(page + (PAGE_WINDOW_TOP + r) * PAGE_SIDE + PAGE_WINDOW_LEFT, 0,
                    FRAME_WIDTH * sizeof(uint32_t));
}

void add_picture(uint32_t* destination, const uint32_t* picture) {
    // The picture's source position starts at 0 and steps by exactly 1.0 in
    // 16.16 in both directions, so its integer part is the destination's own
    // column and row: every source pixel meets its own destination pixel, the
    // add of a whole frame.
    add_frame(destination, picture);
}
