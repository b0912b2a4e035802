// The two in-place blurs. Both walk the image as one long row, two pixels per
// step (a pair p, q), reading all eight neighbours of the pair before writing
// it; pixels behind the walk are therefore read with their new values. The
// second pixel q of a pair takes its upper and lower neighbours one column to
// the left / right of the first pixel's (blur_decay) or the very same ones
// (blur_font): the look of the show depends on these offsets.
#include <cassert>

#include "common/types.h"
#include "fx2d/channels.h"
#include "fx2d/channels_sse2.h"
#include "fx2d/fx2d.h"
#include "fx2d/portable.h"

using namespace fx2d;

namespace {

// Blue, green and red of both pixels of a pair lose 1; the top bytes keep the
// average.
constexpr uint64_t DECAY = 0x0001010100010101ull;

// One step of the blur_decay walk: the pair at i, i + 1 (i even).
void blur_decay_pair(uint32_t* pixels, int32_t i, int32_t w) {
    // The upper neighbour of the very first q would lie one pixel before
    // the image; the first pixel of row 0 stands in for it.
    const int32_t up_q = i - w - 1 < 0 ? 0 : i - w - 1;
    const uint64_t up = pair(pixels[i - w], pixels[up_q]);
    const uint64_t down = pair(pixels[i + w], pixels[i + w + 1]);
    const uint64_t left = pair(pixels[i - 1], pixels[i]);
    const uint64_t right = pair(pixels[i + 1], pixels[i + 2]);
    const uint64_t result = decrement_saturate(average4(up, down, left, right), DECAY);
    pixels[i] = uint32_t(result);
    pixels[i + 1] = uint32_t(result >> 32);
}

void clear_edge_rows(uint32_t* pixels, int32_t width, int32_t height) {
    const int32_t last = (height - 1) * width;
    for (int32_t x = 0; x < width; ++x) {
        pixels[x] = 0;
        pixels[last + x] = 0;
    }
}

#if defined(__SSE2__)
// The walk four pairs at a time. Of the eight neighbours of a pair only p's
// left one, the q just before it, is rewritten by the walk close behind; the
// others are either at least a row back (rewritten long ago) or at or after
// the pair (not yet rewritten). And no q reads a new value of its own row: q's
// left neighbour is p, read before p is written. So the four q's of pixels
// i .. i + 7 come straight from the old row and the new row above, and then
// the four p's from those q's, with the last q of the step before for the
// first p. The even pixels (p) and the odd ones (q) go into registers of
// their own. Needs width >= 8, so that no upper neighbour lies in the step
// and no lower one before its end.
void blur_decay_steps_sse2(uint32_t* pixels, int32_t& i, int32_t end, int32_t w) {
    const __m128i decay = _mm_set1_epi32(0x010101);
    __m128i left_q = _mm_cvtsi32_si128(int32_t(pixels[i - 1]));
    for (; i + 8 <= end; i += 8) {
        uint32_t* at = pixels + i;
        const __m128i here0 = load4(at), here1 = load4(at + 4);
        const __m128i old_p = even_pixels(here0, here1);          // i, i + 2, i + 4, i + 6
        const __m128i old_q = odd_pixels(here0, here1);           // i + 1, ...
        const __m128i next_p = even_pixels(load4(at + 2), load4(at + 6));   // i + 2 ...
        const __m128i below0 = load4(at + w), below1 = load4(at + w + 4);
        const __m128i above0 = load4(at - w), above1 = load4(at - w + 4);
        // q's upper neighbour is one column left of p's: i - w - 1, ...
        const __m128i up_q = odd_pixels(load4(at - w - 2), load4(at - w + 2));
        const __m128i new_q = _mm_subs_epu8(
            average4(up_q, odd_pixels(below0, below1), old_p, next_p), decay);
        // p's left neighbours: the q before the step, then this step's first three.
        const __m128i left_p = _mm_or_si128(_mm_slli_si128(new_q, 4), left_q);
        const __m128i new_p = _mm_subs_epu8(
            average4(even_pixels(above0, above1), even_pixels(below0, below1), left_p, old_q),
            decay);
        left_q = _mm_srli_si128(new_q, 12);
        store4(at, _mm_unpacklo_epi32(new_p, new_q));
        store4(at + 4, _mm_unpackhi_epi32(new_p, new_q));
    }
}
#endif

}  // namespace

void blur_decay_portable(uint32_t* pixels, int32_t width, int32_t height) {
    assert(width > 0 && width % 2 == 0 && height >= 2);
    const int32_t end = (height - 1) * width;   // one past the last pixel of row height - 2
    for (int32_t i = width; i < end; i += 2) blur_decay_pair(pixels, i, width);
    clear_edge_rows(pixels, width, height);
}

#if defined(__SSE2__)
void blur_decay(uint32_t* pixels, int32_t width, int32_t height) {
    assert(width > 0 && width % 2 == 0 && height >= 2);
    if (width < 8) return blur_decay_portable(pixels, width, height);
    const int32_t end = (height - 1) * width;
    int32_t i = width;
    if (i < end) blur_decay_pair(pixels, i, width), i += 2;   // its q's upper neighbour clamps
    blur_decay_steps_sse2(pixels, i, end, width);
    for (; i < end; i += 2) blur_decay_pair(pixels, i, width);
    clear_edge_rows(pixels, width, height);
}
#else
void blur_decay(uint32_t* pixels, int32_t width, int32_t height) {
    blur_decay_portable(pixels, width, height);
}
#endif

void blur_font(uint32_t* font) {
    const int32_t w = FONT_WIDTH;
    const int32_t end = (FONT_HEIGHT - 1) * FONT_WIDTH;
    for (int32_t i = w; i < end; i += 2) {
        const uint64_t up = pair(font[i - w], font[i - w]);
        const uint64_t down = pair(font[i + w], font[i + w]);
        const uint64_t left = pair(font[i - 1], font[i]);
        const uint64_t right = pair(font[i + 1], font[i + 2]);
        const uint64_t result = average4(up, down, left, right);
        font[i] = uint32_t(result);
        font[i + 1] = uint32_t(result >> 32);
    }
}
