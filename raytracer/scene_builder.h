// The scenes as data: one SceneSpec per slot, read by one builder that follows
// the same steps for every slot. Internal to the ray tracer.
#pragma once

#include <cstdint>

#include "raytracer/raytracer.h"

// The carved part of a composite: its shape, position and size.
struct PartSpec {
    uint8_t type;          // OBJECT_SPHERE, OBJECT_BOX or OBJECT_CYLINDER
    Vector3 position;
    float radius;          // sphere, cylinder
    Vector3 half_size;     // box
};

struct MaterialSpec {
    float ambient, diffuse, specular;
    uint8_t casts_shadow, receives_shadow;
};

// One object. Only the fields of its shape are meaningful: a plane's limits are
// the x and z components of the extents, a cylinder's the z components.
struct ObjectSpec {
    uint8_t type;
    Vector3 position;
    float radius;
    Vector3 half_size;
    Vector3 extent_min, extent_max;
    float angles[3];
    MaterialSpec material;
    uint8_t own_part_type;  // composite: shape of the object itself
    PartSpec sub;           // composite: the carved part
};

struct PositionKeySpec {
    uint32_t time;
    Vector3 position;
};

struct RotationKeySpec {
    uint32_t time;
    float angles[3];
};

constexpr int CAMERA_TRACK = -1;

// A track of object `target`, or of the camera when target is CAMERA_TRACK.
struct PositionTrackSpec {
    int target;
    const PositionKeySpec* keys;
    uint8_t key_count;
};

struct RotationTrackSpec {
    int target;
    const RotationKeySpec* keys;
    uint8_t key_count;
};

struct SceneSpec {
    float camera_z;                 // camera start (0, 0, camera_z)
    Vector3 light;                  // the one light
    const ObjectSpec* objects;
    uint8_t object_count;
    const PositionTrackSpec* position_tracks;
    uint8_t position_track_count;
    const RotationTrackSpec* rotation_tracks;
    uint8_t rotation_track_count;
    bool camera_tangents;           // compute_track_tangents on the camera position track
};

// Fills a zero-filled scene (tables attached) from its spec.
void build_scene_from_spec(Scene& scene, const SceneSpec& spec);
