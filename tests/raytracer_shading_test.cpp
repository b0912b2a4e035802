// Shading: the nearest search and its side results, lighting numbers, shadow
// rays with the remembered occluder, and texture coordinates.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "raytracer/internal.h"
#include "tests/raytracer_test_support.h"

namespace {

uint32_t grey(uint32_t v) { return v * 65536u + v * 256u + v; }

int32_t shadow_code_of(int blocker, int light) { return ((blocker + 32) << 16) | (light + 32); }

// --- lighting -------------------------------------------------------------------

TEST(Lighting, WhiteSphereHeadOn) {
    // A white sphere (0.1 / 0.4 / 0.4) of radius 10 seen head-on from z = -100:
    // the hit is (0, 0, -10) with the normal (0, 0, -1). A second sphere (index
    // 1) casts shadows but is never seen: it lies behind the camera or behind
    // the first sphere.
    struct Case {
        const char* name;
        Vector3 light;
        Vector3 blocker;
        int32_t remembered;   // last_occluder before the ray
        uint32_t colour;
        uint8_t highlight;
        int32_t shadow_code;
        int32_t remembered_after;
    };
    const Case cases[] = {
        {"lit along the normal, seen along the mirror direction: 128 + 25.5",
         {0, 0, -100}, {0, 0, -300}, NO_OCCLUDER, grey(154), 1, 0, NO_OCCLUDER},
        {"the same light blocked by the remembered sphere behind it: 38.25 + 25.5",
         {0, 0, -100}, {0, 0, -300}, 1, grey(64), 0, shadow_code_of(1, 0), 1},
        {"facing away from the light: the ambient colour alone", {0, 0, 100}, {0, 0, -300},
         NO_OCCLUDER, grey(26), 0, 0, NO_OCCLUDER},
        {"facing away and blocked: lit clamped at 0, not below", {0, 0, 100}, {0, 0, 300}, 1,
         grey(26), 0, shadow_code_of(1, 0), 1},
        {"a remembered index beyond the scene counts as none", {0, 0, -100}, {0, 0, -300}, 40,
         grey(154), 1, 0, NO_OCCLUDER},
    };
    for (const Case& c : cases) {
        ObjectSetup lit = sphere_setup({0, 0, 0}, 10);
        lit.casts_shadow = lit.receives_shadow = 1;   // but never shadows itself
        ObjectSetup blocker = sphere_setup(c.blocker, 5);
        blocker.casts_shadow = 1;
        TestScene t({lit, blocker}, {c.light}, {0, 0, -100});
        TracerContext context{};
        context.last_occluder = c.remembered;
        const GridSample s = t.trace_towards(context, {0, 0, 0});
        EXPECT_EQ(s.object_code, 32) << c.name;
        EXPECT_EQ(s.colour, c.colour) << c.name;
        EXPECT_EQ(s.highlight, c.highlight) << c.name;
        EXPECT_EQ(s.shadow_code, c.shadow_code) << c.name;
        EXPECT_EQ(context.last_occluder, c.remembered_after) << c.name;
    }
}

TEST(Lighting, SpecularThresholdIsStrict) {
    // No float s gives s^16 == 0.15 exactly; walk over the floats around the
    // threshold and check the flag against the term it adds.
    SceneObject o{};
    o.specular = 0.4f;
    SceneLight light{};
    HitPoint point{};
    point.to_light = {1, 0, 0};
    int below = 0, above = 0;
    for (float s = 0.88815f; s < 0.88822f; s = std::nextafter(s, 1.0f)) {
        GridSample sample{};
        HitRecord hit{};
        add_specular(o, light, {s, 0, 0}, point, sample, hit);
        const float p = float(std::pow(double(s), 16.0));
        EXPECT_EQ(sample.highlight, p > 0.15f ? 1 : 0) << s;
        EXPECT_EQ(hit.lit[0], p * 0.4f * 255.0f) << s;
        EXPECT_EQ(hit.lit[2], hit.lit[0]);
        (p > 0.15f ? above : below)++;
    }
    EXPECT_GT(below, 0);
    EXPECT_GT(above, 0);

    GridSample sample{};
    HitRecord hit{};
    add_specular(o, light, {-0.5f, 0, 0}, point, sample, hit);   // s < 0: nothing
    EXPECT_EQ(hit.lit[0], 0.0f);
}

// --- shadows ----------------------------------------------------------------------

// A floor (index 0) at y = -10 with a box (index 1) between it and the light.
struct FloorCase {
    const char* name;
    uint8_t floor_receives;
    uint8_t box_casts;
    Vector3 camera, box, light;
    Vector3 target;   // point of the floor the camera ray is aimed at
    int32_t shadow_code;
    int32_t remembered_after;
};

TEST(Shadows, FlagsAndTheFullSearch) {
    const Vector3 front = {0, 0, -100}, above = {0, 40, 0};
    const FloorCase cases[] = {
        {"blocked by the box", 1, 1, front, {0, 10, 0}, {0, 50, 0}, {0, -10, 1},
         shadow_code_of(1, 0), 1},
        {"a box without casts_shadow never blocks", 1, 0, front, {0, 10, 0}, {0, 50, 0},
         {0, -10, 1}, 0, NO_OCCLUDER},
        {"a floor without receives_shadow casts no shadow ray", 0, 1, front, {0, 10, 0},
         {0, 50, 0}, {0, -10, 1}, 0, 5},
        {"outside the box's shadow", 1, 1, front, {0, 10, 0}, {0, 50, 0}, {40, -10, 1}, 0,
         NO_OCCLUDER},
        {"box half way to a light one unit further in z", 1, 1, above, {30, 20, 0},
         {60, 50, 1}, {0, -10, 0}, shadow_code_of(1, 0), 1},
        {"the same with point and light at the same z: nothing blocks", 1, 1, above,
         {30, 20, 0}, {60, 50, 0}, {0, -10, 0}, 0, NO_OCCLUDER},
    };
    for (const FloorCase& c : cases) {
        ObjectSetup floor{};
        floor.type = OBJECT_PLANE;
        floor.position = {0, -10, 0};
        floor.receives_shadow = c.floor_receives;
        ObjectSetup box = box_setup(c.box, {5, 5, 5});
        box.casts_shadow = c.box_casts;
        box.receives_shadow = 1;
        TestScene t({floor, box}, {c.light}, c.camera);
        t.object(0).extent_min = {-100, 0, -100};
        t.object(0).extent_max = {100, 0, 100};
        finalise_scene(t.scene);
        TracerContext context{};
        context.last_occluder = 5;   // an index this scene does not have
        const GridSample s = t.trace_towards(context, c.target);
        EXPECT_EQ(s.object_code, 32) << c.name;
        EXPECT_EQ(s.shadow_code, c.shadow_code) << c.name;
        EXPECT_EQ(context.last_occluder, c.remembered_after) << c.name;
    }
}

TEST(Shadows, BlockedLightStopsLaterHighlights) {
    // Light 0 is blocked by the remembered sphere; light 1 (same place) adds
    // its diffuse term and is blocked too, but no light adds a highlight.
    ObjectSetup lit = sphere_setup({0, 0, 0}, 10);
    lit.receives_shadow = 1;
    ObjectSetup blocker = sphere_setup({0, 0, -300}, 5);
    blocker.casts_shadow = 1;
    TestScene t({lit, blocker}, {{0, 0, -100}, {0, 0, -100}}, {0, 0, -100});
    TracerContext context{};
    context.last_occluder = 1;
    const GridSample s = t.trace_towards(context, {0, 0, 0});
    EXPECT_EQ(s.shadow_code, shadow_code_of(1, 1));
    EXPECT_EQ(s.highlight, 0);
    // 2 x (102 - 63.75) = 76.5 + 25.5
    EXPECT_EQ(s.colour, grey(102));
}

// --- the nearest search ---------------------------------------------------------------

TEST(NearestSearch, MissResetsFlagsAndKeepsStaleValues) {
    TestScene t({sphere_setup({0, 0, 0}, 10)}, {{0, 0, -100}}, {0, 0, -100});
    TracerContext context{};
    GridSample s{};
    s.object_code = 40;
    s.shadow_code = 5;
    s.textured = 1;
    s.highlight = 1;
    s.box_face = 2;
    s.composite_part = 1;
    s.colour = 0x123456;
    s.tex_u = 7;
    s.tex_v = 9;
    s.pixel_x = 16;
    s.row_offset = 320;
    trace_sample(context, t.scene, {0, 1, 0}, s);
    EXPECT_EQ(s.object_code, 0);
    EXPECT_EQ(s.shadow_code, 0);
    EXPECT_EQ(s.textured, 0);
    EXPECT_EQ(s.highlight, 0);
    EXPECT_EQ(s.box_face, 0);
    EXPECT_EQ(s.composite_part, 0);
    EXPECT_EQ(s.colour, 0x123456u);
    EXPECT_EQ(s.tex_u, 7);
    EXPECT_EQ(s.tex_v, 9);
    EXPECT_EQ(s.pixel_x, 16);
    EXPECT_EQ(s.row_offset, 320);
}

TEST(NearestSearch, EqualDistancesKeepTheLowerIndex) {
    TestScene t({sphere_setup({0, 0, 0}, 10), sphere_setup({0, 0, 0}, 10)}, {{0, 0, -100}},
                {0, 0, -100});
    TracerContext context{};
    EXPECT_EQ(t.trace_towards(context, {0, 0, 0}).object_code, 32);
}

TEST(NearestSearch, HiddenBoxLeavesItsFaceAxis) {
    // A box (index 0) behind a larger sphere (index 1): a ray through both
    // keeps the box's face axis, a ray that meets only the sphere has 0.
    struct Case {
        const char* name;
        Vector3 target;
        uint8_t object_code;
        int32_t box_face;
    };
    const Case cases[] = {
        {"through sphere and box", {0, 0, 0}, 33, 2},
        {"through the sphere only", {7, 0, 0}, 33, 0},
    };
    for (const Case& c : cases) {
        TestScene t({box_setup({0, 0, 20}, {5, 5, 5}), sphere_setup({0, 0, 0}, 8)},
                    {{0, 0, -100}}, {0, 0, -100});
        TracerContext context{};
        const GridSample s = t.trace_towards(context, c.target);
        EXPECT_EQ(s.object_code, c.object_code) << c.name;
        EXPECT_EQ(s.box_face, c.box_face) << c.name;
    }
    // A box alone reports the face it was hit through.
    TestScene t({box_setup({0, -20, 0}, {5, 5, 5})}, {{0, 0, -100}}, {0, 0, -100});
    TracerContext context{};
    EXPECT_EQ(t.trace_towards(context, {0, -20, -5}).box_face, 2);   // the front face
    EXPECT_EQ(t.trace_towards(context, {0, -15, 0}).box_face, 1);    // the top face
}

TEST(NearestSearch, CompositePartFollowsTheHitComposite) {
    // Composite 0 shows its cavity wall (part 1) head-on; composite 1, off to
    // the side and tested later, is missed. The sample and its light must
    // describe composite 0.
    ObjectSetup seen = box_minus_sphere({0, 0, 0}, {30, 30, 30}, {0, 0, -23}, 15);
    ObjectSetup aside = box_minus_sphere({200, 0, 0}, {30, 30, 30}, {200, 0, 0}, 10);
    TestScene t({seen, aside}, {{0, 0, -100}}, {0, 0, -128});
    TracerContext context{};
    const GridSample s = t.trace_towards(context, {0, 0, 0});
    EXPECT_EQ(s.object_code, 32);
    EXPECT_EQ(s.composite_part, 1);
    EXPECT_NE(s.colour, grey(26));   // the cavity wall faces the camera, so it is lit

    TestScene single({seen}, {{0, 0, -100}}, {0, 0, -128});
    const GridSample alone = single.trace_towards(context, {0, 0, 0});
    EXPECT_EQ(alone.colour, s.colour);
}

// --- integer conventions and texture coordinates ----------------------------------------

TEST(TextureIntegers, RoundingConventions) {
    struct Case {
        float value;
        int32_t low_8, modulo;
    };
    const Case cases[] = {
        {0.5f, 0, 0},    {1.5f, 2, 2},       {2.5f, 2, 2},        {126.5f, 126, 126},
        {-0.5f, 0, 0},   {-1.0f, 255, 0},    {-1.5f, 254, 254},   {255.0f, 255, 0},
        {256.0f, 0, 1},  {255.5f, 0, 1},     {-255.0f, 1, 1},    {NAN, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(low_8_bits(c.value), c.low_8) << c.value;
        EXPECT_EQ(modulo_255(c.value), c.modulo) << c.value;
    }
}

// Runs both mapping steps for a hit at object-space point q.
// `found` holds the composite part (and a box part's face) of the hit.
GridSample map(const HitRecord& found, SceneObject& o, Vector3 q,
               GridSample start = GridSample{}) {
    GridSample s = start;
    HitRecord hit = found;
    const Vector3 m = mapping_vector(o, hit, s, q);
    map_texture(o, m, s, q, hit);
    return s;
}

const std::vector<uint32_t> texels(TEXTURE_TEXELS, 0);

struct CoordinateCase {
    const char* name;
    Vector3 q;
    int32_t u, v;
};

void expect_coordinates(const HitRecord& found, SceneObject& o,
                        const std::vector<CoordinateCase>& cases) {
    for (const CoordinateCase& c : cases) {
        const GridSample s = map(found, o, c.q);
        EXPECT_EQ(s.textured, 1) << c.name;
        EXPECT_EQ(s.tex_u, c.u) << c.name;
        EXPECT_EQ(s.tex_v, c.v) << c.name;
    }
}

TEST(TextureCoordinates, Sphere) {
    TestScene t({sphere_setup({0, 0, 0}, 10)}, {}, {0, 0, -100});
    SceneObject& o = t.object(0);
    o.has_texture = 1;
    o.texture = texels.data();
    const HitRecord found{};
    expect_coordinates(found, o,
                       {
                           {"top pole: v 0, u from 0/0", {0, 10, 0}, 0, 0},
                           // sin of the float nearest pi is not 0, so u is acos(0)
                           {"bottom pole: 256 modulo 255", {0, -10, 0}, 128, 1},
                           {"equator where mx = -1: 256 modulo 255", {10, 0, 0}, 1, 128},
                           {"equator where mx = 1", {-10, 0, 0}, 0, 128},
                           {"equator, front", {0, 0, -10}, 128, 128},
                           {"mirrored in z", {6, 0, 8}, 180, 128},
                           {"mirrored in z, other side", {6, 0, -8}, 180, 128},
                       });
}

TEST(TextureCoordinates, BoxFacesAndPlane) {
    ObjectSetup plane{};
    plane.type = OBJECT_PLANE;
    TestScene t({box_setup({5, 5, 5}, {20, 80, 20}), plane}, {}, {0, 0, -100});
    SceneObject& p = t.object(1);
    p.extent_min = {-200, 0, -200};
    p.extent_max = {200, 0, 200};
    finalise_scene(t.scene);
    SceneObject& b = t.object(0);
    b.has_texture = p.has_texture = 1;
    const HitRecord found{};
    struct FaceCase {
        int32_t face;
        Vector3 q;
        int32_t u, v;
    };
    const FaceCase faces[] = {
        {0, {20, -80, -20}, 0, 0},   {0, {20, 80, 20}, 255, 255}, {1, {-20, 80, -20}, 0, 0},
        {1, {20, -80, 20}, 255, 255}, {2, {0, 0, 20}, 128, 128},   {2, {-20, -80, 20}, 0, 0},
    };
    for (const FaceCase& f : faces) {
        GridSample start{};
        start.box_face = f.face;
        const GridSample s = map(found, b, f.q, start);
        EXPECT_EQ(s.tex_u, f.u) << f.face << " " << f.q.y;
        EXPECT_EQ(s.tex_v, f.v) << f.face << " " << f.q.y;
    }
    expect_coordinates(found, p,
                       {
                           {"lower corner", {-200, 0, -200}, 0, 0},
                           {"centre: 127.5 rounds to even", {0, 0, 0}, 128, 128},
                           {"near the upper limit: 255 modulo 255", {199.9f, 0, 199.9f}, 0, 0},
                           {"just inside", {198, 0, 198}, 254, 254},
                       });
}

TEST(TextureCoordinates, Cylinder) {
    ObjectSetup c = sphere_setup({0, 32, 0}, 16);
    c.type = OBJECT_CYLINDER;
    TestScene t({c}, {}, {0, 0, -100});
    SceneObject& o = t.object(0);
    o.extent_min.z = -160;
    o.extent_max.z = 160;
    finalise_scene(t.scene);
    o.has_texture = 1;
    const HitRecord found{};
    // v subtracts the world y of the position and the upper limit: (0 - 32 - 160) * 0.796875
    expect_coordinates(found, o,
                       {
                           {"mx = 1", {16, 0, 0}, 0, 103},
                           {"mx = -1: 256, low 8 bits", {-16, 0, 0}, 0, 103},
                           {"front", {0, 192, -16}, 128, 0},
                           {"mirrored", {0, 192, 16}, 128, 0},
                       });
    // The mapping vector is the object-space normal the normal step turns.
    GridSample s{};
    const Vector3 m = mapping_vector(o, found, s, {0, 5, -16});
    EXPECT_EQ(m.z, -1.0f);
    EXPECT_EQ(m.y, 0.0f);
}

TEST(TextureCoordinates, UntexturedObjectKeepsOldCoordinates) {
    TestScene t({sphere_setup({0, 0, 0}, 10)}, {}, {0, 0, -100});
    SceneObject& o = t.object(0);
    o.colour[1] = 100;
    GridSample s{};
    s.textured = 1;
    s.tex_u = 11;
    s.tex_v = 12;
    HitRecord hit{};
    hit.lit[0] = 5;
    const Vector3 m = mapping_vector(o, hit, s, {0, 10, 0});
    map_texture(o, m, s, {0, 10, 0}, hit);
    EXPECT_EQ(s.textured, 0);
    EXPECT_EQ(s.tex_u, 11);
    EXPECT_EQ(s.tex_v, 12);
    EXPECT_EQ(hit.surface_colour[0], 255.0f);
    EXPECT_EQ(hit.surface_colour[1], 100.0f);
    EXPECT_EQ(hit.lit[0], 0.0f);
}

TEST(TextureCoordinates, CompositeParts) {
    // A sphere of radius 54 minus a box of half size 50 (slot 1's shape).
    ObjectSetup c = sphere_setup({0, 0, 0}, 54);
    c.type = OBJECT_COMPOSITE;
    c.part_types[0] = OBJECT_SPHERE;
    c.part_types[1] = OBJECT_BOX;
    c.sub_half_size = {50, 50, 50};
    TestScene t({c}, {}, {0, 0, -128});
    SceneObject& o = t.object(0);
    o.has_texture = 1;

    HitRecord found{};
    found.composite_part = 0;
    // The sphere part cuts to the low 8 bits: 256 becomes 0, not 1.
    GridSample s = map(found, o, {54, 0, 0});
    EXPECT_EQ(s.composite_part, 0);
    EXPECT_EQ(s.tex_u, 0);
    EXPECT_EQ(s.tex_v, 128);

    // The carved box subtracts its half size; its face is the one the hit
    // names (the axis of the second end of its span).
    found.composite_part = 1;
    found.part_face = 0;
    struct Case {
        const char* name;
        Vector3 q;
        int32_t u, v;
    };
    const Case cases[] = {
        {"lower edge: -255 gives 1", {50, -50, -50}, 1, 1},
        {"upper edge: 0", {50, 50, 50}, 0, 0},
        {"just below the upper edge: -1 gives 255", {50, 49.6f, 0}, 255, 128},
    };
    for (const Case& k : cases) {
        s = map(found, o, k.q);
        EXPECT_EQ(s.composite_part, 1) << k.name;
        EXPECT_EQ(s.box_face, 0) << k.name;
        EXPECT_EQ(s.tex_u, k.u) << k.name;
        EXPECT_EQ(s.tex_v, k.v) << k.name;
    }

    // A box as part 0 maps like a plain box, with the face of its first end.
    ObjectSetup d = box_minus_sphere({0, 0, 0}, {20, 80, 20}, {0, 0, 0}, 32);
    TestScene u({d}, {}, {0, 0, -128});
    SceneObject& q = u.object(0);
    q.has_texture = 1;
    found.composite_part = 0;
    found.part_face = 0;
    s = map(found, q, {20, 80, 20});
    EXPECT_EQ(s.box_face, 0);
    EXPECT_EQ(s.tex_u, 255);
    EXPECT_EQ(s.tex_v, 255);
}

}  // namespace
