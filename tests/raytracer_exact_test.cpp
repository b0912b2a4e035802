// The tracer's shortcuts must return what the plain computations return, bit
// for bit: the specular power s^16 from squares, rounding without nearbyint,
// the identity rotation skipped for shadow-ray origins, and the box table's
// lanes against the one-box tests.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "raytracer/box_table.h"
#include "raytracer/internal.h"
#include "raytracer/rotation_groups.h"
#include "tests/raytracer_test_support.h"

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

// The same float, where any not-a-number equals any other: the sign and payload
// of a NaN that arithmetic produces are left open (IEEE 754 does not fix them,
// WebAssembly makes them non-deterministic), and which operand's NaN a sum or
// product passes on depends on the operand order, which the compiler picks.
bool same_value(float a, float b) { return bits_of(a) == bits_of(b) || (a != a && b != b); }

// v with the sign bit of every not-a-number component flipped.
Vector3 nan_signs_flipped(Vector3 v) {
    float* c[3] = {&v.x, &v.y, &v.z};
    for (float* x : c)
        if (*x != *x) *x = float_of(bits_of(*x) ^ 0x80000000u);
    return v;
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

TEST(ExactShortcuts, GroupDirectionsAreTheRotationsBitForBit) {
    // The identity group keeps a direction without turning it only when that
    // gives the turned bits: zeros, infinities and not-a-numbers are turned.
    // A NaN comes out as a NaN; its sign is the compiler's choice (NaNShadowTest
    // shows that no result depends on it).
    SceneObject plain{}, turned{};
    set_rotation(plain, 0.0f, 0.0f, 0.0f);
    set_rotation(turned, 0.3f, -1.2f, 2.0f);
    RotationGroups groups{};
    groups.count = 2;
    std::memcpy(groups.sin_angles[0], plain.sin_angles, sizeof plain.sin_angles);
    std::memcpy(groups.cos_angles[0], plain.cos_angles, sizeof plain.cos_angles);
    std::memcpy(groups.sin_angles[1], turned.sin_angles, sizeof turned.sin_angles);
    std::memcpy(groups.cos_angles[1], turned.cos_angles, sizeof turned.cos_angles);
    groups.identity[0] = 1;
    groups.has_box[0] = groups.has_box[1] = 1;
    const float values[] = {0.0f,     -0.0f,     1e-45f,    -0.6f, 0.8f, 3e38f,
                            INFINITY, -INFINITY, float_of(0x7FC00000u), float_of(0xFFC00000u)};
    for (float x : values)
        for (float y : values)
            for (float z : values) {
                const Vector3 d = {x, y, z};
                GroupDirections ray;
                carry_into_groups(groups, d, ray);
                for (int g = 0; g < 2; ++g) {
                    const Vector3 r = rotate_into_object(groups.sin_angles[g],
                                                         groups.cos_angles[g], d);
                    const Vector3 got = ray.direction[g];
                    EXPECT_TRUE(same_value(got.x, r.x) && same_value(got.y, r.y) &&
                                same_value(got.z, r.z))
                        << std::hex << bits_of(x) << " " << bits_of(y) << " " << bits_of(z)
                        << " group " << g << ": " << bits_of(got.x) << " " << bits_of(got.y)
                        << " " << bits_of(got.z) << " against " << bits_of(r.x) << " "
                        << bits_of(r.y) << " " << bits_of(r.z);
                }
            }
}

// No result of the tracer depends on the sign of a NaN. A float reaches a
// frame only through comparisons (false for every NaN), round_to_u32 (0 for
// every NaN, by a magnitude test) and arithmetic whose result is a NaN again;
// nothing reads the bits of a float that may be a NaN, except power_16, which
// sends every NaN to the library. The cases: NaN rays of either sign into every
// kind of object and through the shadow search, and the float-to-integer steps.
TEST(NaNSigns, RoundingAndPowerSeeNoSign) {
    const float plus = float_of(0x7FC00000u), minus = float_of(0xFFC00000u);
    EXPECT_EQ(round_to_u32(plus), round_to_u32(minus));
    EXPECT_EQ(low_8_bits(plus), low_8_bits(minus));
    EXPECT_EQ(modulo_255(plus), modulo_255(minus));
    EXPECT_TRUE(std::isnan(power_16(plus)) && std::isnan(power_16(minus)));
}

class NaNShadowTest : public ::testing::Test {
protected:
    // A floor under a box, a turned box, a sphere, a tube and a box with a
    // sphere carved out, all casting shadows on it.
    NaNShadowTest()
        : t({floor(), caster(box_setup({24, 4, 10}, {6, 6, 6})),
             caster(box_setup({-30, 0, 20}, {10, 3, 12})), caster(sphere_setup({0, 20, 0}, 8)),
             caster(tube()), caster(box_minus_sphere({10, 0, -30}, {6, 6, 6}, {10, 6, -30}, 5))},
            {{0, 64, -100}}, {3, 7, -120}) {
        t.object(0).extent_min = {-100, 0, -100};
        t.object(0).extent_max = {100, 0, 100};
        t.object(4).extent_min.z = -10;
        t.object(4).extent_max.z = 10;
        set_rotation(t.object(2), 0.3f, -1.2f, 2.0f);
        finalise_scene(t.scene);
        prepare_frame(t.scene);
    }
    static ObjectSetup floor() {
        ObjectSetup f{};
        f.type = OBJECT_PLANE;
        f.position = {0, -10, 0};
        f.receives_shadow = 1;
        return f;
    }
    static ObjectSetup tube() {
        ObjectSetup c = sphere_setup({-20, 10, -20}, 5);
        c.type = OBJECT_CYLINDER;
        return c;
    }
    static ObjectSetup caster(ObjectSetup s) {
        s.casts_shadow = s.receives_shadow = 1;
        return s;
    }
    // Every vector of these components (7^3).
    static std::vector<Vector3> vectors() {
        const float c[] = {float_of(0x7FC00000u), 0.0f, -0.0f, 0.6f, -0.8f, INFINITY, -INFINITY};
        std::vector<Vector3> out;
        for (float x : c)
            for (float y : c)
                for (float z : c) out.push_back({x, y, z});
        return out;
    }
    static bool has_nan(Vector3 v) { return v.x != v.x || v.y != v.y || v.z != v.z; }

    TestScene t;
};

TEST_F(NaNShadowTest, CameraRaysOfEitherSignGiveTheSameSample) {
    for (const Vector3& d : vectors()) {
        if (!has_nan(d)) continue;
        GridSample s[2];
        TracerContext context[2];
        for (int flip = 0; flip < 2; ++flip) {
            s[flip] = GridSample{};
            trace_sample(context[flip], t.scene, flip ? nan_signs_flipped(d) : d, s[flip]);
        }
        const auto fields = [](const GridSample& g) {
            return std::vector<int64_t>{g.object_code, g.tex_u,     g.tex_v,    g.colour,
                                        g.shadow_code, g.textured,  g.highlight, g.box_face,
                                        g.composite_part};
        };
        EXPECT_EQ(fields(s[0]), fields(s[1])) << d.x << " " << d.y << " " << d.z;
        EXPECT_EQ(context[0].last_occluder, context[1].last_occluder);
    }
}

TEST_F(NaNShadowTest, ShadowRaysOfEitherSignBlockAlike) {
    const Vector3 points[] = {{0, -10, 0},      {20, -10, 5},     {-30, -10, 20},
                              {NAN, -10, 0},    {0, NAN, NAN},    {INFINITY, -10, NAN}};
    HitRecord hit{};
    hit.object_type = OBJECT_PLANE;
    hit.object_index = 0;
    // Cold, and with the sphere remembered so that its probe runs first.
    const int32_t remembered[] = {NO_OCCLUDER, 3};
    int cases = 0;
    for (const Vector3& P : points)
        for (const Vector3& L : vectors()) {
            if (!has_nan(P) && !has_nan(L)) continue;
            for (int32_t occluder : remembered) {
                bool blocked[2];
                int32_t code[2], after[2];
                for (int flip = 0; flip < 2; ++flip) {
                    HitPoint point{};
                    point.point = flip ? nan_signs_flipped(P) : P;
                    point.to_light = flip ? nan_signs_flipped(L) : L;
                    TracerContext context{};
                    context.last_occluder = occluder;
                    GridSample sample{};
                    blocked[flip] = shadow_blocked(context, t.scene, *t.scene.lights[0], point,
                                                   hit, sample, 0);
                    code[flip] = sample.shadow_code;
                    after[flip] = context.last_occluder;
                }
                EXPECT_EQ(blocked[0], blocked[1]) << P.x << " " << L.x << " " << L.y << " " << L.z;
                EXPECT_EQ(code[0], code[1]);
                EXPECT_EQ(after[0], after[1]);
                ++cases;
            }
        }
    EXPECT_GT(cases, 0);
}

// Boxes in three rotation groups (the identity, one turned pair, one turned
// alone), eight in all so that runs end in padding, with a camera off-centre
// that lies exactly in two slab planes of the last box (whose camera rays with
// a zero component then meet 0 times an infinite reciprocal).
class BoxTableTest : public ::testing::Test {
protected:
    BoxTableTest()
        : t({box_setup({0, -10, 0}, {5, 25, 60}), box_setup({24, 4, 10}, {6, 6, 6}),
             sphere_setup({0, 40, 0}, 8), box_setup({-30, 0, 20}, {10, 3, 12}),
             box_setup({5, 5, 90}, {40, 5, 1}), box_setup({-8, 12, -30}, {2, 9, 4}),
             box_setup({60, -20, 0}, {0, 15, 15}), box_setup({10, 30, 40}, {7, 7, 3}),
             box_setup({-2, 2, 50}, {5, 5, 5})},
            {{0, 64, -100}}, {3, 7, -120}) {
        set_rotation(t.object(1), 0.3f, -1.2f, 2.0f);
        set_rotation(t.object(5), 0.3f, -1.2f, 2.0f);
        set_rotation(t.object(7), -0.7f, 0.0f, 0.25f);
        prepare_frame(t.scene);
    }

    // Unit directions, with exact zeros and components at and below 2^-23.
    std::vector<Vector3> directions() {
        std::mt19937 random(7);
        std::uniform_real_distribution<float> any(-1.0f, 1.0f);
        std::vector<Vector3> out = {{1, 0, 0}, {0, -1, 0}, {0, 0, 1}, {0, -0.0f, -1},
                                    {1e-8f, 0.6f, 0.8f}, {PARALLEL_EPSILON, 0.8f, -0.6f}};
        for (int i = 0; i < 4000; ++i) {
            Vector3 d = {any(random), any(random), any(random)};
            if (i % 7 == 0) d.x = 0.0f;
            if (i % 11 == 0) d.y = 1e-9f;
            out.push_back(vec_normalised(d));
        }
        return out;
    }

    TestScene t;
};

TEST_F(BoxTableTest, CameraLanesGiveTheOneBoxDistances) {
    const Scene& scene = t.scene;
    const RotationGroups& groups = scene.rotation_groups;
    EXPECT_EQ(groups.count, 3);
    for (const Vector3& d : directions()) {
        GroupDirections ray;
        carry_into_groups(groups, d, ray);
        float lanes[BOX_TABLE_SLOTS], portable[BOX_TABLE_SLOTS];
        const uint64_t acceptable = box_table_camera(scene.box_table, ray, lanes);
        const uint64_t acceptable_portable =
            box_table_camera_portable(scene.box_table, ray, portable);
        EXPECT_EQ(acceptable, acceptable_portable);
        for (int i = 0; i < scene.object_count; ++i) {
            const SceneObject& box = *scene.objects[i];
            if (box.type != OBJECT_BOX) {
                EXPECT_FALSE(acceptable >> i & 1u);
                continue;
            }
            int32_t axis = 0;
            const Vector3 D = to_object_space(box, d);
            const float expected = box_from_camera(box.camera_local, D, box, axis);
            const int slot = scene.box_table.slot_of_object[i];
            EXPECT_EQ(bits_of(lanes[slot]), bits_of(expected)) << "box " << i;
            EXPECT_EQ(bits_of(portable[slot]), bits_of(expected)) << "box " << i;
            // Exactly the distances the nearest search could accept.
            EXPECT_EQ(bool(acceptable >> i & 1u),
                      expected >= MIN_HIT_DISTANCE && expected < NO_HIT_DISTANCE)
                << "box " << i;
        }
    }
}

TEST_F(BoxTableTest, ShadowLanesBlockWhereTheOneBoxTestsDo) {
    const Scene& scene = t.scene;
    const RotationGroups& groups = scene.rotation_groups;
    std::mt19937 random(11);
    std::uniform_real_distribution<float> coordinate(-70.0f, 70.0f), reach(0.0f, 200.0f);
    const std::vector<Vector3> ds = directions();
    int blocked = 0;
    uint64_t boxes = 0;
    for (int i = 0; i < scene.object_count; ++i)
        if (scene.objects[i]->type == OBJECT_BOX) boxes |= uint64_t(1) << i;
    for (size_t n = 0; n < ds.size(); ++n) {
        Vector3 L = ds[n];
        Vector3 P = {coordinate(random), coordinate(random), coordinate(random)};
        float tl = n % 13 == 0 ? NAN : (n % 17 == 0 ? -5.0f : reach(random));
        if (n == 0) {
            // Through the origin, where padding lanes hold a point-sized box.
            P = {0, 0, -50};
            L = {0, 0, 1};
            tl = 100;
        }
        GroupDirections ray;
        carry_into_groups(groups, L, ray);
        const uint64_t lanes = box_table_shadow(scene.box_table, groups, ray, P, tl);
        const uint64_t portable = box_table_shadow_portable(scene.box_table, groups, ray, P, tl);
        EXPECT_EQ(lanes & ~boxes, 0u);
        EXPECT_EQ(portable & ~boxes, 0u);
        for (int i = 0; i < scene.object_count; ++i) {
            const SceneObject& box = *scene.objects[i];
            if (box.type != OBJECT_BOX) continue;
            int32_t axis = 0;
            const float d = box_ray(to_object_space(box, vec_sub(P, box.position)),
                                    to_object_space(box, L), box, axis);
            const bool expected = d < tl && d >= 0.0f;
            EXPECT_EQ(bool(lanes >> i & 1u), expected) << "box " << i;
            EXPECT_EQ(bool(portable >> i & 1u), expected) << "box " << i;
            blocked += expected;
        }
    }
    EXPECT_GT(blocked, 100);   // the rays do meet boxes
}

}  // namespace
