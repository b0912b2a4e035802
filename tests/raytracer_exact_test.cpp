// The tracer's shortcuts for library calls must return what the calls return,
// bit for bit: the specular power s^16 from squares, rounding without
// nearbyint, and the identity rotation skipped for shadow-ray origins.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "raytracer/internal.h"
#include "raytracer/rotation_groups.h"

namespace {

uint32_t bits_of(float x) {
    uint32_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

float float_of(uint32_t b) {
    float x;
    std::memcpy(&x, &b, sizeof x);
    return x;
}

uint32_t round_by_library(float x) {
    if (!(std::fabs(x) < 9.0e18f)) return 0;
    return uint32_t(uint64_t(int64_t(std::nearbyint(x))));
}

TEST(ExactShortcuts, PowerSixteenMatchesTheLibraryUpToOne) {
    // Every specular term is a dot product of two unit vectors: 0 .. just
    // above 1. Ten million floats of that range, spread over every binade.
    const uint32_t top = bits_of(1.001f);
    uint32_t mismatches = 0;
    for (uint32_t b = 0; b <= top; b += 101) {
        const float s = float_of(b);
        if (bits_of(power_16(s)) != bits_of(pow_f(s, 16.0f))) ++mismatches;
    }
    EXPECT_EQ(mismatches, 0u);
}

TEST(ExactShortcuts, PowerSixteenAtTheEnds) {
    const float cases[] = {0.0f, 1.0f, 0.5f, 0.15f, 0.8882f, 1.0000001f, 0.004f, 1e-30f};
    for (float s : cases) EXPECT_EQ(bits_of(power_16(s)), bits_of(pow_f(s, 16.0f))) << s;
}

TEST(ExactShortcuts, RoundingMatchesNearbyintAcrossTheRanges) {
    // Dense below 2^22 (the shortcut), then every range the library handles.
    uint32_t mismatches = 0;
    for (uint32_t b = 0; b < 0xFFFFFFFFu - 1008; b += 1009) {
        const float x = float_of(b);
        if (round_to_u32(x) != round_by_library(x)) ++mismatches;
    }
    EXPECT_EQ(mismatches, 0u);
    const float cases[] = {0.5f, 1.5f, 2.5f, -0.5f, -1.5f, 4194303.5f, 4194304.5f, -4194303.5f,
                           8388607.5f, 2147483648.0f, -2147483904.0f, 1e18f, NAN, INFINITY};
    for (float x : cases) EXPECT_EQ(round_to_u32(x), round_by_library(x)) << x;
}

TEST(ExactShortcuts, IdentityRotationKeepsEveryComponentOrAZero) {
    // With sines 0 and cosines 1 the rotation returns its argument up to the
    // sign of zero components.
    SceneObject o{};
    set_rotation(o, 0.0f, 0.0f, 0.0f);
    const Vector3 cases[] = {{1.5f, -2.25f, 3.0f}, {0.0f, -0.0f, 7.0f}, {-1e-30f, 1e30f, -0.0f},
                             {0.0f, 0.0f, 0.0f}, {-3.0f, 0.0f, -0.0f}};
    for (const Vector3& v : cases) {
        const Vector3 r = to_object_space(o, v);
        EXPECT_TRUE(r.x == v.x && r.y == v.y && r.z == v.z) << v.x << " " << v.y << " " << v.z;
    }
}

}  // namespace
