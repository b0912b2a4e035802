// The whole-frame blends at the render size, in bands on the pool: frames
// and 8-bit pictures added, frames cleared and faded. Each band runs the lane
// loops: SSE2 registers of four pixels where the build targets SSE2, else the
// portable lane words of channels.h (two pixels a word); the same bytes.
#include <cstring>

#include "common/types.h"
#include "fx2d/channels.h"
#include "fx2d/channels_sse2.h"
#include "fx2d/sized_bands.h"

using namespace fx2d;

namespace {

// Runs op(first, end) over the pixel runs of the layer's row bands. Every
// run is a whole number of rows, so a multiple of 16 pixels.
template <typename Op>
void for_each_run(const SizedLayer& layer, Op op) {
    // Run bounds are pixel indices: at width 640, rows 16 to 31 become pixels 10240 up to, but not
    // including, 20480.
    const size_t w = size_t(layer.width);
    // Needs a name because run_sized_bands takes it by reference and hands its address to the
    // workers; it returns only when all bands are done, so op and w outlive every use. The worker
    // number is ignored: bands share no pixels and need no scratch.
    auto body = [&](int, int32_t first, int32_t end) { op(size_t(first) * w, size_t(end) * w); };
    run_sized_bands(layer, layer.height, body);
}

// g * 0x010101 for the two grey bytes at `grey`, as a lane word.
uint64_t grey_pair(const uint8_t* grey) {
    // A grey of 0x80 becomes 0x00808080; the zero top byte leaves the destination's top byte as it
    // was.
    return pair(uint32_t(grey[0]) * 0x010101u, uint32_t(grey[1]) * 0x010101u);
}

// Both run bounds must be even, since there is no single-pixel tail.
void add_run_portable(uint32_t* d, const uint32_t* s, size_t first, size_t end) {
    for (size_t i = first; i < end; i += 2) store2(d + i, add_saturate(load2(d + i), load2(s + i)));
}
void add_grey_run_portable(uint32_t* d, const uint8_t* g, size_t first, size_t end) {
    for (size_t i = first; i < end; i += 2) store2(d + i, add_saturate(load2(d + i), grey_pair(g + i)));
}
// Each byte of value is taken from the matching byte of the pixel and stops at 0: 0x05 less 0x08
// gives 0x00, with no borrow from the next channel.
void fade_run_portable(uint32_t* p, uint32_t value, size_t first, size_t end) {
    const uint64_t lanes = pair(value, value);
    for (size_t i = first; i < end; i += 2) store2(p + i, subtract_saturate(load2(p + i), lanes));
}

#if defined(__SSE2__)
// There is no tail loop: a run that was not a multiple of 8 pixels would be read and written past
// its end, into the next band.
void add_run_sse2(uint32_t* d, const uint32_t* s, size_t first, size_t end) {
    for (size_t i = first; i < end; i += 8) {
        const __m128i a = _mm_adds_epu8(load4(d + i), load4(s + i));
        const __m128i b = _mm_adds_epu8(load4(d + i + 4), load4(s + i + 4));
        store4(d + i, a);
        store4(d + i + 4, b);
    }
}
void add_grey_run_sse2(uint32_t* d, const uint8_t* g, size_t first, size_t end) {
    // Clears the top byte of each pixel, which the widening below fills with grey too, so the sum
    // matches grey_pair's.
    const __m128i colours = _mm_set1_epi32(0xFFFFFF);
    // One load takes 16 grey bytes, which makes this the loop that needs runs in multiples of 16
    // pixels.
    for (size_t i = first; i < end; i += 16) {
        const __m128i grey = _mm_loadu_si128(reinterpret_cast<const __m128i*>(g + i));
        // Doubling bytes and then 16-bit pairs repeats each grey four times: g0 g1 becomes g0 g0
        // g1 g1, then g0 g0 g0 g0 is pixel 0. The order is kept, so p[0] holds pixels 0 to 3 and
        // p[3] pixels 12 to 15.
        const __m128i low = _mm_unpacklo_epi8(grey, grey), high = _mm_unpackhi_epi8(grey, grey);
        const __m128i p[4] = {_mm_unpacklo_epi16(low, low), _mm_unpackhi_epi16(low, low),
                              _mm_unpacklo_epi16(high, high), _mm_unpackhi_epi16(high, high)};
        for (int q = 0; q < 4; ++q)
            store4(d + i + 4 * q, _mm_adds_epu8(load4(d + i + 4 * q), _mm_and_si128(p[q], colours)));
    }
}
void fade_run_sse2(uint32_t* p, uint32_t value, size_t first, size_t end) {
    const __m128i lanes = _mm_set1_epi32(int32_t(value));
    for (size_t i = first; i < end; i += 8) {
        const __m128i a = load4(p + i), b = load4(p + i + 4);
        store4(p + i, _mm_subs_epu8(a, lanes));
        store4(p + i + 4, _mm_subs_epu8(b, lanes));
    }
}
// The public operations below call these names, so they read the same on every target.
constexpr auto add_run = add_run_sse2;
constexpr auto add_grey_run = add_grey_run_sse2;
constexpr auto fade_run = fade_run_sse2;
#else
constexpr auto add_run = add_run_portable;
constexpr auto add_grey_run = add_grey_run_portable;
constexpr auto fade_run = fade_run_portable;
#endif

}  // namespace

void add_frame_sized(SizedLayer& layer, uint32_t* destination, const uint32_t* source) {
    if (sized_is_exact(layer)) return add_frame(destination, source);
    for_each_run(layer, [=](size_t first, size_t end) { add_run(destination, source, first, end); });
}

// Has no exact branch: 320x240 goes through the bands as well, its rows being 20 times 16 pixels.
void add_grey_sized(SizedLayer& layer, uint32_t* destination, const uint8_t* grey) {
    for_each_run(layer, [=](size_t first, size_t end) { add_grey_run(destination, grey, first, end); });
}

void clear_sized(SizedLayer& layer, uint32_t* frame) {
    for_each_run(layer, [=](size_t first, size_t end) {
        std::memset(frame + first, 0, (end - first) * sizeof(uint32_t));
    });
}

// The two frames must not overlap, as memcpy requires.
void copy_frame_sized(SizedLayer& layer, uint32_t* destination, const uint32_t* source) {
    for_each_run(layer, [=](size_t first, size_t end) {
        std::memcpy(destination + first, source + first, (end - first) * sizeof(uint32_t));
    });
}

// Above 320x240 the window is laid out like a frame, rows of the layer's width with no gaps, so
// the frame clear covers it.
void clear_window_sized(SizedLayer& layer, uint32_t* window) {
    if (sized_is_exact(layer)) return clear_page_window(window);
    clear_sized(layer, window);
}

void fade_window_sized(SizedLayer& layer, uint32_t* window, uint32_t value) {
    if (sized_is_exact(layer)) return fade_page_window(window, value);
    // Subtracting 0 from every byte changes nothing.
    if (value == 0) return;
    for_each_run(layer, [=](size_t first, size_t end) { fade_run(window, value, first, end); });
}

// The exact test inside add_frame_sized is always false when reached from here.
void add_window_sized(SizedLayer& layer, uint32_t* frame, const uint32_t* window) {
    if (sized_is_exact(layer)) return add_page_window(frame, window);
    add_frame_sized(layer, frame, window);
}

// Skips the exact test, so the portable loop runs at 320x240 too.
void add_frame_sized_portable(SizedLayer& layer, uint32_t* destination, const uint32_t* source) {
    for_each_run(layer, [=](size_t first, size_t end) {
        add_run_portable(destination, source, first, end);
    });
}

void add_grey_sized_portable(SizedLayer& layer, uint32_t* destination, const uint8_t* grey) {
    for_each_run(layer, [=](size_t first, size_t end) {
        add_grey_run_portable(destination, grey, first, end);
    });
}

// A value of 0 is not short-cut here; it writes every pixel back unchanged.
void fade_window_sized_portable(SizedLayer& layer, uint32_t* window, uint32_t value) {
    for_each_run(layer, [=](size_t first, size_t end) { fade_run_portable(window, value, first, end); });
}
