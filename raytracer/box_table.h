// The box table of a scene (BoxTable in frame_cache.h): one ray against all
// boxes of a rotation group at once, BOX_LANES of them per step where the
// compiler targets SSE2. Each lane does the float operations of the one-box
// tests of shape_tests.h in the same order, so every result is that test's.
// Internal to the tracer.
#pragma once

#include <cstdint>

#include "raytracer/rotation_groups.h"

// Fills the table from the scene's boxes, their per-frame slab offsets and the
// rotation groups; the last step of prepare_frame.
void fill_box_table(Scene& scene);

// Camera rays: the distance of every box as box_camera_distance gives it
// (without a limit; NO_HIT on a miss), by slot. `ray` holds the camera
// direction with reciprocals. The face axis is left to the one-box test of the
// box that needs it.
void box_table_camera(const BoxTable& table, const GroupDirections& ray, float* slot_distance);
// Shadow rays from world point P: bit i is set for every box i whose box_ray
// distance t has 0 <= t < tl. `ray` holds the shadow direction with
// reciprocals.
uint64_t box_table_shadow(const BoxTable& table, const RotationGroups& groups,
                          const GroupDirections& ray, Vector3 P, float tl);

// The same one lane at a time (the stand-in where SSE2 is missing), for the
// tests that the two agree.
void box_table_camera_portable(const BoxTable& table, const GroupDirections& ray,
                               float* slot_distance);
uint64_t box_table_shadow_portable(const BoxTable& table, const RotationGroups& groups,
                                   const GroupDirections& ray, Vector3 P, float tl);
