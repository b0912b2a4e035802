// The rotating zoom of a 512x512 page about its centre, added onto another.
// Source coordinates are stepped in 16.16 fixed point: the start and both
// steps are rounded once (ties to even) and then accumulated with wrapping
// 32-bit adds, so no pixel needs a multiplication.
#include <cmath>

#include "common/types.h"
#include "fx2d/channels.h"
#include "fx2d/fx2d.h"

namespace {

int32_t fixed_16_16(double value) { return int32_t(std::nearbyint(value)); }

}  // namespace

void rotate_add(uint32_t* destination, const uint32_t* source, float angle, float zoom) {
    // Written so that a NaN zoom fails both tests.
    if (!(zoom < 5.0f) || !(zoom > 0.0f)) return;
    // The sine is a float, the cosine a double; the step along the sine is
    // formed in float arithmetic, the others in double.
    const float s = float(std::sin(double(angle)));
    const double c = std::cos(double(angle));
    const double centre = PAGE_SIZE / 2;
    const double one = 65536.0;
    const uint32_t u0 = uint32_t(fixed_16_16((centre - double(zoom) * (c - s) * centre) * one));
    const uint32_t v0 = uint32_t(fixed_16_16((centre - double(zoom) * (c + s) * centre) * one));
    const uint32_t dc = uint32_t(fixed_16_16(double(zoom) * c * one));
    const uint32_t ds = uint32_t(fixed_16_16(double(zoom * s * 65536.0f)));

    uint32_t row_u = u0, row_v = v0;
    for (int32_t y = 0; y < PAGE_SIZE; ++y, row_u -= ds, row_v += dc) {
        uint32_t u = row_u, v = row_v;
        uint32_t* out = destination + y * PAGE_SIZE;
        for (int32_t x = 0; x < PAGE_SIZE; ++x, u += dc, v += ds) {
            // Arithmetic shifts of the signed coordinates; a negative one
            // becomes a huge unsigned value and fails the bounds test.
            const uint32_t sx = uint32_t(int32_t(u) >> 16);
            const uint32_t sy = uint32_t(int32_t(v) >> 16);
            if (sx < uint32_t(PAGE_SIZE) && sy < uint32_t(PAGE_SIZE))
                out[x] = fx2d::add_pixel(out[x], source[sy * PAGE_SIZE + sx]);
        }
    }
}
