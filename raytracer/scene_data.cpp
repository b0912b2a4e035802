// The nine scenes of the show, slot by slot, and their constructors. Positions
// are (x, y, z); materials ambient / diffuse / specular; every object is white
// and every scene has one light. Key times are milliseconds of scene time.
#include "raytracer/raytracer.h"
#include "raytracer/scene_builder.h"

namespace {

constexpr MaterialSpec material(float ambient, float diffuse, float specular) {
    return {ambient, diffuse, specular, 0, 0};
}
constexpr MaterialSpec shadowed(float ambient, float diffuse, float specular) {
    return {ambient, diffuse, specular, 1, 1};
}
constexpr MaterialSpec receiving(float ambient, float diffuse, float specular) {
    return {ambient, diffuse, specular, 0, 1};
}

constexpr ObjectSpec sphere(Vector3 position, float radius, MaterialSpec m) {
    ObjectSpec s{};
    s.type = OBJECT_SPHERE;
    s.position = position;
    s.radius = radius;
    s.material = m;
    return s;
}

constexpr ObjectSpec box(Vector3 position, Vector3 half_size, MaterialSpec m) {
    ObjectSpec s{};
    s.type = OBJECT_BOX;
    s.position = position;
    s.half_size = half_size;
    s.material = m;
    return s;
}

// A tube along object-space y from y_min to y_max, turned by `angle_x`.
constexpr ObjectSpec cylinder(Vector3 position, float radius, float y_min, float y_max,
                              float angle_x, MaterialSpec m) {
    ObjectSpec s{};
    s.type = OBJECT_CYLINDER;
    s.position = position;
    s.radius = radius;
    s.extent_min = Vector3{0.0f, 0.0f, y_min};
    s.extent_max = Vector3{0.0f, 0.0f, y_max};
    s.angles[0] = angle_x;
    s.material = m;
    return s;
}

// A rectangle in object-space y = 0, x and z from -half to +half.
constexpr ObjectSpec plane(Vector3 position, float half, float angle_x, MaterialSpec m) {
    ObjectSpec s{};
    s.type = OBJECT_PLANE;
    s.position = position;
    s.extent_min = Vector3{-half, 0.0f, -half};
    s.extent_max = Vector3{half, 0.0f, half};
    s.angles[0] = angle_x;
    s.material = m;
    return s;
}

constexpr PartSpec sphere_part(Vector3 position, float radius) {
    return {OBJECT_SPHERE, position, radius, Vector3{0.0f, 0.0f, 0.0f}};
}
constexpr PartSpec box_part(Vector3 position, Vector3 half_size) {
    return {OBJECT_BOX, position, 0.0f, half_size};
}

// Part 0 (the object itself, at `position`) minus `carved`.
constexpr ObjectSpec box_minus(Vector3 position, Vector3 half_size, PartSpec carved,
                               MaterialSpec m) {
    ObjectSpec s = box(position, half_size, m);
    s.type = OBJECT_COMPOSITE;
    s.own_part_type = OBJECT_BOX;
    s.sub = carved;
    return s;
}
constexpr ObjectSpec sphere_minus(Vector3 position, float radius, PartSpec carved,
                                  MaterialSpec m) {
    ObjectSpec s = sphere(position, radius, m);
    s.type = OBJECT_COMPOSITE;
    s.own_part_type = OBJECT_SPHERE;
    s.sub = carved;
    return s;
}

template <typename T, int N>
constexpr uint8_t count(const T (&)[N]) {
    return uint8_t(N);
}

// SLOT_CREDIT_0: a tall box with a ball carved out of its middle, a smaller ball inside.
constexpr ObjectSpec SLOT_0[] = {
    box_minus({0, 0, 0}, {20, 80, 20}, sphere_part({0, 0, 0}, 32), material(0.1f, 0.4f, 0.4f)),
    sphere({0, 0, 0}, 25, material(0.1f, 0.4f, 0.4f)),
};

// SLOT_CREDIT_1: a ball with a cube carved out of it.
constexpr ObjectSpec SLOT_1[] = {
    sphere_minus({22, -10, 0}, 54, box_part({22, -10, 0}, {50, 50, 50}),
                 material(0.1f, 0.4f, 0.4f)),
};

// SLOT_CREDIT_2: a cube with a ball carved out (the timeline pulses the ball's radius).
constexpr ObjectSpec SLOT_2[] = {
    box_minus({16, 16, 0}, {30, 30, 30}, sphere_part({16, 16, 0}, 24),
              material(0.1f, 0.5f, 0.5f)),
};

// SLOT_CREDIT_3: a cube hollowed by a ball set above its centre, a small cube above it.
constexpr ObjectSpec SLOT_3[] = {
    box_minus({0, -15, 0}, {30, 30, 30}, sphere_part({0, 10, 0}, 45),
              material(0.1f, 0.4f, 0.4f)),
    box({0, 15, 0}, {15, 15, 15}, material(0.3f, 0.4f, 0.4f)),
};

// SLOT_CREDIT_4: a box with a ball carved from its front, a smaller ball in the hollow.
constexpr ObjectSpec SLOT_4[] = {
    box_minus({16, -16, 0}, {30, 32, 30}, sphere_part({16, -16, -16}, 31),
              material(0.1f, 0.5f, 0.4f)),
    sphere({16, -16, -16}, 24, material(0.4f, 0.3f, 0.3f)),
};

// SLOT_GREETINGS: four tubes along the world z axis and an upright wall at
// z = 128 spanning x and y from -200 to 200; the angle stands them up. Tube 3
// ends at the wall, the others reach behind it.
constexpr float UPRIGHT = 1.570796f;
constexpr ObjectSpec SLOT_5[] = {
    cylinder({32, 32, 0}, 16, -160, 160, UPRIGHT, material(0.2f, 0.3f, 0.3f)),
    cylinder({-32, 32, 0}, 16, -160, 160, UPRIGHT, material(0.2f, 0.3f, 0.3f)),
    cylinder({32, -32, 0}, 16, -160, 160, UPRIGHT, material(0.2f, 0.3f, 0.3f)),
    cylinder({-32, -32, 0}, 16, -128, 160, UPRIGHT, material(0.2f, 0.3f, 0.3f)),
    plane({0, 0, 128}, 200, UPRIGHT, material(0.17f, 0.5f, 0.5f)),
};

// SLOT_TITLE: one ball (the title text is drawn into its texture).
constexpr ObjectSpec SLOT_6[] = {
    sphere({0, 0, 0}, 32, material(0.3f, 0.3f, 0.3f)),
};

// SLOT_FLOOR: a floor with six boxes, seen from a camera that circles them and then
// moves along +z; the small box 6 drops and slides.
constexpr MaterialSpec SLOT_7_BOX = shadowed(0.2f, 0.3f, 0.3f);
constexpr ObjectSpec SLOT_7[] = {
    plane({0, -32, 0}, 156, 0.0f, receiving(0.2f, 0.3f, 0.3f)),
    box({24, -24, 0}, {5, 25, 60}, SLOT_7_BOX),
    box({-24, -24, 0}, {5, 25, 60}, SLOT_7_BOX),
    box({0, -44, 0}, {10, 15, 160}, SLOT_7_BOX),
    box({0, 0, 0}, {40, 5, 50}, SLOT_7_BOX),
    box({0, -20, 60}, {30, 20, 5}, SLOT_7_BOX),
    box({0, 20, -60}, {6, 6, 6}, SLOT_7_BOX),
};
constexpr PositionKeySpec SLOT_7_OBJECT_6[] = {
    {0, {0, 20, -60}}, {10000, {0, -25, -60}}, {25000, {0, -25, 132}}};
constexpr PositionKeySpec SLOT_7_CAMERA[] = {
    {0, {0, -22, -100}}, {2500, {158, -22, 32}},  {5000, {0, -22, 132}},
    {7500, {-158, -22, 32}}, {10000, {0, -22, -100}}, {25000, {0, -22, 92}}};
constexpr RotationKeySpec SLOT_7_CAMERA_TURN[] = {
    {0, {0.2f, 0.0f, 0.0f}},           {2500, {0.2f, -1.570796f, 0.0f}},
    {5000, {0.2f, -3.141592f, 0.0f}},  {7500, {0.2f, -4.712388f, 0.0f}},
    {10000, {0.2f, -6.283184f, 0.0f}}};
constexpr PositionTrackSpec SLOT_7_POSITION_TRACKS[] = {
    {6, SLOT_7_OBJECT_6, count(SLOT_7_OBJECT_6)},
    {CAMERA_TRACK, SLOT_7_CAMERA, count(SLOT_7_CAMERA)}};
constexpr RotationTrackSpec SLOT_7_ROTATION_TRACKS[] = {
    {CAMERA_TRACK, SLOT_7_CAMERA_TURN, count(SLOT_7_CAMERA_TURN)}};

// SLOT_SLAB: a slab with boxes that move in turns and a ball, under a camera
// that rises and turns. Object 6's second key is earlier than its first, so its
// first segment is never played.
constexpr MaterialSpec SLOT_8_MATERIAL = shadowed(0.3f, 0.3f, 0.3f);
constexpr ObjectSpec SLOT_8[] = {
    box({0, -16, 0}, {25, 5, 60}, SLOT_8_MATERIAL),
    box({0, 40, -50}, {6, 6, 6}, SLOT_8_MATERIAL),
    box({0, 60, -20}, {15, 36, 15}, SLOT_8_MATERIAL),
    box({-60, 0, 20}, {36, 10, 10}, SLOT_8_MATERIAL),
    box({60, 0, 20}, {36, 10, 10}, SLOT_8_MATERIAL),
    box({0, -115, 80}, {20, 100, 20}, SLOT_8_MATERIAL),
    sphere({-40, 1, 20}, 12, SLOT_8_MATERIAL),
};
constexpr PositionKeySpec SLOT_8_OBJECT_1[] = {
    {0, {0, 40, -50}},     {5000, {0, -5, -50}},  {7500, {0, -5, -20}}, {9500, {0, -5, -20}},
    {12500, {0, -5, 20}},  {13000, {0, -5, 20}},  {13500, {-40, -5, 20}}};
constexpr PositionKeySpec SLOT_8_OBJECT_2[] = {
    {7500, {0, 60, -20}}, {8500, {0, 37, -20}}, {9500, {0, 60, -20}}};
constexpr PositionKeySpec SLOT_8_OBJECT_3[] = {
    {12500, {-60, 0, 20}}, {13500, {-35, 0, 20}}, {15000, {-60, 0, 20}}};
constexpr PositionKeySpec SLOT_8_OBJECT_4[] = {
    {12500, {60, 0, 20}}, {13500, {35, 0, 20}}, {15000, {60, 0, 20}}};
constexpr PositionKeySpec SLOT_8_OBJECT_5[] = {{16500, {0, -115, 80}}, {19000, {0, -25, 80}}};
constexpr PositionKeySpec SLOT_8_OBJECT_6[] = {
    {13500, {-40, -5, 20}}, {13375, {0, -5, 20}}, {16500, {0, -10, 80}}, {19000, {0, 85, 80}}};
constexpr PositionKeySpec SLOT_8_CAMERA[] = {{0, {0, 10, -100}}, {25000, {100, 110, 0}}};
constexpr RotationKeySpec SLOT_8_CAMERA_TURN[] = {
    {0, {0.0f, 0.0f, 0.0f}}, {25000, {0.785398f, -0.785398f, 0.0f}}};
constexpr PositionTrackSpec SLOT_8_POSITION_TRACKS[] = {
    {1, SLOT_8_OBJECT_1, count(SLOT_8_OBJECT_1)},
    {2, SLOT_8_OBJECT_2, count(SLOT_8_OBJECT_2)},
    {3, SLOT_8_OBJECT_3, count(SLOT_8_OBJECT_3)},
    {4, SLOT_8_OBJECT_4, count(SLOT_8_OBJECT_4)},
    {5, SLOT_8_OBJECT_5, count(SLOT_8_OBJECT_5)},
    {6, SLOT_8_OBJECT_6, count(SLOT_8_OBJECT_6)},
    {CAMERA_TRACK, SLOT_8_CAMERA, count(SLOT_8_CAMERA)}};
constexpr RotationTrackSpec SLOT_8_ROTATION_TRACKS[] = {
    {CAMERA_TRACK, SLOT_8_CAMERA_TURN, count(SLOT_8_CAMERA_TURN)}};

// A scene without tracks.
constexpr SceneSpec still(float camera_z, Vector3 light, const ObjectSpec* objects,
                          uint8_t object_count) {
    return {camera_z, light, objects, object_count, nullptr, 0, nullptr, 0, false};
}

constexpr SceneSpec SCENES[SCENE_COUNT] = {
    still(-128, {0, 0, -128}, SLOT_0, count(SLOT_0)),
    still(-128, {22, 110, -110}, SLOT_1, count(SLOT_1)),
    still(-128, {-32, 24, -124}, SLOT_2, count(SLOT_2)),
    still(-128, {0, -45, -115}, SLOT_3, count(SLOT_3)),
    still(-128, {0, 16, -32}, SLOT_4, count(SLOT_4)),
    still(-160, {0, 0, 0}, SLOT_5, count(SLOT_5)),
    still(-128, {0, 0, -64}, SLOT_6, count(SLOT_6)),
    {-100, {0, 64, -100}, SLOT_7, count(SLOT_7), SLOT_7_POSITION_TRACKS,
     count(SLOT_7_POSITION_TRACKS), SLOT_7_ROTATION_TRACKS, count(SLOT_7_ROTATION_TRACKS), true},
    {-128, {0, 32, -64}, SLOT_8, count(SLOT_8), SLOT_8_POSITION_TRACKS,
     count(SLOT_8_POSITION_TRACKS), SLOT_8_ROTATION_TRACKS, count(SLOT_8_ROTATION_TRACKS),
     false},
};

}  // namespace

void build_scene(int slot, Scene& scene) { build_scene_from_spec(scene, SCENES[slot]); }

void build_scene_0(Scene& scene) { build_scene(0, scene); }
void build_scene_1(Scene& scene) { build_scene(1, scene); }
void build_scene_2(Scene& scene) { build_scene(2, scene); }
void build_scene_3(Scene& scene) { build_scene(3, scene); }
void build_scene_4(Scene& scene) { build_scene(4, scene); }
void build_scene_5(Scene& scene) { build_scene(5, scene); }
void build_scene_6(Scene& scene) { build_scene(6, scene); }
void build_scene_7(Scene& scene) { build_scene(7, scene); }
void build_scene_8(Scene& scene) { build_scene(8, scene); }
