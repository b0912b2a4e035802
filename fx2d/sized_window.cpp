// The greetings window at k: the page turned and zoomed as rotate_add turns
// it, sampled at the centres of the window's pixels. Page positions are
// carried in 64-bit fixed point with 32 fraction bits, each row's start
// worked out afresh in double precision and the columns stepped from it, so
// that every form of the loop meets the same page pixels.
#include <cmath>

#include "common/types.h"
#include "fx2d/channels.h"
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

void rotate_add_window_sized(SizedLayer& layer, uint32_t* window, const uint32_t* page,
                             const PageTiles& tiles, float angle, float zoom) {
    if (sized_is_exact(layer)) return rotate_add_window_lit(window, page, tiles, angle, zoom);
    rotate_add_window_sized_plain(layer, window, page, tiles, angle, zoom);
}
