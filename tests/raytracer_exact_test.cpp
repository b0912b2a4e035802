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
    const float values[] = {0.0f, -0.0f, 1e-45f, -0.6f, 0.8f, 3e38f, INFINITY, -INFINITY, NAN};
    for (float x : values)
        for (float y : values)
            for (float z : values) {
                const Vector3 d = {x, y, z};
                GroupDirections ray;
                carry_into_groups(groups, d, ray);
                for (int g = 0; g < 2; ++g) {
                    const Vector3 r = rotate_into_object(groups.sin_angles[g],
                                                         groups.cos_angles[g], d);
                    EXPECT_EQ(bits_of(ray.direction[g].x), bits_of(r.x)) << x << " " << y;
                    EXPECT_EQ(bits_of(ray.direction[g].y), bits_of(r.y)) << x << " " << y;
                    EXPECT_EQ(bits_of(ray.direction[g].z), bits_of(r.z)) << x << " " << y;
                }
            }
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
            IntersectionReport report{};
            const Vector3 D = to_object_space(box, d);
            const float expected = box_from_camera(report, box.camera_local, D, box);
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
            IntersectionReport report{};
            const float d = box_ray(report, to_object_space(box, vec_sub(P, box.position)),
                                    to_object_space(box, L), box);
            const bool expected = d < tl && d >= 0.0f;
            EXPECT_EQ(bool(lanes >> i & 1u), expected) << "box " << i;
            EXPECT_EQ(bool(portable >> i & 1u), expected) << "box " << i;
            blocked += expected;
        }
    }
    EXPECT_GT(blocked, 100);   // the rays do meet boxes
}

}  // namespace
