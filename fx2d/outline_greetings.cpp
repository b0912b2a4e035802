// The greeting pages drawn from outlines straight into the window: what the
// page rotation of a greeting page adds, with the letters filled at the
// frame's zoom instead of sampled from a 512x512 page.
//
// Where a glyph lands is where the bitmap chain puts its cell: draw_text puts
// the cell of glyph i of a name at (NAME_X + NAME_ADVANCE i, NAME_Y) of a
// scratch page, build_greeting_pages turns the scratch onto the page with the
// 16.16 steps of the name's angle at zoom 1, and the timeline turns the page
// into the window at the frame's angle and zoom. Each turn has the target
// pixel read the source pixel under A p + B, p the target pixel's position
// (its centre less half a pixel); taken from pixel centre to pixel centre, a
// linear map (Turn below). The glyph outlines are placed by the inverse of
// the two turns composed and the window's spread by k, so at zoom 1 and
// 320x240 they land on the page's pixels, and at any size and zoom where the
// page's pixels would be.
#include <cmath>
#include <cstdint>

#include "common/types.h"
#include "common/worker_pool.h"
#include "fx2d/channels.h"
#include "fx2d/fx2d.h"
#include "fx2d/outline_draw.h"
#include "fx2d/outline_raster.h"
#include "fx2d/outlines.h"
#include "fx2d/page_window.h"
#include "fx2d/sized_layer.h"

namespace {

// As build_greeting_pages lays out a page (fx2d/greetings.cpp): names at 0 and
// the single-precision values just below pi/2, pi and 3pi/2, starting 22
// pixels right of the centre on the 32-pixel band straddling the centre row,
// glyphs 16 pixels apart.
constexpr int NAMES_PER_PAGE = 4;
constexpr float NAME_ANGLES[NAMES_PER_PAGE] = {0.0f, 1.570796f, 3.141592f, 4.712388f};
constexpr int32_t PAGE_CENTRE = 256;
constexpr int32_t NAME_X = PAGE_CENTRE + 22;
constexpr int32_t NAME_Y = PAGE_CENTRE - 16;
constexpr int32_t NAME_ADVANCE = 16;
constexpr int32_t NAME_CHARACTERS = 250;   // draw_text looks at no more

// The page rotation's source map in 16.16, as rotate_add forms it (the sine
// a float, the cosine a double, the sine's step in float arithmetic), taken
// from pixel centre to pixel centre: the target pixel centred on P reads the
// source pixel whose centre is floor(A (P - 1/2) + B) + 1/2. Over a turned
// target the fractions of A (P - 1/2) + B spread evenly and that centre is A
// (P - 1/2) + B on the average; where A only moves whole pixels (the quarter
// turns at zoom 1 that build the pages, and no turn at zoom 1) every
// fraction is B's, and it is A (P - 1/2) + floor(B) + 1/2 exactly.
struct Turn {
    double a, b, c, d;   // A = [[a, b], [c, d]]
    double e, f;         // B plus that centring
};

double whole_pixel_centring(double u0, double step_a, double step_b) {
    const double one = 65536.0;
    if (std::fmod(step_a, one) != 0.0 || std::fmod(step_b, one) != 0.0) return u0 / one;
    return std::floor(u0 / one) + 0.5;
}

bool draws(float angle, float zoom) {
    return zoom < 5.0f && zoom > 0.0f && std::isfinite(angle);
}

bool page_turn(float angle, float zoom, Turn& turn) {
    if (!draws(angle, zoom)) return false;
    const float s = float(std::sin(double(angle)));
    const double c = std::cos(double(angle));
    const double centre = PAGE_CENTRE;
    const double one = 65536.0;
    const double u0 = std::nearbyint((centre - double(zoom) * (c - s) * centre) * one);
    const double v0 = std::nearbyint((centre - double(zoom) * (c + s) * centre) * one);
    const double dc = std::nearbyint(double(zoom) * c * one);
    const double ds = std::nearbyint(double(zoom * s * 65536.0f));
    turn = {dc / one, -ds / one, ds / one, dc / one, whole_pixel_centring(u0, dc, ds),
            whole_pixel_centring(v0, dc, ds)};
    return true;
}

// Above 320x240 the window is sampled from the page without 16.16 steps, at
// (256, 256) + zoom R(angle) (p - (256, 256)) in doubles, p the window pixel's
// place on the page less half a pixel (fx2d/sized_layer.h); its fractions
// spread, and the source pixel's centre is that point on the average.
Turn exact_turn(float angle, float zoom) {
    const double s = double(float(std::sin(double(angle))));
    const double c = std::cos(double(angle));
    const double z = double(zoom), centre = PAGE_CENTRE;
    return {z * c, -(z * s), z * s, z * c, centre - z * (c * centre - s * centre),
            centre - z * (s * centre + c * centre)};
}

// Window pixel position of a point of the name's scratch page: the inverse
// of page <- window (`view`) and scratch <- page (`name`), then the page's
// window spread k times.
struct Inverse {
    double a, b, c, d;   // target = k (M^-1 (S - t) + 1/2 - window corner)
    double tx, ty;
    double k;
};

bool inverse_of(const Turn& name, const Turn& view, double k, Inverse& out) {
    // S = N (V (P - 1/2) + e_V - 1/2) + e_N = M (P - 1/2) + t with M = N V.
    const double m00 = name.a * view.a + name.b * view.c;
    const double m01 = name.a * view.b + name.b * view.d;
    const double m10 = name.c * view.a + name.d * view.c;
    const double m11 = name.c * view.b + name.d * view.d;
    const double t0 = name.a * (view.e - 0.5) + name.b * (view.f - 0.5) + name.e;
    const double t1 = name.c * (view.e - 0.5) + name.d * (view.f - 0.5) + name.f;
    const double det = m00 * m11 - m01 * m10;
    if (!(det != 0.0)) return false;   // a zoom below 16.16's reach: one pixel
    out = {m11 / det, -m01 / det, -m10 / det, m00 / det, t0, t1, k};
    return true;
}

// Glyph point (X, Y) through the cell placement and the inverse, the cell's
// top-left corner at (cell_x, cell_y) of the scratch page.
OutlineTransform glyph_transform(const Inverse& inv, const OutlinePlacement& cell, double cell_x,
                                 double cell_y) {
    // Scratch position: (cell_x + sx X + tx, cell_y + sy Y + ty).
    const double ox = cell_x + double(cell.tx) - inv.tx;
    const double oy = cell_y + double(cell.ty) - inv.ty;
    const double k = inv.k;
    return {k * (inv.a * double(cell.sx)), k * (inv.b * double(cell.sy)),
            k * (inv.a * ox + inv.b * oy + 0.5 - double(PAGE_WINDOW_LEFT)),
            k * (inv.c * double(cell.sx)), k * (inv.d * double(cell.sy)),
            k * (inv.c * ox + inv.d * oy + 0.5 - double(PAGE_WINDOW_TOP))};
}

// The softened font: blur_font makes each sheet pixel the average of its four
// neighbours, walking the sheet in place, so the neighbours above and left
// are already softened: ink spreads further right and down than up and left.
// Averaged over the two pixels of a pair its spread is about 1.17 sheet pixel
// (standard deviation) across and 0.9 down, and its ink moves 0.36 right.
// The page keeps that softness at every zoom (a glyph magnified five times
// has edges five pixels soft at 320x240): here each glyph is filled up to 32
// times, moved by points of that spread and drift in scratch pixels, and the
// coverage is their average, so the letters are smooth at any zoom, lie where
// the page's do and are as soft as the page's, never its squares. The N
// points are N evenly spaced values across, each paired with the one 7 i mod
// N down: every edge, whatever its slope, steps through some N levels of grey
// rather than the few of a grid of copies. (Sharp edges cannot stand in for
// the page's: at a fivefold magnification even the page's own pixels
// thresholded at half differ from it by some 9 of 255 on average, twice what
// the same show allows.)
// Fewer copies where a sheet pixel spans few window pixels: the copies' edges
// then lie at most SOFTENING_STEP window pixels apart, from 4 copies to 32.
constexpr int32_t SOFTENING_MIN_SHIFT = 2, SOFTENING_MAX_SHIFT = 5;
constexpr int SOFTENING_COPIES = 1 << SOFTENING_MAX_SHIFT;
constexpr double SOFTENING_STEP = 2.0;
constexpr int SOFTENING_PAIRING = 7;   // odd: a permutation of the copies
constexpr double SOFTENING_DRIFT_X = 0.36, SOFTENING_SPREAD_X = 1.17;
constexpr double SOFTENING_DRIFT_Y = 0.0, SOFTENING_SPREAD_Y = 0.9;

// Copy i of N evenly spaced values of unit variance: i + 1/2 - N / 2 has
// variance (N^2 - 1) / 12 over the N copies.
double softening_point(int i, int copies) {
    const double n = copies;
    return (double(i) + 0.5 - n / 2.0) * std::sqrt(12.0 / (n * n - 1.0));
}

struct WindowTarget {
    uint32_t* window;
    int32_t pitch;
};

void add_row(void* target, int32_t row, int32_t first, int32_t end, const uint8_t* coverage) {
    const WindowTarget& t = *static_cast<const WindowTarget*>(target);
    uint32_t* out = t.window + size_t(row) * size_t(t.pitch);
    for (int32_t c = first; c < end; ++c)
        if (coverage[c]) out[c] = fx2d::add_pixel(out[c], uint32_t(coverage[c]) * 0x010101u);
}

// The window's rows are `pitch` pixels apart.
void add_page(const OutlineArt& art, uint32_t* window, int32_t pitch, int32_t width,
              int32_t height, WorkerPool* pool, int page, float angle, float zoom) {
    if (!art.loaded || !outline_size_supported(width, height) || page < 0 ||
        page >= GREETING_PAGE_COUNT || !draws(angle, zoom))
        return;
    // 320x240 is the show's own window, turned with rotate_add's 16.16 steps.
    Turn view = exact_turn(angle, zoom);
    if (width == 320) page_turn(angle, zoom, view);
    const double k = double(width) / 320.0;
    // The copies span 2 sqrt 3 spreads across, k / zoom window pixels a
    // sheet pixel.
    const double span = 2.0 * std::sqrt(3.0) * SOFTENING_SPREAD_X * k / double(zoom);
    int32_t shift = SOFTENING_MIN_SHIFT;
    while (shift < SOFTENING_MAX_SHIFT && span / double(1 << shift) > SOFTENING_STEP) ++shift;
    const int copies = 1 << shift;
    double moves[SOFTENING_COPIES][2];
    for (int c = 0; c < copies; ++c) {
        const int down = SOFTENING_PAIRING * c % copies;
        moves[c][0] = SOFTENING_DRIFT_X + SOFTENING_SPREAD_X * softening_point(c, copies);
        moves[c][1] = SOFTENING_DRIFT_Y + SOFTENING_SPREAD_Y * softening_point(down, copies);
    }
    WindowTarget target = {window, pitch};
    // One path for the page: glyphs that overlap their neighbours are covered
    // once where they meet, as the sheet's later glyph covers the earlier.
    RasterPath path;
    begin_art_path(path, art, width, height);
    path.copies_shift = shift;
    for (int n = 0; n < NAMES_PER_PAGE; ++n) {
        Turn name;
        Inverse inv;
        page_turn(NAME_ANGLES[n], 1.0f, name);
        if (!inverse_of(name, view, k, inv)) return;
        const char* text = GREETING_NAMES[page * NAMES_PER_PAGE + n];
        for (int32_t i = 0; i < NAME_CHARACTERS && text[i] != '@'; ++i) {
            const uint8_t code = uint8_t(text[i]);
            if (code >= OUTLINE_SHEET_CODES || !art.sheet_has[code]) continue;
            const OutlinePlacement& cell = art.sheet[code];
            const double cell_x = double(NAME_X + NAME_ADVANCE * i);
            for (int c = 0; c < copies; ++c) {
                const OutlineTransform to_window =
                    glyph_transform(inv, cell, cell_x + moves[c][0], double(NAME_Y) + moves[c][1]);
                if (outline_meets(art, cell.outline, to_window, width, height))
                    trace_outline(path, art, cell.outline, to_window);
            }
        }
    }
    fill_art_path(path, art, pool, add_row, &target);
}

}  // namespace

void add_greeting_page_window(const OutlineArt& art, uint32_t* window, int32_t width,
                              int32_t height, WorkerPool* pool, int page, float angle,
                              float zoom) {
    add_page(art, window, width, width, height, pool, page, angle, zoom);
}

void add_greeting_page_sized(const OutlineArt& art, SizedLayer& layer, uint32_t* window, int page,
                             float angle, float zoom) {
    // At 320x240 the layer's window is the 512x512 scratch page.
    if (layer.width == FRAME_WIDTH)
        add_page(art, window + PAGE_WINDOW_TOP * PAGE_SIDE + PAGE_WINDOW_LEFT, PAGE_SIDE,
                 FRAME_WIDTH, FRAME_HEIGHT, layer.pool, page, angle, zoom);
    else
        add_page(art, window, layer.width, layer.width, layer.height, layer.pool, page, angle,
                 zoom);
}
