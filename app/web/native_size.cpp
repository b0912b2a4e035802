#include "app/web/native_size.h"

#include <cmath>

namespace {

constexpr int32_t STEP = 160;   // widths come in steps of 160 (k in steps of 0.5)
constexpr int32_t SMALLEST = 320;
constexpr int32_t LARGEST = 3840;

double pixels(int32_t width) { return double(width) * double(width / 4 * 3); }

// The next width to time: where the budget would be reached by a cost that
// grows linearly with the pixels, through the last two probes (with one
// probe, all of its cost taken as per pixel), kept strictly between what is
// known to pass and to fail. 0 when no width is left between them.
int32_t predicted_probe(const NativeSizeSearch& s) {
    double per_pixel = s.last_ms / pixels(s.last_width), fixed = 0;
    if (s.earlier_width != 0) {
        const double slope = (s.last_ms - s.earlier_ms) / (pixels(s.last_width) - pixels(s.earlier_width));
        if (slope > 0) {
            per_pixel = slope;
            fixed = s.last_ms - slope * pixels(s.last_width);
        }
    }
    const double reach_pixels = per_pixel > 0 ? (s.budget_ms - fixed) / per_pixel : 1e12;
    const double reach = reach_pixels > 0 ? std::sqrt(reach_pixels * 4.0 / 3.0) : 0.0;
    int32_t w = reach >= double(LARGEST) ? LARGEST : int32_t(reach) / STEP * STEP;
    if (w >= s.too_slow) w = s.too_slow - STEP;
    if (w <= s.sustained) w = s.sustained + STEP;
    return w > s.sustained && w < s.too_slow ? w : 0;
}

}  // namespace

int32_t largest_fitting_width(int32_t width, int32_t height) {
    int32_t w = LARGEST;
    while (w > SMALLEST && (w > width || w / 4 * 3 > height)) w -= STEP;
    return w;
}

NativeSizeSearch native_search_begin(int32_t width, int32_t height, double budget_ms) {
    NativeSizeSearch s = {};
    s.limit_width = largest_fitting_width(width, height);
    s.budget_ms = budget_ms;
    s.sustained = SMALLEST;
    s.too_slow = s.limit_width + STEP;
    s.probe = s.limit_width > SMALLEST
                  ? (s.limit_width < NATIVE_FIRST_PROBE_WIDTH ? s.limit_width : NATIVE_FIRST_PROBE_WIDTH)
                  : 0;
    return s;
}

void native_search_timed(NativeSizeSearch& s, double worst_ms) {
    if (s.probe == 0) return;
    const int32_t width = s.probe;
    if (worst_ms <= s.budget_ms) {
        if (width > s.sustained) s.sustained = width;
    } else if (width < s.too_slow) {
        s.too_slow = width;
    }
    s.earlier_width = s.last_width;
    s.earlier_ms = s.last_ms;
    s.last_width = width;
    s.last_ms = worst_ms;
    ++s.probes;
    s.probe = s.probes < NATIVE_MAX_PROBES ? predicted_probe(s) : 0;
}
