// The greetings window at k: the page turned and zoomed as rotate_add turns
// it, sampled at the centres of the window's pixels. Page positions are
// carried in 64-bit fixed point with 32 fraction bits, each row's start
// worked out afresh in double precision and the columns stepped from it, so
// that every form of the loop meets the same page pixels.
#include <cmath>

#include "common/types.h"
#include "fx2d/channels.h"
#include "fx2d/channels_sse2.h"
#include "fx2d/page_window.h"
#include "fx2d/portable.h"
#include "fx2d/sized_bands.h"

namespace {

constexpr double PAGE_CENTRE = PAGE_SIDE / 2;
constexpr double FIXED_ONE = 4294967296.0;   // 2^32

int64_t fixed_32_32(double value) { return int64_t(std::llround(value * FIXED_ONE)); }

bool draws(float angle, float zoom) {
    return zoom < 5.0f && zoom > 0.0f && std::isfinite(angle);
}

// Row y of the window: page position of its pixel 0, and the step per pixel.
struct RowSteps {
    int64_t u, v, du, dv;
};

RowSteps row_steps(const SizedLayer& layer, int32_t y, float angle, float zoom) {
    const PagePoint start = rotated_page_point(window_pixel_on_page(layer, 0, y), angle, zoom);
    const double s = double(float(std::sin(double(angle))));
    const double c = std::cos(double(angle));
    const double step = 2.0 / layer.half_k;
    return RowSteps{fixed_32_32(start.x), fixed_32_32(start.y),
                    fixed_32_32(double(zoom) * c * step), fixed_32_32(double(zoom) * s * step)};
}

constexpr int64_t PAGE_END = int64_t(PAGE_SIDE) << 32;

}  // namespace

PagePoint window_pixel_on_page(const SizedLayer& layer, int32_t x, int32_t y) {
    const double k = layer.half_k / 2.0;
    return PagePoint{PAGE_WINDOW_LEFT + (x + 0.5) / k - 0.5, PAGE_WINDOW_TOP + (y + 0.5) / k - 0.5};
}

PagePoint rotated_page_point(PagePoint p, float angle, float zoom) {
    const double s = double(float(std::sin(double(angle))));
    const double c = std::cos(double(angle));
    const double dx = p.x - PAGE_CENTRE, dy = p.y - PAGE_CENTRE;
    return PagePoint{PAGE_CENTRE + double(zoom) * (c * dx - s * dy),
                     PAGE_CENTRE + double(zoom) * (s * dx + c * dy)};
}

void rotate_add_window_sized_plain(SizedLayer& layer, uint32_t* window, const uint32_t* page,
                                   const PageTiles& tiles, float angle, float zoom) {
    if (sized_is_exact(layer)) return rotate_add_window_lit_portable(window, page, tiles, angle, zoom);
    if (!draws(angle, zoom)) return;
    for (int32_t y = 0; y < layer.height; ++y) {
        const RowSteps r = row_steps(layer, y, angle, zoom);
        uint32_t* out = window + size_t(y) * layer.width;
        for (int32_t x = 0; x < layer.width; ++x) {
            const int64_t u = r.u + int64_t(x) * r.du, v = r.v + int64_t(x) * r.dv;
            if (u < 0 || v < 0 || u >= PAGE_END || v >= PAGE_END) continue;
            const int32_t sx = int32_t(u >> 32), sy = int32_t(v >> 32);
            if (!tiles.lit[(sy / PAGE_TILE_SIDE) * PAGE_TILES_PER_ROW + sx / PAGE_TILE_SIDE])
                continue;
            out[x] = fx2d::add_pixel(out[x], page[sy * PAGE_SIDE + sx]);
        }
    }
}

namespace {

// Floor and ceiling of n / d for d > 0.
int64_t floor_div(int64_t n, int64_t d) { return n >= 0 ? n / d : -((-n + d - 1) / d); }
int64_t ceil_div(int64_t n, int64_t d) { return -floor_div(-n, d); }

// Narrows [first, end) to the x with 0 <= a + b x < PAGE_END.
void clip_to_page(int64_t a, int64_t b, int32_t& first, int32_t& end) {
    int64_t from, to;   // to included
    if (b > 0) {
        from = ceil_div(-a, b);
        to = floor_div(PAGE_END - 1 - a, b);
    } else if (b < 0) {
        from = ceil_div(a - (PAGE_END - 1), -b);
        to = floor_div(a, -b);
    } else if (a >= 0 && a < PAGE_END) {
        return;
    } else {
        end = first;
        return;
    }
    if (from > first) first = int32_t(from < end ? from : end);
    if (to + 1 < end) end = int32_t(to + 1 > first ? to + 1 : first);
}

inline uint32_t tile_of(int64_t u, int64_t v) {
    return uint32_t(((v >> 35) << 6) + (u >> 35));
}
inline uint32_t pixel_of(int64_t u, int64_t v) { return uint32_t(((v >> 32) << 9) + (u >> 32)); }

// Row y's pixels that land on the page, four at a time where the build has
// SSE2: a step of four whose page pixels all lie in dark tiles is passed by
// (adding 0 changes nothing, and at large zooms every read would fetch a cache
// line of its own).
void rotate_row(const SizedLayer& layer, uint32_t* out, const uint32_t* page, const uint8_t* lit,
                const RowSteps& r) {
    int32_t first = 0, end = layer.width;
    clip_to_page(r.u, r.du, first, end);
    clip_to_page(r.v, r.dv, first, end);
    int64_t u = r.u + int64_t(first) * r.du, v = r.v + int64_t(first) * r.dv;
    int32_t x = first;
#if defined(__SSE2__)
    for (; x + 4 <= end; x += 4) {
        const int64_t u1 = u + r.du, u2 = u1 + r.du, u3 = u2 + r.du;
        const int64_t v1 = v + r.dv, v2 = v1 + r.dv, v3 = v2 + r.dv;
        const bool any = lit[tile_of(u, v)] | lit[tile_of(u1, v1)] | lit[tile_of(u2, v2)] |
                         lit[tile_of(u3, v3)];
        if (any) {
            const __m128i added =
                _mm_set_epi32(int32_t(page[pixel_of(u3, v3)]), int32_t(page[pixel_of(u2, v2)]),
                              int32_t(page[pixel_of(u1, v1)]), int32_t(page[pixel_of(u, v)]));
            fx2d::store4(out + x, _mm_adds_epu8(fx2d::load4(out + x), added));
        }
        u = u3 + r.du;
        v = v3 + r.dv;
    }
#endif
    for (; x < end; ++x, u += r.du, v += r.dv)
        if (lit[tile_of(u, v)]) out[x] = fx2d::add_pixel(out[x], page[pixel_of(u, v)]);
}

}  // namespace

void rotate_add_window_sized(SizedLayer& layer, uint32_t* window, const uint32_t* page,
                             const PageTiles& tiles, float angle, float zoom) {
    if (sized_is_exact(layer)) return rotate_add_window_lit(window, page, tiles, angle, zoom);
    if (!draws(angle, zoom)) return;
    auto body = [&](int, int32_t first, int32_t end) {
        for (int32_t y = first; y < end; ++y)
            rotate_row(layer, window + size_t(y) * layer.width, page, tiles.lit,
                       row_steps(layer, y, angle, zoom));
    };
    run_sized_bands(layer, layer.height, body);
}
