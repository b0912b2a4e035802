// The nine scenes as constructed, their tracks where they matter, the driver's
// scene steps, and golden frames of a few (slot, time) pairs.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "driver/demo.h"
#include "driver/steps.h"
#include "platform/backend.h"
#include "platform/offline/offline.h"
#include "raytracer/raytracer.h"
#include "golden_image.h"
#include "offline_demo.h"
#include "scene_fixture.h"

namespace {

// Compares with exact float equality, so expected values must be ones the code reaches without
// rounding. The checks are non-fatal: a wrong x still lets y and z be reported, and `what` tells
// which vector of the test it was.
void expect_vector(Vector3 v, float x, float y, float z, const char* what) {
    EXPECT_EQ(v.x, x) << what;
    EXPECT_EQ(v.y, y) << what;
    EXPECT_EQ(v.z, z) << what;
}

// --- construction -----------------------------------------------------------------

TEST(SceneConstruction, EachSlotHasItsObjectsCameraAndLight) {
    struct Case {
        int slot;
        // Slots 7 and 8 fill all seven places and so have no closing 0, which is why the counting
        // loop below also stops at 7.
        uint8_t types[7];   // object types; 0 ends the list
        float camera_z;
        Vector3 light;
    };
    const uint8_t S = OBJECT_SPHERE, B = OBJECT_BOX, C = OBJECT_CYLINDER, P = OBJECT_PLANE,
                  K = OBJECT_COMPOSITE;
    const Case cases[] = {
        {0, {K, S}, -128, {0, 0, -128}},          {1, {K}, -128, {22, 110, -110}},
        {2, {K}, -128, {-32, 24, -124}},          {3, {K, B}, -128, {0, -45, -115}},
        {4, {K, S}, -128, {0, 16, -32}},          {5, {C, C, C, C, P}, -160, {0, 0, 0}},
        {6, {S}, -128, {0, 0, -64}},              {7, {P, B, B, B, B, B, B}, -100, {0, 64, -100}},
        {8, {B, B, B, B, B, B, S}, -128, {0, 32, -64}},
    };
    for (const Case& c : cases) {
        OwnedScene fixture(c.slot);
        const Scene& scene = fixture.scene;
        int count = 0;
        while (count < 7 && c.types[count] != 0) ++count;
        // Fatal, because the loop below indexes scene.objects up to the expected count; a shorter
        // scene must not get that far.
        ASSERT_EQ(scene.object_count, count) << "slot " << c.slot;
        ASSERT_EQ(scene.light_count, 1) << "slot " << c.slot;
        for (int i = 0; i < count; ++i) {
            const SceneObject& o = *scene.objects[i];
            EXPECT_EQ(o.type, c.types[i]) << "slot " << c.slot << " object " << i;
            // 765 is 3 * 255, the sum for a white object.
            EXPECT_EQ(o.colour[0] + o.colour[1] + o.colour[2], 765.0f);
            EXPECT_EQ(o.has_texture, 0);
            EXPECT_EQ(o.type == OBJECT_COMPOSITE, o.sub_object != nullptr);
        }
        // The ray origin is stored apart from the camera position, and the two must agree in a
        // scene that has not been animated yet.
        expect_vector(scene.ray_origin, 0, 0, c.camera_z, "ray origin");
        expect_vector(scene.camera->position, 0, 0, c.camera_z, "camera");
        expect_vector(scene.lights[0]->position, c.light.x, c.light.y, c.light.z, "light");
        // The track is dereferenced for every slot, so an untracked camera is one with a key count
        // of 0, not one with a null track.
        const bool tracked = c.slot >= 7;
        EXPECT_EQ(scene.camera_position_track->key_count != 0, tracked) << "slot " << c.slot;
    }
}

// Both part types are read from the composite itself, while the shape of the carved part is read
// from its sub_object, whose own type stays 0. The size that does not apply is expected to be
// zero: a carved sphere has no half size, a carved box no radius.
TEST(SceneConstruction, CompositeCarvedPartsTakeOnlyPositionAndSize) {
    struct Case {
        int slot;
        uint8_t own, carved;
        Vector3 carved_position;
        float carved_radius;
        Vector3 carved_half_size;
    };
    const Case cases[] = {
        {0, OBJECT_BOX, OBJECT_SPHERE, {0, 0, 0}, 32, {0, 0, 0}},
        {1, OBJECT_SPHERE, OBJECT_BOX, {22, -10, 0}, 0, {50, 50, 50}},
        {2, OBJECT_BOX, OBJECT_SPHERE, {16, 16, 0}, 24, {0, 0, 0}},
        {3, OBJECT_BOX, OBJECT_SPHERE, {0, 10, 0}, 45, {0, 0, 0}},
        {4, OBJECT_BOX, OBJECT_SPHERE, {16, -16, -16}, 31, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        OwnedScene fixture(c.slot);
        const SceneObject& q = *fixture.scene.objects[0];
        EXPECT_EQ(q.part_types[0], c.own) << "slot " << c.slot;
        EXPECT_EQ(q.part_types[1], c.carved) << "slot " << c.slot;
        const SceneObject& s = *q.sub_object;
        expect_vector(s.position, c.carved_position.x, c.carved_position.y, c.carved_position.z,
                      "carved position");
        EXPECT_EQ(s.radius, c.carved_radius) << "slot " << c.slot;
        expect_vector(s.half_size, c.carved_half_size.x, c.carved_half_size.y,
                      c.carved_half_size.z, "carved half size");
        EXPECT_EQ(s.type, 0);
        EXPECT_EQ(s.angles[0] + s.angles[1] + s.angles[2], 0.0f);
        // The cosine of an angle of 0 is 1, so this entry must be set even though the angles
        // beside it stay zero.
        EXPECT_EQ(s.cos_angles[0], 1.0f);
    }
}

TEST(SceneConstruction, SlotFiveStandsTubesAndWallUpright) {
    OwnedScene fixture(5);
    const Scene& scene = fixture.scene;
    // A quarter turn, pi / 2 to six decimals. The comparison is exact, so a constant with more
    // digits in the scene would fail here.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(scene.objects[i]->angles[0], 1.570796f) << i;
    EXPECT_EQ(scene.objects[3]->extent_min.z, -128.0f);   // the tube that ends at the wall
    // This tube reaches back to z -160, the depth at which slot 5's camera stands.
    EXPECT_EQ(scene.objects[2]->extent_min.z, -160.0f);
    EXPECT_EQ(scene.objects[4]->tex_u_scale[0], 0.6375f);
    EXPECT_EQ(scene.objects[4]->tex_v_scale[0], 0.6375f);
}

// --- tracks -----------------------------------------------------------------------------

TEST(SceneTracks, SlotSevenCameraGetsTangentsFromItsNeighbours) {
    // The expected tangents are zero at the first and last key, which have a neighbour on one side
    // only; the four keys between them carry the non-zero ones.
    OwnedScene fixture(7);
    const PositionTrack& track = *fixture.scene.camera_position_track;
    ASSERT_EQ(track.key_count, 6);
    const Vector3 expected[6] = {{0, 0, 0}, {0, 0, 116}, {-158, 0, 0},
                                 {0, 0, -116}, {79, 0, 30}, {0, 0, 0}};
    for (int i = 0; i < 6; ++i)
        expect_vector(track.keys[i].tangent, expected[i].x, expected[i].y, expected[i].z,
                      "camera tangent");
    // No other track of any scene has tangents.
    const PositionTrack& box = *fixture.scene.object_position_tracks[6];
    for (int i = 0; i < box.key_count; ++i)
        expect_vector(box.keys[i].tangent, 0, 0, 0, "object tangent");
}

TEST(SceneTracks, SlotSevenCameraStopsTurningAtTenSeconds) {
    OwnedScene fixture(7);
    Scene& scene = fixture.scene;
    animate_camera(scene, 9960);
    // A copy, not a reference: the next animate_camera call writes to the same camera, and a
    // reference would compare it with itself.
    const Camera before = *scene.camera;
    // Nearly a full turn (2 * pi is about 6.283), which shows that the camera really has turned
    // before the angles are expected to stand still.
    EXPECT_LT(before.angles[1], -6.2f);
    animate_camera(scene, 17000);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(scene.camera->angles[k], before.angles[k]) << k;
    EXPECT_NE(scene.camera->position.z, before.position.z);   // while it keeps moving
}

TEST(SceneTracks, SlotEightSphereSkipsItsOutOfOrderFirstKey) {
    OwnedScene fixture(8);
    Scene& scene = fixture.scene;
    // A reference into the scene, so p shows the new position after each animate_objects call.
    const Vector3& p = scene.objects[6]->position;
    // These times have to come first: the object still has its constructed position only because
    // no earlier call has moved it.
    for (uint32_t t : {0u, 5000u, 13374u}) {
        animate_objects(scene, t);
        expect_vector(p, -40, 1, 20, "before 13375 the constructed position");
    }
    animate_objects(scene, 13375);
    expect_vector(p, 0, -5, 20, "the second key");
    animate_objects(scene, 13500);   // the first key's time: still the second segment
    EXPECT_EQ(p.x, 0.0f);
    // A straight line from z 20 at 13375 to z 80 at 16500 would give 20 + 60 * 125 / 3125 = 22.4
    // here, so the bound also demands a slow start out of the key.
    EXPECT_LT(p.z, 21.0f);
    animate_objects(scene, 16500);
    expect_vector(p, 0, -10, 80, "the third key");
    animate_objects(scene, 18999);
    // Copied by value, since p itself follows the calls below.
    const Vector3 last = p;
    EXPECT_GT(last.y, 84.0f);
    for (uint32_t t : {19000u, 25000u}) {
        animate_objects(scene, t);
        expect_vector(p, last.x, last.y, last.z, "after the last key the last frame's position");
    }
}

TEST(SceneTracks, SlotEightBoxesMoveInTurn) {
    OwnedScene fixture(8);
    Scene& scene = fixture.scene;
    struct Case {
        uint32_t time;
        int object;
        Vector3 position;
    };
    // The times are not in ascending order (16500 is followed by 5000), so a keyed position must
    // not depend on the calls before it. At 13500 two boxes are checked, at mirrored x positions.
    const Case cases[] = {
        {7000, 2, {0, 60, -20}},   {8500, 2, {0, 37, -20}},   {12000, 3, {-60, 0, 20}},
        {13500, 3, {-35, 0, 20}},  {13500, 4, {35, 0, 20}},   {16500, 5, {0, -115, 80}},
        {5000, 1, {0, -5, -50}},   {12500, 1, {0, -5, 20}},
    };
    for (const Case& c : cases) {
        animate_objects(scene, c.time);
        const Vector3& p = scene.objects[c.object]->position;
        expect_vector(p, c.position.x, c.position.y, c.position.z, "keyed position");
    }
}

// --- the driver's steps --------------------------------------------------------------

TEST(SceneSteps, DriverObtainsBuildsAndReleasesTheNineScenes) {
    Demo demo = {};
    // Allocation alone leaves the scenes without objects but with grid and direction table already
    // filled; the objects come only with build_scenes.
    allocate_scenes(demo);
    ASSERT_NE(demo.tracer, nullptr);
    EXPECT_EQ(demo.tracer->last_occluder, NO_OCCLUDER);
    for (int k = 0; k < SCENE_COUNT; ++k) {
        const Scene& scene = *demo.state.scenes[k];
        EXPECT_EQ(scene.object_count, 0);
        // 74240 is 232 * 320, the offset of row 232 with 320 entries to a row.
        EXPECT_EQ(scene.sample_grid->samples[GRID_SAMPLES - 1].row_offset, 74240);
        // Row 120, column 160 of the table: the direction that points straight along z.
        EXPECT_EQ(scene.direction_table->directions[120 * 320 + 160].z, 1.0f);
    }
    build_scenes(demo);
    // The same counts as the type lists in EachSlotHasItsObjectsCameraAndLight give; a scene that
    // gains or loses an object needs both changed.
    const uint8_t counts[SCENE_COUNT] = {2, 1, 1, 2, 2, 5, 1, 7, 7};
    for (int k = 0; k < SCENE_COUNT; ++k)
        EXPECT_EQ(demo.state.scenes[k]->object_count, counts[k]) << k;
    release_scenes(demo);
    // Releasing must also clear the pointers, so that the demo keeps none to freed memory.
    for (int k = 0; k < SCENE_COUNT; ++k) EXPECT_EQ(demo.state.scenes[k], nullptr);
    EXPECT_EQ(demo.tracer, nullptr);
}

// --- golden frames ---------------------------------------------------------------------

struct Golden {
    int slot;
    int32_t time;
    // Sixteen lowercase hex digits, the form frame_hash prints.
    const char* hash;
};

// The frame against the golden hash; a differing frame is written as
// <suite>_slot<k>_<time>.ppm.
::testing::AssertionResult frame_matches(const std::vector<uint32_t>& frame, const Golden& golden,
                                         const char* suite) {
    // Suite, slot and time together keep the names apart, for instance UntexturedGolden_slot7_5000
    // and StartupGolden_slot7_5000.
    const std::string name = std::string(suite) + "_slot" + std::to_string(golden.slot) + "_" +
                             std::to_string(golden.time);
    return matches_golden(frame_hash(frame), golden.hash, name, frame.data(), FRAME_WIDTH,
                          FRAME_HEIGHT);
}

// Each frame starts from a zeroed buffer and a newly reset context, so nothing remembered from
// another render, such as the last occluder, can influence the hash.
std::vector<uint32_t> render_fresh(Scene& scene, int32_t time) {
    std::vector<uint32_t> frame(FRAME_PIXELS, 0);
    TracerContext context;
    reset_tracer_context(context);
    render_scene(context, frame.data(), scene, time);
    return frame;
}

// The constructed scenes alone, untextured: grey shading, shadows, highlights.
class UntexturedGolden : public ::testing::TestWithParam<Golden> {};

TEST_P(UntexturedGolden, FrameIsUnchanged) {
    // A new scene for each parameter, so the animation of one time cannot carry over into the
    // next.
    OwnedScene fixture(GetParam().slot);
    EXPECT_TRUE(frame_matches(render_fresh(fixture.scene, GetParam().time), GetParam(),
                              "UntexturedGolden"));
}

// Slots 7 and 8 are taken at times when their tracks are running; 8500 and 13500 are also times at
// which SlotEightBoxesMoveInTurn checks box positions.
INSTANTIATE_TEST_SUITE_P(
    Frames, UntexturedGolden,
    ::testing::Values(Golden{0, 0, "7b1944e711e3ff3d"}, Golden{1, 0, "a740a89475dd3cd7"},
                      Golden{3, 0, "d2aea62e7d0a7286"}, Golden{4, 0, "7e0ff92f285400f7"},
                      Golden{5, 0, "88b88e72ea8b38bd"}, Golden{6, 0, "f768e9873e0365a9"},
                      Golden{7, 5000, "1a942e94c161348f"}, Golden{7, 10000, "bd7de2c315335c8d"},
                      Golden{8, 8500, "cd2826c09de93cef"}, Golden{8, 13500, "6c75bd9eca25318e"}));

// The scenes as the show's start-up leaves them (textures generated and bound,
// the title drawn into "final.ctx"): what `tessaryl --scene` writes. The
// music plays no part in them (and without its thread they run as
// WebAssembly too).
class StartupGolden : public ::testing::TestWithParam<Golden> {};

TEST_P(StartupGolden, FrameIsUnchanged) {
    Demo demo;
    // Fatal, because the scenes are used right below and exist only after a successful start.
    ASSERT_TRUE(start_offline_demo(demo, false));
    const std::vector<uint32_t> frame =
        render_fresh(*demo.state.scenes[GetParam().slot], GetParam().time);
    // The frame is a vector of its own, so the demo can be shut down before the comparison.
    demo_shutdown(demo);
    EXPECT_TRUE(frame_matches(frame, GetParam(), "StartupGolden"));
}

// Each pair here is also in the untextured list. If only this suite fails, look at the textures or
// the start-up; if both fail, at the scenes or the renderer.
INSTANTIATE_TEST_SUITE_P(
    Frames, StartupGolden,
    ::testing::Values(Golden{0, 0, "fed5636fe2090dbd"}, Golden{1, 0, "89f2f08f2c5c82a5"},
                      Golden{3, 0, "9ec1c9546bc2397b"}, Golden{5, 0, "465544b0acf14998"},
                      Golden{6, 0, "11d81bc71f551965"}, Golden{7, 5000, "a0c3234c4b15f698"},
                      Golden{8, 13500, "5aad3b9a25d8c5c0"}));

}  // namespace
