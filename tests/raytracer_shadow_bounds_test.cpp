// Shadow rays skip the objects that the per-frame shadow bounds rule out: no
// object left out may be one whose own shadow test blocks the ray. The rays
// that matter most graze the objects' outlines as seen from the light.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "raytracer/box_table.h"
#include "raytracer/internal.h"
#include "tests/raytracer_test_support.h"

namespace {

ObjectSetup caster(ObjectSetup s) {
    s.casts_shadow = 1;
    s.receives_shadow = 1;
    return s;
}

// Unturned and turned boxes, spheres large and small, a composite (which has
// no bounds), all casting; light 0 above them all, light 1 in their midst
// (some objects straddle it along every axis), light 2 past the lights that
// get bounds.
class ShadowBoundsTest : public ::testing::Test {
protected:
    ShadowBoundsTest()
        : t({caster(box_setup({0, -44, 0}, {10, 15, 160})),
             caster(box_setup({24, -24, 0}, {5, 25, 60})),
             caster(box_setup({0, 20, -60}, {6, 6, 6})),
             caster(sphere_setup({-40, 1, 20}, 12)),
             caster(box_setup({30, 10, 40}, {7, 3, 9})),
             caster(sphere_setup({10, -5, -30}, 0.5f)),
             caster(box_minus_sphere({-20, -10, -20}, {8, 8, 8}, {-20, -2, -20}, 6)),
             caster(box_setup({0, -115, 80}, {20, 100, 20}))},
            {{0, 64, -100}, {5, 0, 10}, {0, 32, -64}}, {0, 0, -128}) {
        set_rotation(t.object(4), 0.3f, -1.2f, 2.0f);
        prepare_frame(t.scene);
    }

    // The one-object shadow test of object i on the ray (P, L).
    float shadow_distance(int i, Vector3 P, Vector3 L) {
        SceneObject& object = t.object(i);
        Vector3 origin = P, direction = L;
        if (object.type != OBJECT_COMPOSITE) {
            origin = to_object_space(object, vec_sub(P, object.position));
            direction = to_object_space(object, L);
        }
        return intersect_ray(origin, direction, object).distance;
    }

    // Points whose rays to the light pass through, beside or just past the
    // corners of every object's extent and the rims of the spheres, plus
    // points anywhere around.
    std::vector<Vector3> points(Vector3 light) {
        std::mt19937 random(23);
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f), beyond(1.02f, 3.0f);
        std::vector<Vector3> out;
        for (int i = 0; i < t.scene.object_count; ++i) {
            const SceneObject& o = t.object(i);
            const Vector3 h = o.type == OBJECT_SPHERE
                                  ? Vector3{o.radius, o.radius, o.radius}
                                  : o.half_size;
            for (int n = 0; n < 600; ++n) {
                // A corner, an edge point or a face point of the extent.
                Vector3 p = {o.position.x + h.x * (n % 3 == 0 ? unit(random) : (n & 1 ? 1 : -1)),
                             o.position.y + h.y * (n % 5 == 0 ? unit(random) : (n & 2 ? 1 : -1)),
                             o.position.z + h.z * (n % 7 == 0 ? unit(random) : (n & 4 ? 1 : -1))};
                if (o.type == OBJECT_SPHERE) {
                    const Vector3 v = vec_normalised({unit(random), unit(random), unit(random)});
                    p = vec_along(o.position, o.radius, v);
                }
                const float nudge = n % 4 == 0 ? 0.0f : 1e-3f * unit(random);
                p = {p.x + nudge * unit(random), p.y + nudge * unit(random),
                     p.z + nudge * unit(random)};
                out.push_back(vec_along(light, beyond(random), vec_sub(p, light)));
            }
        }
        std::uniform_real_distribution<float> anywhere(-250.0f, 250.0f);
        for (int n = 0; n < 5000; ++n) out.push_back({anywhere(random), anywhere(random),
                                                      anywhere(random)});
        return out;
    }

    TestScene t;
};

TEST_F(ShadowBoundsTest, NoBlockingObjectIsLeftOut) {
    const Scene& scene = t.scene;
    int blocked = 0, skipped = 0;
    for (int j = 0; j < scene.light_count; ++j) {
        const Vector3 light = scene.lights[j]->position;
        for (const Vector3& P : points(light)) {
            HitPoint hit_point{};
            hit_point.point = P;
            light_direction(*scene.lights[j], hit_point);
            const Vector3 L = hit_point.to_light;
            const float tl = (light.z - P.z) / L.z;
            const uint64_t lanes =
                shadow_candidates(scene.box_table, scene.object_count, j, light, L, tl);
            const uint64_t portable =
                shadow_candidates_portable(scene.box_table, scene.object_count, j, light, L, tl);
            for (int i = 0; i < scene.object_count; ++i) {
                const float d = shadow_distance(i, P, L);
                const bool blocks = d < tl && d >= 0.0f;
                blocked += blocks;
                skipped += !(lanes >> i & 1u);
                if (blocks) {
                    EXPECT_TRUE(lanes >> i & 1u) << "light " << j << " object " << i;
                    EXPECT_TRUE(portable >> i & 1u) << "light " << j << " object " << i;
                }
                EXPECT_EQ(lanes >> i & 1u, portable >> i & 1u);
            }
        }
    }
    EXPECT_GT(blocked, 5000);   // the rays do meet the objects
    EXPECT_GT(skipped, 50000);  // and most objects are skipped
}

TEST_F(ShadowBoundsTest, EveryObjectWithoutBounds) {
    Scene& scene = t.scene;
    const uint64_t all = ~uint64_t(0);
    const Vector3 light = scene.lights[0]->position;
    const Vector3 P = {100, -40, 100};
    HitPoint hit_point{};
    hit_point.point = P;
    light_direction(*scene.lights[0], hit_point);
    const Vector3 L = hit_point.to_light;
    const float tl = (light.z - P.z) / L.z;
    // Bounds hold: some object is left out.
    EXPECT_NE(shadow_candidates(scene.box_table, scene.object_count, 0, light, L, tl), all);
    // A light past the bounded ones, a light moved since prepare_frame, a
    // distance past the bounds' reach.
    EXPECT_EQ(shadow_candidates(scene.box_table, scene.object_count, 2, light, L, tl), all);
    const Vector3 moved = {light.x, light.y + 1.0f, light.z};
    EXPECT_EQ(shadow_candidates(scene.box_table, scene.object_count, 0, moved, L, tl), all);
    EXPECT_EQ(shadow_candidates(scene.box_table, scene.object_count, 0, light, L, 1e30f), all);
}

}  // namespace
