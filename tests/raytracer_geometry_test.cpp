// The ray tracer's geometry: object-space rotation, derived and per-frame
// fields, every intersection test, composite decisions, normals, the direction
// table and the sample grid.
#include <gtest/gtest.h>

#include <cmath>

#include "raytracer/internal.h"
#include "tests/raytracer_test_support.h"

namespace {

// Just below half of pi, so its cosine is about 3e-7 and not 0. Results of quarter turns are
// therefore compared with a tolerance and never bit for bit.
constexpr float PI_2 = 1.570796f;

// The object is zero-filled and then turned, so its sub-object pointer is null and its angles,
// sines and cosines come from set_rotation alone.
SceneObject object_with_angles(float a0, float a1, float a2) {
    SceneObject o{};
    set_rotation(o, a0, a1, a2);
    return o;
}

// --- rotation ---------------------------------------------------------------

TEST(ObjectSpace, ZeroAnglesLeaveVectorsUnchanged) {
    // Sines of exactly 0 and cosines of exactly 1 make each product and sum exact, so no tolerance
    // is needed. The comparison treats 0 and -0 as equal.
    const SceneObject o = object_with_angles(0, 0, 0);
    for (Vector3 v : {Vector3{1, 2, 3}, Vector3{-0.5f, 7, -11}, Vector3{0, 0, 1}}) {
        const Vector3 r = to_object_space(o, v);
        EXPECT_EQ(r.x, v.x);
        EXPECT_EQ(r.y, v.y);
        EXPECT_EQ(r.z, v.z);
    }
}

// One angle is nonzero per case, so the order of the three turns plays no part here. The y turn
// runs against the other two: it takes z * s away from x, where the x turn takes z * s from y and
// the z turn takes y * s from x.
TEST(ObjectSpace, SingleAnglesRotateAsDocumented) {
    struct Case {
        float a0, a1, a2;
        Vector3 in, expected;
    };
    const float c = std::cos(0.4f), s = std::sin(0.4f);
    // Three different nonzero components make a swapped axis or a wrong sign show up in the
    // result.
    const Vector3 v = {1, 2, 3};
    const Case cases[] = {
        // a quarter turn about x: (x, y, z) -> (x, -z, y)
        {PI_2, 0, 0, v, {1, -3, 2}},
        // about y: a rotation by -0.4
        {0, 0.4f, 0, v, {v.x * c - v.z * s, v.y, v.x * s + v.z * c}},
        // about z: a rotation by the angle
        {0, 0, PI_2, v, {-2, 1, 3}},
    };
    for (const Case& k : cases) {
        const Vector3 r = to_object_space(object_with_angles(k.a0, k.a1, k.a2), k.in);
        EXPECT_NEAR(r.x, k.expected.x, 1e-5f) << k.a0 << " " << k.a1 << " " << k.a2;
        EXPECT_NEAR(r.y, k.expected.y, 1e-5f) << k.a0 << " " << k.a1 << " " << k.a2;
        EXPECT_NEAR(r.z, k.expected.z, 1e-5f) << k.a0 << " " << k.a1 << " " << k.a2;
    }
}

// A composite's two parts must stay turned alike, so set_rotation writes the angles and their
// sines and cosines into both objects. Code that changes the angles of a composite by hand would
// leave the carved part behind.
TEST(SetRotation, CompositeSharesAnglesWithItsSubObject) {
    SceneObject sub{};
    SceneObject o{};
    o.type = OBJECT_COMPOSITE;
    o.sub_object = &sub;
    set_rotation(o, 0.3f, -1.2f, 2.5f);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(sub.angles[k], o.angles[k]);
        EXPECT_EQ(sub.sin_angles[k], o.sin_angles[k]);
        EXPECT_EQ(sub.cos_angles[k], o.cos_angles[k]);
    }
    EXPECT_EQ(o.angles[1], -1.2f);
    EXPECT_FLOAT_EQ(o.sin_angles[1], std::sin(-1.2f));

    // Any other type leaves a sub-object pointer alone.
    SceneObject other_sub{};
    SceneObject box{};
    box.type = OBJECT_BOX;
    box.sub_object = &other_sub;
    set_rotation(box, 1, 1, 1);
    EXPECT_EQ(other_sub.angles[0], 0.0f);
}

// --- derived and per-frame fields -------------------------------------------

TEST(FinaliseScene, TextureScalesOfBoxAndPlane) {
    ObjectSetup plane{};
    plane.type = OBJECT_PLANE;
    TestScene t({box_setup({0, 0, 0}, {20, 80, 20}), plane}, {}, {0, 0, -100});
    SceneObject& p = t.object(1);
    // The extents are written after TestScene has already derived its fields, so finalise_scene
    // has to run again before the plane's texture scales match them.
    p.extent_min = {-200, 0, -200};
    p.extent_max = {200, 0, 200};
    finalise_scene(t.scene);

    const SceneObject& b = t.object(0);
    // The values are 255 over the full size along the mapped axis: 255 / (2 * 80) = 1.59375 for y
    // and 255 / (2 * 20) = 6.375 for x or z. So y is the u axis on face axis 0 and the v axis on
    // face axis 2. The plane's scale follows the same rule, 255 / 400 = 0.6375.
    const float u[3] = {1.59375f, 6.375f, 6.375f}, v[3] = {6.375f, 6.375f, 1.59375f};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(b.tex_u_scale[k], u[k]) << k;
        EXPECT_EQ(b.tex_v_scale[k], v[k]) << k;
    }
    EXPECT_EQ(p.tex_u_scale[0], 0.6375f);
    EXPECT_EQ(p.tex_v_scale[0], 0.6375f);
    EXPECT_EQ(b.ambient_colour[0], 25.5f);
}

TEST(FinaliseScene, CompositeComputesEveryTermOfBothParts) {
    ObjectSetup c = box_minus_sphere({0, 0, 0}, {30, 30, 30}, {0, 0, 0}, 24);
    TestScene t({c}, {}, {0, 0, -128});
    const SceneObject& q = t.object(0);
    EXPECT_TRUE(std::isinf(q.inv_radius));   // part 0 is a box: radius 0, never read
    // The box part is 60 wide, and 255 / 60 = 4.25.
    EXPECT_EQ(q.tex_u_scale[0], 4.25f);
    EXPECT_EQ(q.sub_object->radius_sq, 576.0f);
    EXPECT_EQ(q.sub_object->inv_radius, 1.0f / 24.0f);
    // The carved sphere has no half size, so this scale is a division by zero. Both parts get all
    // terms whatever their shape, and the infinite ones must not be read for a shape that lacks
    // the size behind them.
    EXPECT_TRUE(std::isinf(q.sub_object->tex_u_scale[0]));
    EXPECT_EQ(q.sub_object->cos_angles[0], 1.0f);
}

TEST(PrepareFrame, PerFrameFieldsFromTheCameraPosition) {
    ObjectSetup cylinder{};
    cylinder.type = OBJECT_CYLINDER;
    cylinder.position = {1, 2, 3};
    cylinder.radius = 2;
    TestScene t({sphere_setup({0, 0, 5}, 5), sphere_setup({0, 0, 20}, 5),
                 box_setup({1, 2, 3}, {1, 2, 3}), cylinder},
                {}, {0, 0, 0});
    // A camera exactly on the first sphere's surface counts as inside.
    EXPECT_EQ(t.object(0).camera_dist_sq, 25.0f);
    EXPECT_EQ(t.object(0).camera_inside, 1);
    EXPECT_EQ(t.object(1).camera_inside, 0);
    const SceneObject& b = t.object(2);
    EXPECT_EQ(b.camera_local.x, -1.0f);
    // The camera sits at (-1, -2, -3) in the box's space, exactly on its lower corner. The first
    // entry of a pair is the half size minus the local coordinate, for x 1 - (-1) = 2; the second
    // is 0 because the camera lies in the lower slab plane.
    const float offsets[6] = {2, 0, 4, 0, 6, 0};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(b.camera_slab_offsets[k], offsets[k]) << k;
    // This is the 4c of the quadratic's discriminant. The camera's squared distance is 1 + 4 + 9 =
    // 14; taking off y squared (4) and the radius squared (4) leaves c = 6, so the term is 24.
    EXPECT_EQ(t.object(3).camera_cylinder_term, 4.0f * (14.0f - 4.0f - 4.0f));
}

// --- shape tests --------------------------------------------------------------

struct RayCase {
    const char* name;
    Vector3 origin, direction;
    float expected;
};

// The squared and inverse radius are filled in by hand because these objects do not pass through
// finalise_scene. A changed radius needs all three fields changed together. The rotation is left
// to set_rotation.
SceneObject sphere_of(float radius) {
    SceneObject o{};
    o.type = OBJECT_SPHERE;
    o.radius = radius;
    o.radius_sq = radius * radius;
    o.inv_radius = 1.0f / radius;
    return o;
}

// The camera-ray form of the object's test, with the per-frame values for a
// camera at `origin` (object at the world origin, angles 0).
float from_camera(SceneObject& o, Vector3 origin, Vector3 direction) {
    Scene scene{};
    scene.objects[0] = &o;
    scene.object_count = 1;
    set_rotation(o, 0, 0, 0);
    scene.ray_origin = origin;
    prepare_frame(scene);
    return intersect_from_camera(o.camera_local, direction, o).distance;
}

float other_ray(SceneObject& o, Vector3 origin, Vector3 direction) {
    return intersect_ray(origin, direction, o).distance;
}

TEST(SphereTests, DistancesOfTheRayAndCameraForms) {
    SceneObject s = sphere_of(5);
    const RayCase cases[] = {
        {"from outside", {0, 0, -10}, {0, 0, 1}, 5},
        {"from the centre: the exit", {0, 0, 0}, {0, 0, 1}, 5},
        {"sphere behind", {0, 0, 10}, {0, 0, 1}, NO_HIT},
        {"passing beside", {6, 0, -10}, {0, 0, 1}, NO_HIT},
        {"grazing", {5, 0, -10}, {0, 0, 1}, 10},
    };
    // From outside, the roots are 10 - 5 and 10 + 5 and the nearer wins. From the centre they are
    // -5 and 5, so the exit is returned. In the grazing case both roots fall together at 10, and
    // that counts as a hit.
    for (const RayCase& c : cases) {
        EXPECT_EQ(other_ray(s, c.origin, c.direction), c.expected) << c.name;
        if (c.expected != NO_HIT) {
            // Both forms agree on what the camera can see.
            EXPECT_EQ(from_camera(s, c.origin, c.direction), c.expected) << c.name;
        }
    }
    // The camera form does not reject a sphere behind the camera: the caller does.
    EXPECT_EQ(from_camera(s, {0, 0, 10}, {0, 0, 1}), -15.0f);
}

TEST(SphereTests, SpanAndProbe) {
    const SceneObject s = sphere_of(5);
    float span[2];
    sphere_span({0, 0, -10}, {0, 0, 1}, s, span);
    // A hit yields the roots as entry and exit. When the entry is negative they are swapped, so a
    // caller can tell a start inside the sphere by span[1] being below span[0].
    EXPECT_EQ(span[0], 5.0f);
    EXPECT_EQ(span[1], 15.0f);
    sphere_span({0, 0, 0}, {0, 0, 1}, s, span);   // from inside: the exit comes first
    EXPECT_EQ(span[0], 5.0f);
    EXPECT_EQ(span[1], -5.0f);
    sphere_span({0, 0, 10}, {0, 0, 1}, s, span);
    EXPECT_EQ(span[0], NO_HIT);
    EXPECT_EQ(span[1], NO_HIT);

    EXPECT_TRUE(sphere_probe({0, 0, -1000}, {0, 0, 1}, s));   // no distance limit
    EXPECT_FALSE(sphere_probe({0, 0, 10}, {0, 0, 1}, s));
    EXPECT_FALSE(sphere_probe({0, 6, -10}, {0, 0, 1}, s));
    // This ray does run into the box, yet the probe answers false. A false from shadow_probe
    // therefore does not mean that the way is clear, and the full test is still needed.
    SceneObject box{};
    box.type = OBJECT_BOX;
    box.half_size = {5, 5, 5};
    EXPECT_FALSE(shadow_probe({0, 0, -10}, {0, 0, 1}, box));
    EXPECT_TRUE(shadow_probe({0, 0, -10}, {0, 0, 1}, s));
}

TEST(BoxTests, DistancesAndFaceAxes) {
    SceneObject b{};
    b.type = OBJECT_BOX;
    b.half_size = {1, 1, 1};
    const float d = std::sqrt(0.5f);
    struct Case {
        const char* name;
        Vector3 origin, direction;
        float expected;
        uint8_t face;
    };
    const Case cases[] = {
        {"entering along z; x and y parallel", {0, 0, -5}, {0, 0, 1}, 4, 2},
        {"outside the x slab", {3, 0, -5}, {0, 0, 1}, NO_HIT, 9},
        {"from inside: the exit face", {0, 0, 0}, {0, 0, 1}, 1, 2},
        {"entering along x", {-4, 0.5f, 0}, {1, 0, 0}, 3, 0},
        {"through an edge: the earlier axis", {-3, -3, 0}, {d, d, 0}, 2.0f / d, 0},
        {"box behind", {0, 0, 5}, {0, 0, 1}, NO_HIT, 9},
    };
    for (const Case& c : cases) {
        for (int form = 0; form < 2; ++form) {
            int32_t axis = 9;
            float t;
            if (form == 0) {
                t = box_ray(c.origin, c.direction, b, axis);
            } else {
                Scene scene{};
                scene.objects[0] = &b;
                scene.object_count = 1;
                set_rotation(b, 0, 0, 0);
                scene.ray_origin = c.origin;
                prepare_frame(scene);
                t = box_from_camera(b.camera_local, c.direction, b, axis);
            }
            EXPECT_NEAR(t, c.expected, 1e-5f) << c.name << " form " << form;
            // A miss leaves the face axis as it was.
            EXPECT_EQ(axis, c.face) << c.name << " form " << form;
        }
    }
}

TEST(BoxTests, NearlyParallelAxisChecksOnlyTheSlab) {
    // A direction component up to 2^-23 counts as parallel: the slab decides
    // (inclusively) and the axis is skipped.
    SceneObject b{};
    b.half_size = {1, 1, 1};
    int32_t axis = 0;
    EXPECT_EQ(box_ray({1, 0, -5}, {1e-8f, 0, 1}, b, axis), 4.0f);
    EXPECT_EQ(box_ray({1.5f, 0, -5}, {1e-8f, 0, 1}, b, axis), NO_HIT);
}

TEST(BoxTests, SpanReportsBothEndsAndAxes) {
    SceneObject b{};
    b.half_size = {1, 2, 3};
    float span[2];
    int32_t axes[2] = {9, 9};
    box_span({-5, 0, 0}, {1, 0, 0}, b, span, axes);
    EXPECT_EQ(span[0], 4.0f);
    EXPECT_EQ(span[1], 6.0f);
    EXPECT_EQ(axes[0], 0);
    EXPECT_EQ(axes[1], 0);
    // From inside: (far, near) with the axes swapped.
    box_span({0, 0, 0}, {0, 1, 0}, b, span, axes);
    EXPECT_EQ(span[0], 2.0f);
    EXPECT_EQ(span[1], -2.0f);
    EXPECT_EQ(axes[0], 1);
    EXPECT_EQ(axes[1], 1);
    box_span({0, 5, 0}, {0, 1, 0}, b, span, axes);
    EXPECT_EQ(span[0], NO_HIT);
    EXPECT_EQ(span[1], NO_HIT);
    EXPECT_EQ(axes[0], 0);
    EXPECT_EQ(axes[1], 0);
}

SceneObject cylinder_of(float radius, float y_min, float y_max) {
    SceneObject c = sphere_of(radius);
    c.type = OBJECT_CYLINDER;
    // A cylinder's limits along its y axis are kept in the z members of the extents. The y members
    // are not used for them.
    c.extent_min.z = y_min;
    c.extent_max.z = y_max;
    return c;
}

TEST(CylinderTests, DistancesWithInclusiveLimits) {
    // With a radius of 1, the tube behind has roots -6 and -4. Once the near root is negative the
    // far one is returned without a look at its sign, so a caller must check for a negative
    // distance as well as for NO_HIT.
    SceneObject c = cylinder_of(1, -5, 5);
    const RayCase cases[] = {
        {"through the tube", {0, 0, -5}, {0, 0, 1}, 4},
        {"on the upper limit", {0, 5, -5}, {0, 0, 1}, 4},
        {"on the lower limit", {0, -5, -5}, {0, 0, 1}, 4},
        {"above the upper limit", {0, 5.001f, -5}, {0, 0, 1}, NO_HIT},
        {"from inside: the far wall", {0, 0, 0}, {0, 0, 1}, 1},
        {"along the axis: disc 0", {0, -10, 0}, {0, 1, 0}, NO_HIT},
        {"tube behind: negative, rejected by every caller", {0, 0, 5}, {0, 0, 1}, -4},
    };
    for (const RayCase& k : cases) {
        EXPECT_EQ(other_ray(c, k.origin, k.direction), k.expected) << k.name;
        EXPECT_EQ(from_camera(c, k.origin, k.direction), k.expected) << k.name;
    }
}

TEST(CylinderTests, OpenEndsShowNoInside) {
    // Looking down into the tube from above: the first root lies above the
    // limit and the other root is not tried.
    SceneObject c = cylinder_of(1, -5, 5);
    const float d = std::sqrt(0.5f);
    // The ray reaches the near wall at x = -1 with y = 6, above the limit of 5. It would cross the
    // far wall at x = 1 with y = 4, inside the limits, but the result is still a miss.
    EXPECT_EQ(cylinder_ray({-1.5f, 6.5f, 0}, {d, -d, 0}, c), NO_HIT);
}

TEST(CylinderTests, SpanCountsAGrazingRay) {
    const SceneObject c = cylinder_of(1, -5, 5);
    float span[2] = {7, 7};
    cylinder_span({1, 0, -5}, {0, 0, 1}, c, span);   // disc exactly 0
    EXPECT_EQ(span[0], 5.0f);
    EXPECT_EQ(span[1], 5.0f);
    cylinder_span({0, 0, -5}, {0, 0, 1}, c, span);
    EXPECT_EQ(span[0], 4.0f);
    EXPECT_EQ(span[1], 6.0f);
    // The marker shows which entries a miss writes. A ray past the tube sets span[0] alone, while
    // one outside the limits sets both, so span[1] has no meaning until span[0] is known to be a
    // hit.
    span[1] = 7;
    cylinder_span({2, 0, -5}, {0, 0, 1}, c, span);   // miss: the second is left
    EXPECT_EQ(span[0], NO_HIT);
    EXPECT_EQ(span[1], 7.0f);
    cylinder_span({0, 6, -5}, {0, 0, 1}, c, span);   // outside the limits
    EXPECT_EQ(span[0], NO_HIT);
    EXPECT_EQ(span[1], NO_HIT);
}

// The limits are exclusive here, unlike the cylinder's: a hit at exactly x = 10 or z = -10 is a
// miss. Both forms also reject a plane behind the ray themselves, so all rows run through both.
TEST(PlaneTests, StrictlyInsideFromEitherSide) {
    SceneObject p{};
    p.type = OBJECT_PLANE;
    p.extent_min = {-10, 0, -10};
    p.extent_max = {10, 0, 10};
    const float d = std::sqrt(0.5f);
    const RayCase cases[] = {
        {"from above", {0, 5, 0}, {0, -1, 0}, 5},
        {"from below", {0, -5, 0}, {0, 1, 0}, 5},
        {"parallel", {0, 5, 0}, {1, 0, 0}, NO_HIT},
        {"on the x limit", {10, 5, 0}, {0, -1, 0}, NO_HIT},
        {"on the z limit", {0, 5, -10}, {0, -1, 0}, NO_HIT},
        {"plane behind", {0, 5, 0}, {0, 1, 0}, NO_HIT},
        {"slanted", {-5, 5, 0}, {d, -d, 0}, 5 / d},
    };
    for (const RayCase& k : cases) {
        EXPECT_FLOAT_EQ(plane_ray(k.origin, k.direction, p), k.expected) << k.name;
        EXPECT_FLOAT_EQ(from_camera(p, k.origin, k.direction), k.expected) << k.name;
    }
}

// --- composites ---------------------------------------------------------------

TEST(CompositeTests, DecisionCases) {
    struct Case {
        const char* name;
        Vector3 sphere_position;
        float sphere_radius;
        float expected;
        int32_t part;   // -1: a miss, whose part means nothing
    };
    // A box of half size 30 at the origin minus a sphere; the ray runs from
    // (0, 0, -128) along +z, so part 0 spans 98..158.
    const Case cases[] = {
        {"a: the carved sphere is missed", {0, 50, 0}, 10, 98, 0},
        {"a: the ray starts inside the sphere", {0, 0, -128}, 10, 98, 0},
        {"b: part 0 entered first", {0, 0, 0}, 24, 98, 0},
        {"c: the hole covers the rest", {0, 0, 0}, 45, NO_HIT, -1},
        {"d: leaving the hole inside part 0", {0, 0, -23}, 15, 120, 1},
        {"e: the hole lies before part 0", {0, 0, -113}, 5, 98, 0},
    };
    for (const Case& k : cases) {
        TestScene t({box_minus_sphere({0, 0, 0}, {30, 30, 30}, k.sphere_position,
                                      k.sphere_radius)},
                    {}, {0, 0, -128});
        const ShapeHit hit = intersect_ray({0, 0, -128}, {0, 0, 1}, t.object(0));
        EXPECT_EQ(hit.distance, k.expected) << k.name;
        if (k.part >= 0) {
            EXPECT_EQ(hit.composite_part, k.part) << k.name;
        }
        if (k.part == 1) {
            // The ray is handed back in the carved part's space.
            EXPECT_EQ(hit.origin.z, -128 - k.sphere_position.z) << k.name;
        }
    }
}

TEST(CompositeTests, CarvedBoxHitNamesTheFaceOfItsSecondEnd) {
    // A sphere of radius 30 minus a slab h (40, 40, 5) at z = -28: along +z
    // from z = -128 the spans are (98, 158) and (95, 105), so the cavity wall
    // at 105 is seen, the slab's far face across z.
    ObjectSetup c = sphere_setup({0, 0, 0}, 30);
    c.type = OBJECT_COMPOSITE;
    c.part_types[0] = OBJECT_SPHERE;
    c.part_types[1] = OBJECT_BOX;
    c.sub_position = {0, 0, -28};
    c.sub_half_size = {40, 40, 5};
    TestScene t({c}, {}, {0, 0, -128});
    const ShapeHit hit = intersect_ray({0, 0, -128}, {0, 0, 1}, t.object(0));
    EXPECT_EQ(hit.distance, 105.0f);
    EXPECT_EQ(hit.composite_part, 1);
    EXPECT_EQ(hit.face_axis, 2);
}

TEST(CompositeTests, PartZeroMissedIsAMiss) {
    TestScene t({box_minus_sphere({0, 0, 0}, {30, 30, 30}, {0, 0, -60}, 20)}, {}, {0, 0, -128});
    EXPECT_LT(intersect_from_camera({0, 40, -128}, {0, 0, 1}, t.object(0)).distance, 0.0f);
}

TEST(CompositeTests, RotationTurnsBothParts) {
    // A sphere of radius 30 minus a thin slab (thin along z): a ray along z
    // meets the sphere, a ray along x passes through the cut. A quarter turn
    // about y with set_rotation turns the cut with the sphere.
    ObjectSetup c = sphere_setup({0, 0, 0}, 30);
    c.type = OBJECT_COMPOSITE;
    c.part_types[0] = OBJECT_SPHERE;
    c.part_types[1] = OBJECT_BOX;
    c.sub_half_size = {40, 40, 5};
    TestScene t({c}, {}, {0, 0, -128});
    struct Case {
        float angle;
        Vector3 origin, direction;
        float expected;
    };
    const Case cases[] = {
        {0, {0, 0, -128}, {0, 0, 1}, 98},
        {0, {-128, 0, 0}, {1, 0, 0}, NO_HIT},
        {PI_2, {0, 0, -128}, {0, 0, 1}, NO_HIT},
        {PI_2, {-128, 0, 0}, {1, 0, 0}, 98},
    };
    for (const Case& k : cases) {
        set_rotation(t.object(0), 0, k.angle, 0);
        EXPECT_NEAR(intersect_ray(k.origin, k.direction, t.object(0)).distance, k.expected, 1e-3f)
            << k.angle << " " << k.direction.x;
    }
}

// --- normals ------------------------------------------------------------------

TEST(Normals, ByShape) {
    TestScene t({sphere_setup({1, 2, 3}, 2), box_setup({0, 0, 0}, {1, 1, 1})}, {}, {0, 0, -9});
    const Vector3 none = {0, 0, 0};
    EXPECT_EQ(compute_normal(t.object(0), 0, none, {1, 2, 1}).z, -1.0f);
    // Boxes shade like rounded bodies: the direction from the centre.
    const Vector3 box = compute_normal(t.object(1), 0, none, {1, 1, 0});
    EXPECT_FLOAT_EQ(box.x, std::sqrt(0.5f));
    EXPECT_FLOAT_EQ(box.y, std::sqrt(0.5f));

    SceneObject plane{};
    plane.type = OBJECT_PLANE;
    set_rotation(plane, 0, 0, 0);
    EXPECT_EQ(compute_normal(plane, 0, none, {5, 0, 5}).y, 1.0f);
    set_rotation(plane, PI_2, 0, 0);   // stands upright: its normal runs along +z
    EXPECT_NEAR(compute_normal(plane, 0, none, {5, 0, 5}).z, 1.0f, 1e-6f);

    // A cylinder turns the object-space normal of the mapping step with the
    // object-space rotation itself.
    SceneObject cylinder = cylinder_of(1, -5, 5);
    set_rotation(cylinder, PI_2, 0, 0);
    EXPECT_NEAR(compute_normal(cylinder, 0, {0, 0, 1}, {0, 0, 0}).y, -1.0f, 1e-6f);
}

TEST(Normals, CavityWallPointsTowardsTheCarvedCentre) {
    TestScene t({box_minus_sphere({0, 0, 0}, {30, 30, 30}, {0, 0, -23}, 15)}, {}, {0, 0, -128});
    const ShapeHit hit = intersect_ray({0, 0, -128}, {0, 0, 1}, t.object(0));
    ASSERT_EQ(hit.distance, 120.0f);
    ASSERT_EQ(hit.composite_part, 1);
    const Vector3 none = {0, 0, 0};
    const Vector3 wall = compute_normal(t.object(0), hit.composite_part, none, {0, 0, -8});
    EXPECT_EQ(wall.z, -1.0f);   // from z = -8 towards the centre at -23
    EXPECT_EQ(wall.x, 0.0f);
    // The outer surface (part 0) points away from the box centre.
    EXPECT_EQ(compute_normal(t.object(0), 0, none, {0, 0, -30}).z, -1.0f);
    EXPECT_EQ(compute_normal(t.object(0), 0, none, {0, 30, 0}).y, 1.0f);
}

// --- direction table and grid -----------------------------------------------------

TEST(DirectionTable, CentreAndCorners) {
    DirectionTable* table = alloc_array<DirectionTable>(1);
    fill_direction_table(*table);
    struct Case {
        int x, y;
        float h, v;
    };
    const Case cases[] = {{160, 120, 0, 0}, {0, 0, -160, 120}, {319, 239, 159, -119},
                          {319, 0, 159, 120}, {0, 239, -160, -119}};
    for (const Case& c : cases) {
        const Vector3 e = table->directions[c.y * FRAME_WIDTH + c.x];
        // An entry is the unit vector along (x - 160, 120 - y, 256), and 65536 is 256 squared.
        // Rows run downwards while y points up. The ranges are lopsided, -160..159 and 120..-119,
        // because the axis passes through pixel (160, 120).
        const double length = std::sqrt(double(c.h) * c.h + double(c.v) * c.v + 65536.0);
        EXPECT_NEAR(e.x, c.h / length, 2e-7) << c.x << "," << c.y;
        EXPECT_NEAR(e.y, c.v / length, 2e-7) << c.x << "," << c.y;
        EXPECT_NEAR(e.z, 256 / length, 2e-7) << c.x << "," << c.y;
    }
    const Vector3 axis = table->directions[120 * FRAME_WIDTH + 160];
    EXPECT_EQ(axis.x, 0.0f);
    EXPECT_EQ(axis.y, 0.0f);
    EXPECT_EQ(axis.z, 1.0f);

    // With the camera angles 0 the world direction is the table entry.
    Camera camera{};
    // The sines are already 0 from the initialisation, but the cosines must be 1 for a rotation
    // that changes nothing.
    for (int k = 0; k < 3; ++k) camera.cos_angles[k] = 1;
    const Vector3 corner = table->directions[0];
    const Vector3 world = rotate_by_camera(camera, corner);
    EXPECT_EQ(world.x, corner.x);
    EXPECT_EQ(world.y, corner.y);
    EXPECT_EQ(world.z, corner.z);
    release_array(table, 1);
}

TEST(CameraRotation, TurnsAboutXThenYThenZ) {
    Camera camera{};
    camera.angles[1] = PI_2;   // a quarter turn about y: forward becomes +x
    camera.angles[0] = 0.2f;
    Scene scene{};
    scene.camera = &camera;
    PositionTrack no_position{};
    RotationTrack no_rotation{};
    scene.camera_position_track = &no_position;
    scene.camera_rotation_track = &no_rotation;
    // rotate_by_camera works from the sines and cosines, which this call derives from the angles
    // set above. Tracks without keys leave those angles as they are.
    animate_camera(scene, 0);
    // The x turn gives (0, -0.199, 0.980), and the y turn then carries z over to x. In the
    // opposite order the ray would already lie along x when the x turn came, and would end as (1,
    // 0, 0).
    const Vector3 d = rotate_by_camera(camera, {0, 0, 1});
    // Pitched by 0.2 about x first (y1 = -sin 0.2), then turned towards +x.
    EXPECT_NEAR(d.x, std::cos(0.2f), 1e-6f);
    EXPECT_NEAR(d.y, -std::sin(0.2f), 1e-6f);
    EXPECT_NEAR(d.z, 0.0f, 1e-6f);
}

TEST(SampleGrid, LayoutEverySamplesPixels) {
    SampleGrid* grid = alloc_array<SampleGrid>(1);
    // The sample is dirtied first, to show that init_sample_grid clears old results as well as
    // laying out the pixels.
    grid->samples[5].colour = 0x123456;
    grid->samples[5].object_code = 40;
    init_sample_grid(*grid);
    EXPECT_EQ(grid->samples[5].colour, 0u);
    EXPECT_EQ(grid->samples[5].object_code, 0);
    // Sample 1199 is column 39 of row 29: 8 * 39 = 312, and 8 * 29 * 320 = 74240. The row offset
    // counts whole frame rows of 320 pixels and leaves out pixel_x.
    EXPECT_EQ(grid->samples[1199].pixel_x, 312);
    EXPECT_EQ(grid->samples[1199].row_offset, 74240);
    EXPECT_EQ(grid->samples[41].pixel_x, 8);
    EXPECT_EQ(grid->samples[41].row_offset, 2560);
    for (int i = 0; i < GRID_SAMPLES; ++i) {
        EXPECT_EQ(grid->samples[i].pixel_x, 8 * (i % 40));
        EXPECT_EQ(grid->samples[i].row_offset, 8 * (i / 40) * 320);
    }
    release_array(grid, 1);
}

TEST(SceneRelease, ReleasesRecordsAndKeysOnlyWhenPresent) {
    Scene* scene = alloc_array<Scene>(1);
    // The counts must be in place before allocate_scene_records, which goes by them to decide how
    // many records to create.
    scene->object_count = 2;
    scene->light_count = 1;
    allocate_scene_records(*scene);
    scene->objects[1]->type = OBJECT_COMPOSITE;
    scene->objects[1]->sub_object = alloc_array<SceneObject>(1);
    // Key count and key array belong together and are set as a pair. The remaining tracks keep no
    // keys, so the release meets both kinds, as well as one object with a sub-object and one
    // without.
    scene->object_position_tracks[0]->key_count = 2;
    scene->object_position_tracks[0]->keys = alloc_array<PositionKey>(2);
    scene->camera_rotation_track->key_count = 1;
    scene->camera_rotation_track->keys = alloc_array<RotationKey>(1);
    free_scene_contents(*scene);
    // The contents are released and their pointers set to null, but the Scene itself still belongs
    // to the caller, who releases it below.
    EXPECT_EQ(scene->objects[0], nullptr);
    EXPECT_EQ(scene->objects[1], nullptr);
    EXPECT_EQ(scene->lights[0], nullptr);
    EXPECT_EQ(scene->camera, nullptr);
    EXPECT_EQ(scene->camera_position_track, nullptr);
    release_array(scene, 1);
}

}  // namespace
