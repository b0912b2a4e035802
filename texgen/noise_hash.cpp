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
    const uint32_t s = gen.corners.step;
    auto at = [&](uint32_t dx, uint32_t dy) {
        return texture_hash(gen, int32_t(uint32_t(x) + dx), int32_t(uint32_t(y) + dy));
    };
    const double sides[4] = {at(0, s), at(0, 0u - s), at(s, 0), at(0u - s, 0)};
    const double corners[4] = {at(s, s), at(0u - s, s), at(s, 0u - s), at(0u - s, 0u - s)};
    return combine_smooth(texture_hash(gen, x, y), sides, corners);
}

int32_t scale_hash_value(double value, float amp) {
    const double scaled = value * double(amp);
    return round_even(scaled < double(amp) ? scaled : double(amp));
}

int32_t scaled_hash(const GeneratorContext& gen, int32_t x, int32_t y, float amp) {
    return scale_hash_value(texture_hash(gen, x, y), amp);
}

int32_t scaled_smooth_hash(const GeneratorContext& gen, int32_t x, int32_t y, float amp) {
    return scale_hash_value(smooth_hash(gen, x, y), amp);
}
