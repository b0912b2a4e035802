// The integer hash behind every noise operation and its smoothed and scaled
// forms. Reals are doubles except where a sum is kept in single precision.
#include <cmath>

#include "texgen/internal.h"

double texture_hash(const GeneratorContext& gen, int32_t x, int32_t y) {
    uint32_t n = uint32_t(x) + 57u * uint32_t(y);
    n ^= n << (gen.noise_seed & 31u);
    // Subtracting 771171059 before masking equals adding 1376312589.
    uint32_t m = (n * (n * n * 15731u + 789221u) - 771171059u) & 0x7FFFFFFFu;
    double h = 1.0 - double(m) * (1.0 / 1073741824.0);
    return std::fabs(h);
}

double smooth_hash(const GeneratorContext& gen, int32_t x, int32_t y) {
    // Neighbour coordinates are not wrapped: the hash takes any integer, and
    // 32-bit wrapping keeps far corners well defined.
    const int32_t s = int32_t(gen.corners.step);
    auto at = [&](int32_t dx, int32_t dy) {
        return float(texture_hash(gen, int32_t(uint32_t(x) + uint32_t(dx)),
                                  int32_t(uint32_t(y) + uint32_t(dy))));
    };
    // Both sums are single-precision, added in this order.
    float sides = at(0, s);
    sides += at(0, -s);
    sides += at(s, 0);
    sides += at(-s, 0);
    sides *= 0.125f;
    float corners = at(s, s);
    corners += at(-s, s);
    corners += at(s, -s);
    corners += at(-s, -s);
    corners *= 0.0625f;
    return texture_hash(gen, x, y) * 0.25 + (double(corners) + double(sides));
}

namespace {

int32_t scale_clamped(double value, float amp) {
    double scaled = value * double(amp);
    return int32_t(std::nearbyint(scaled < double(amp) ? scaled : double(amp)));
}

}  // namespace

int32_t scaled_hash(const GeneratorContext& gen, int32_t x, int32_t y, float amp) {
    return scale_clamped(texture_hash(gen, x, y), amp);
}

int32_t scaled_smooth_hash(const GeneratorContext& gen, int32_t x, int32_t y, float amp) {
    return scale_clamped(smooth_hash(gen, x, y), amp);
}
