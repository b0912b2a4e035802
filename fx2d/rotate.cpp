// The rotating zoom of a 512x512 page about its centre, added onto another.
// Source coordinates are stepped in 16.16 fixed point: the start and both
// steps are rounded once (ties to even) and then accumulated with wrapping
// 32-bit adds, so no pixel needs a multiplication.
#include <cassert>
#include <cmath>
#include <cstdint>

#include "common/types.h"
#include "fx2d/channels.h"
#include "fx2d/channels_sse2.h"
#include "fx2d/fx2d.h"
#include "fx2d/page_window.h"
#include "fx2d/portable.h"

namespace {

int32_t fixed_16_16(double value) { return int32_t(std::nearbyint(value)); }

// A source coordinate in 16.16 that lands on the page: 0 .. 512 * 65536 - 1.
constexpr int32_t LAST_ON_PAGE = PAGE_SIDE * 65536 - 1;

// Floor and ceiling of n / d for d > 0 and |n| < 2^30.
int32_t floor_div(int32_t n, int32_t d) { return n >= 0 ? n / d : -((-n + d - 1) / d); }
int32_t ceil_div(int32_t n, int32_t d) { return -floor_div(-n, d); }

// Narrows [first, end) to the X with 0 <= a + b X <= LAST_ON_PAGE.
void clip_to_page(int32_t a, int32_t b, int32_t& first, int32_t& end) {
    int32_t from, to;
    if (b > 0) {
        from = ceil_div(-a, b);
        to = floor_div(LAST_ON_PAGE - a, b);
    } else if (b < 0) {
        from = ceil_div(a - LAST_ON_PAGE, -b);
        to = floor_div(a, -b);
    } else if (a >= 0 && a <= LAST_ON_PAGE) {
        return;
    } else {
        end = first;
        return;
    }
    if (from > first) first = from;
    if (to + 1 < end) end = to + 1;
}

struct RotateSteps {
    int32_t u0, v0, dc, ds;
};

// Returns false where the zoom draws nothing.
bool rotate_steps(float angle, float zoom, RotateSteps& steps) {
    // Written so that a NaN zoom fails both tests.
    if (!(zoom < 5.0f) || !(zoom > 0.0f)) return false;
    // An infinite or NaN angle has no sine or cosine, and its 16.16 values
    // would not be numbers at all: it adds nothing either.
    if (!std::isfinite(angle)) return false;
    // The sine is a float, the cosine a double; the step along the sine is
    // formed in float arithmetic, the others in double.
    const float s = float(std::sin(double(angle)));
    const double c = std::cos(double(angle));
    const double centre = PAGE_SIDE / 2;
    const double one = 65536.0;
    steps.u0 = fixed_16_16((centre - double(zoom) * (c - s) * centre) * one);
    steps.v0 = fixed_16_16((centre - double(zoom) * (c + s) * centre) * one);
    steps.dc = fixed_16_16(double(zoom) * c * one);
    steps.ds = fixed_16_16(double(zoom * s * 65536.0f));
    return true;
}

// Row Y reads source (u >> 16, v >> 16) at u = U0 + X DC - Y DS, v = V0 + X DS
// + Y DC, accumulated in wrapping 32-bit arithmetic. With 0 < zoom < 5 no sum
// ever leaves the signed 32-bit range (|U0|, |V0| < 2^28, |DC|, |DS| <= 5 *
// 65536, so |u|, |v| < 2^28 + 2 * 511 * 5 * 65536 < 2^30), so the accumulated
// values are the exact ones (and so are the row starts computed here in
// signed arithmetic), linear in X: the columns whose source lies on the page
// form one span, found by division, and the columns outside it, which add
// nothing, are never visited. Each span is handed to add_row(out, source,
// first, end, u, v, dc, ds) with the coordinates of its first column. Only the
// destination rectangle `area` is visited: every pixel's sum depends on its
// own position alone, so the pixels inside come out as for the whole page.
struct Area {
    int32_t left, top, right, bottom;   // columns left..right-1, rows top..bottom-1
};
constexpr Area WHOLE_PAGE = {0, 0, PAGE_SIDE, PAGE_SIDE};
constexpr Area CENTRAL_WINDOW = {PAGE_WINDOW_LEFT, PAGE_WINDOW_TOP, PAGE_WINDOW_LEFT + FRAME_WIDTH,
                                 PAGE_WINDOW_TOP + FRAME_HEIGHT};

template <typename AddRow>
void rotate_rows(uint32_t* destination, const uint32_t* source, const RotateSteps& k,
                 AddRow add_row, const Area& area) {
    for (int32_t y = area.top; y < area.bottom; ++y) {
        const int32_t row_u = k.u0 - y * k.ds;
        const int32_t row_v = k.v0 + y * k.dc;
        assert(row_u > -(1 << 29) && row_u < (1 << 29) && row_v > -(1 << 29) &&
               row_v < (1 << 29));
        int32_t first = area.left, end = area.right;
        clip_to_page(row_u, k.dc, first, end);
        clip_to_page(row_v, k.ds, first, end);
        if (first >= end) continue;
        add_row(destination + y * PAGE_SIDE, source, first, end, uint32_t(row_u + first * k.dc),
                uint32_t(row_v + first * k.ds), uint32_t(k.dc), uint32_t(k.ds));
    }
}

// Within a span both coordinates are in 0 .. LAST_ON_PAGE, so the shifts are
// those of non-negative values.
inline uint32_t source_index(uint32_t u, uint32_t v) {
    return ((v >> 16) << 9) + (u >> 16);
}

void add_row_portable(uint32_t* out, const uint32_t* source, int32_t first, int32_t end,
                      uint32_t u, uint32_t v, uint32_t dc, uint32_t ds) {
    for (int32_t x = first; x < end; ++x, u += dc, v += ds)
        out[x] = fx2d::add_pixel(out[x], source[source_index(u, v)]);
}

// The 8x8 tile of PageTiles that holds source position (u, v) of a span.
inline uint32_t tile_index(uint32_t u, uint32_t v) {
    return ((v >> 19) << 6) + (u >> 19);
}

// add_row_portable reading only the source pixels of lit tiles: a dark tile's
// pixels are all 0, and adding 0 with saturation leaves every byte as it is.
void add_lit_row_portable(const uint8_t* lit, uint32_t* out, const uint32_t* source,
                          int32_t first, int32_t end, uint32_t u, uint32_t v, uint32_t dc,
                          uint32_t ds) {
    for (int32_t x = first; x < end; ++x, u += dc, v += ds)
        if (lit[tile_index(u, v)]) out[x] = fx2d::add_pixel(out[x], source[source_index(u, v)]);
}

}  // namespace

void rotate_add_portable(uint32_t* destination, const uint32_t* source, float angle, float zoom) {
    RotateSteps steps;
    if (rotate_steps(angle, zoom, steps))
        rotate_rows(destination, source, steps, add_row_portable, WHOLE_PAGE);
}

#if defined(__SSE2__)

namespace {

// The four source positions of a step are four 32-bit lanes: both shifts and
// the row offset are lane arithmetic, and only the loads of the four source
// pixels go one by one. Runs the steps of four from column x on, leaving x, u
// and v at the first column not done. With SKIP_DARK a step whose four source
// positions all lie in dark tiles of `lit` is passed by (see
// add_lit_row_portable): the greeting pages are lit along four thin arms, and
// at a large zoom every skipped read would have fetched a cache line of its own
// from a megabyte page.
template <bool SKIP_DARK>
void add_steps_sse2(const uint8_t* lit, uint32_t* out, const uint32_t* source, int32_t& x,
                    int32_t end, uint32_t& u, uint32_t& v, uint32_t dc, uint32_t ds) {
    if (end - x < 4) return;
    const int32_t first = x;
    __m128i lanes_u = _mm_add_epi32(
        _mm_set1_epi32(int32_t(u)), _mm_set_epi32(int32_t(3 * dc), int32_t(2 * dc), int32_t(dc), 0));
    __m128i lanes_v = _mm_add_epi32(
        _mm_set1_epi32(int32_t(v)), _mm_set_epi32(int32_t(3 * ds), int32_t(2 * ds), int32_t(ds), 0));
    const __m128i step_u = _mm_set1_epi32(int32_t(4 * dc));
    const __m128i step_v = _mm_set1_epi32(int32_t(4 * ds));
    for (; x + 4 <= end; x += 4) {
        // The lanes of tile_index and source_index.
        const __m128i tile = _mm_add_epi32(_mm_slli_epi32(_mm_srli_epi32(lanes_v, 19), 6),
                                           _mm_srli_epi32(lanes_u, 19));
        const __m128i index = _mm_add_epi32(_mm_slli_epi32(_mm_srli_epi32(lanes_v, 16), 9),
                                            _mm_srli_epi32(lanes_u, 16));
        lanes_u = _mm_add_epi32(lanes_u, step_u);
        lanes_v = _mm_add_epi32(lanes_v, step_v);
        if (SKIP_DARK) {
            uint32_t t[4];
            _mm_storeu_si128(reinterpret_cast<__m128i*>(t), tile);
            if ((lit[t[0]] | lit[t[1]] | lit[t[2]] | lit[t[3]]) == 0) continue;
        }
        const uint32_t i0 = uint32_t(_mm_cvtsi128_si32(index));
        const uint32_t i1 = uint32_t(_mm_cvtsi128_si32(_mm_shuffle_epi32(index, 1)));
        const uint32_t i2 = uint32_t(_mm_cvtsi128_si32(_mm_shuffle_epi32(index, 2)));
        const uint32_t i3 = uint32_t(_mm_cvtsi128_si32(_mm_shuffle_epi32(index, 3)));
        const __m128i added = _mm_unpacklo_epi64(
            _mm_unpacklo_epi32(_mm_cvtsi32_si128(int32_t(source[i0])),
                               _mm_cvtsi32_si128(int32_t(source[i1]))),
            _mm_unpacklo_epi32(_mm_cvtsi32_si128(int32_t(source[i2])),
                               _mm_cvtsi32_si128(int32_t(source[i3]))));
        fx2d::store4(out + x, _mm_adds_epu8(fx2d::load4(out + x), added));
    }
    const uint32_t done = uint32_t(x - first);
    u += done * dc;
    v += done * ds;
}

void add_row_sse2(uint32_t* out, const uint32_t* source, int32_t first, int32_t end, uint32_t u,
                  uint32_t v, uint32_t dc, uint32_t ds) {
    add_steps_sse2<false>(nullptr, out, source, first, end, u, v, dc, ds);
    add_row_portable(out, source, first, end, u, v, dc, ds);
}

void add_lit_row_sse2(const uint8_t* lit, uint32_t* out, const uint32_t* source, int32_t first,
                      int32_t end, uint32_t u, uint32_t v, uint32_t dc, uint32_t ds) {
    add_steps_sse2<true>(lit, out, source, first, end, u, v, dc, ds);
    add_lit_row_portable(lit, out, source, first, end, u, v, dc, ds);
}

}  // namespace

#endif

namespace {

#if defined(__SSE2__)
constexpr auto add_row = add_row_sse2;
constexpr auto add_lit_row = add_lit_row_sse2;
#else
constexpr auto add_row = add_row_portable;
constexpr auto add_lit_row = add_lit_row_portable;
#endif

void rotate_add_area(uint32_t* destination, const uint32_t* source, float angle, float zoom,
                     const Area& area) {
    RotateSteps steps;
    if (rotate_steps(angle, zoom, steps)) rotate_rows(destination, source, steps, add_row, area);
}

}  // namespace

void rotate_add(uint32_t* destination, const uint32_t* source, float angle, float zoom) {
    rotate_add_area(destination, source, angle, zoom, WHOLE_PAGE);
}

void rotate_add_window(uint32_t* destination, const uint32_t* source, float angle, float zoom) {
    rotate_add_area(destination, source, angle, zoom, CENTRAL_WINDOW);
}

namespace {

template <typename AddLitRow>
void rotate_add_lit_area(uint32_t* destination, const uint32_t* source, const PageTiles& tiles,
                         float angle, float zoom, AddLitRow add_lit_row_of) {
    RotateSteps steps;
    if (!rotate_steps(angle, zoom, steps)) return;
    const uint8_t* lit = tiles.lit;
    auto add_row_of_lit_tiles = [lit, add_lit_row_of](uint32_t* out, const uint32_t* from,
                                                      int32_t first, int32_t end, uint32_t u,
                                                      uint32_t v, uint32_t dc, uint32_t ds) {
        add_lit_row_of(lit, out, from, first, end, u, v, dc, ds);
    };
    rotate_rows(destination, source, steps, add_row_of_lit_tiles, CENTRAL_WINDOW);
}

}  // namespace

void rotate_add_window_lit(uint32_t* destination, const uint32_t* source, const PageTiles& tiles,
                           float angle, float zoom) {
    rotate_add_lit_area(destination, source, tiles, angle, zoom, add_lit_row);
}

void rotate_add_window_lit_portable(uint32_t* destination, const uint32_t* source,
                                    const PageTiles& tiles, float angle, float zoom) {
    rotate_add_lit_area(destination, source, tiles, angle, zoom, add_lit_row_portable);
}

void mark_page_tiles(PageTiles& tiles, const uint32_t* page) {
    static_assert(PAGE_TILE_SIDE * PAGE_TILES_PER_ROW == PAGE_SIDE, "the tiles cover the page");
    for (uint8_t& tile : tiles.lit) tile = 0;
    for (int32_t y = 0; y < PAGE_SIDE; ++y)
        for (int32_t x = 0; x < PAGE_SIDE; ++x)
            if (page[y * PAGE_SIDE + x] != 0)
                tiles.lit[(y / PAGE_TILE_SIDE) * PAGE_TILES_PER_ROW + x / PAGE_TILE_SIDE] = 1;
}
