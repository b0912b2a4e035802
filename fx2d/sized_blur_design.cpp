// The design of one axis of the sized blur: a few running-sum boxes and a
// 3-tap kernel whose mean and variance add up to the ones asked for. Boxes
// give the bulk of the spread at any width for the cost of an add and a
// subtract; the 3-tap takes the fraction that whole box widths cannot (less
// than a square pixel, which some pair of widths always leaves). Two boxes
// (a trapezoid, softened by the 3-tap) bring the trails of bench_fx2d_look
// as close to the walk's as three did (mean difference 1.15/255 against 1.28
// at 1440x1080), at two thirds of the time. Run once, in sized_layer_open.
#include <cmath>
#include <cstdlib>

#include "fx2d/sized_bands.h"

namespace {

constexpr int32_t MAX_BOX_WIDTH = 128;   // 255 * 2 * 128 still fits 16 bits

double box_variance(int32_t n) { return (double(n) * n - 1.0) / 12.0; }

// The bits kept below the 8-bit point while a line is filtered: as many as
// let the widest box sum 8-bit values of that precision in 16 bits, at most 4.
int32_t fraction_bits_for(int32_t widest) {
    int32_t f = 4;
    while (f > 1 && (255 << f) * widest > 65535) --f;
    return f;
}

struct Candidate {
    int32_t count = 0;
    int32_t widths[SIZED_BLUR_BOXES] = {};
    double score = 1e300;
};

// Tries box widths n[0] >= n[1] >= ... (count of them): the 3-tap must make up
// a remaining mean r (|r| <= 1/2) and variance v3 with weights >= 0 on -1, 0,
// +1, which needs |r| (1 - |r|) <= v3 <= 1 - r^2. Balanced widths win (the
// kernel is closest to a Gaussian), then a remainder in the middle of its
// range.
void consider(const int32_t* n, int32_t count, double mean, double variance, Candidate& best) {
    double spread = 0.0, centred_mean = 0.0;
    for (int32_t b = 0; b < count; ++b) {
        spread += box_variance(n[b]);
        centred_mean += double(n[b] - 1) / 2.0 - double((n[b] - 1) / 2);
    }
    const double shift = std::floor(mean - centred_mean + 0.5);
    const double r = std::fabs(mean - centred_mean - shift);
    const double v3 = variance - spread;
    if (v3 < r * (1.0 - r) || v3 > 1.0 - r * r) return;
    const double balance = count > 0 ? double(n[0] - n[count - 1]) : 0.0;
    // More boxes first, then balance.
    const double score = double(SIZED_BLUR_BOXES - count) * 1e6 + balance * 4.0 + std::fabs(v3 - 0.5);
    if (score >= best.score) return;
    best.score = score;
    best.count = count;
    for (int32_t b = 0; b < SIZED_BLUR_BOXES; ++b) best.widths[b] = b < count ? n[b] : 0;
}

void search(int32_t* n, int32_t depth, int32_t count, int32_t widest, double spread_left,
            double mean, double variance, Candidate& best) {
    if (depth == count) return consider(n, count, mean, variance, best);
    for (int32_t w = 2; w <= widest && box_variance(w) <= spread_left; ++w) {
        n[depth] = w;
        search(n, depth + 1, count, w, spread_left - box_variance(w), mean, variance, best);
    }
}

}  // namespace

bool design_blur_axis(SizedBlurAxis& axis, double mean, double variance, double final_loss) {
    Candidate best;
    int32_t n[SIZED_BLUR_BOXES] = {};
    for (int32_t count = SIZED_BLUR_BOXES; count >= 0; --count)
        search(n, 0, count, MAX_BOX_WIDTH, variance, mean, variance, best);
    if (best.score >= 1e300) return false;

    axis = SizedBlurAxis{};
    axis.box_count = best.count;
    const int32_t widest = best.count > 0 ? best.widths[0] : 1;
    axis.fraction_bits = fraction_bits_for(widest);
    const int32_t one = 1 << axis.fraction_bits;
    double centred_mean = 0.0, spread = 0.0, floor_loss = 0.0;
    int32_t reach = 1;
    for (int32_t b = 0; b < best.count; ++b) {
        SizedBlurBox& box = axis.boxes[b];
        box.width = best.widths[b];
        box.first = -((box.width - 1) / 2);
        centred_mean += double(box.first) + double(box.width - 1) / 2.0;
        spread += box_variance(box.width);
        box.shift = 0;
        while ((1 << (box.shift + 1)) < box.width) ++box.shift;
        const uint64_t scale = uint64_t(1) << (16 + box.shift);
        box.reciprocal = uint32_t((scale + uint64_t(box.width) - 1) / uint64_t(box.width));
        floor_loss += double(box.width - 1) / (2.0 * box.width);
    }
    // The whole shift goes to the first box.
    const double shift = std::floor(mean - centred_mean + 0.5);
    if (best.count > 0) axis.boxes[0].first += int32_t(shift);
    const double r = mean - centred_mean - (best.count > 0 ? shift : 0.0);
    const double v3 = variance - spread;
    int32_t a = int32_t(std::lrint(one * (v3 + r * r - r) / 2.0));
    int32_t c = int32_t(std::lrint(one * (v3 + r * r + r) / 2.0));
    if (a < 0) a = 0;
    if (c < 0) c = 0;
    while (a + c > one) (a > c ? a : c) -= 1;
    axis.taps[0] = a;
    axis.taps[1] = one - a - c;
    axis.taps[2] = c;
    for (int32_t b = 0; b < best.count; ++b) {
        const SizedBlurBox& box = axis.boxes[b];
        reach += std::abs(box.first) > std::abs(box.first + box.width - 1)
                     ? std::abs(box.first)
                     : std::abs(box.first + box.width - 1);
    }
    axis.reach = reach;
    // Each floor of a box mean loses about (n - 1) / 2n of a unit of the kept
    // precision on average, the last shift (one - 1) / 2 minus the bias; the
    // bias makes the total the loss asked for. It stays within -one .. one - 1,
    // so that a flat run comes out as it went in (bias >= 0) or 1 lower (< 0).
    const double bias = floor_loss + double(one - 1) / 2.0 - final_loss * one;
    axis.bias = int32_t(std::lrint(bias));
    if (axis.bias < -one) axis.bias = -one;
    if (axis.bias > one - 1) axis.bias = one - 1;
    axis.top_bias = int32_t(std::lrint(floor_loss + double(one - 1) / 2.0));
    if (axis.top_bias > one - 1) axis.top_bias = one - 1;
    // What was built, from its parts.
    const double tap_mean = double(c - a) / one;
    const double tap_variance = double(a + c) / one - tap_mean * tap_mean;
    axis.mean = tap_mean;
    axis.variance = tap_variance;
    for (int32_t b = 0; b < best.count; ++b) {
        axis.mean += double(axis.boxes[b].first) + double(axis.boxes[b].width - 1) / 2.0;
        axis.variance += box_variance(axis.boxes[b].width);
    }
    return true;
}
