// The box table of a scene (BoxTable in frame_cache.h): one ray against all
// boxes of a rotation group at once, BOX_LANES of them per step where the
// compiler targets SSE2. Each lane does the float operations of the one-box
// tests of shape_tests.h in the same order, so every result is that test's.
// Internal to the tracer.
#pragma once

#include <cstdint>
#include <cstring>

#include "raytracer/rotation_groups.h"

// The index of the lowest set bit, -1 for none.
inline int32_t lowest_bit(uint64_t bits) {
    if (bits == 0) return -1;
#if defined(__GNUC__)
    return __builtin_ctzll(bits);
#else
    int32_t i = 0;
    while (!(bits >> i & 1u)) ++i;
    return i;
#endif
}

// Fills the table from the scene's boxes, their per-frame slab offsets and the
// rotation groups; the last step of prepare_frame.
void fill_box_table(Scene& scene);

// Camera rays: the distance of every box as box_camera_distance gives it
// (without a limit; NO_HIT on a miss), by slot. `ray` holds the camera
// direction with reciprocals. Returns the boxes (bit i for object i) whose
// distance t the nearest search can accept at all: MIN_HIT_DISTANCE <= t <
// NO_HIT_DISTANCE. The face axis is left to the one-box test of the box that
// needs it.
uint64_t box_table_camera(const BoxTable& table, const GroupDirections& ray,
                          float* slot_distance);
// Shadow rays from world point P: bit i is set for every box i whose box_ray
// distance t has 0 <= t < tl. `ray` holds the shadow direction with
// reciprocals. Only the lanes of BOX_LANES slots that hold some box of
// `wanted` are tested; the bits of the others stay clear.
uint64_t box_table_shadow(const BoxTable& table, const RotationGroups& groups,
                          const GroupDirections& ray, Vector3 P, float tl,
                          uint64_t wanted = ~uint64_t(0));

// The rectangle and distance test of shadow_candidates for the objects below
// object_count, with the ray's ratios of the other two axes to axis a.
uint64_t bounded_objects(const ShadowBounds& bounds, int object_count, int light,
                         float ratio_b, float ratio_c, float tl);

// The same one lane at a time (the stand-in where SSE2 is missing), for the
// tests that the two agree.
uint64_t box_table_camera_portable(const BoxTable& table, const GroupDirections& ray,
                                   float* slot_distance);
uint64_t box_table_shadow_portable(const BoxTable& table, const RotationGroups& groups,
                                   const GroupDirections& ray, Vector3 P, float tl,
                                   uint64_t wanted = ~uint64_t(0));
uint64_t bounded_objects_portable(const ShadowBounds& bounds, int object_count, int light,
                                  float ratio_b, float ratio_c, float tl);

// shadow_candidates with the lanes given.
template <uint64_t (*LANES)(const ShadowBounds&, int, int, float, float, float)>
inline uint64_t candidates_by(const BoxTable& table, int object_count, int light,
                              Vector3 light_position, Vector3 L, float tl) {
    const ShadowBounds& bounds = table.shadow_bounds;
    if (light >= SHADOW_BOUND_LIGHTS || light >= bounds.light_count || !(tl < bounds.reach))
        return ~uint64_t(0);
    // Bit for bit the light the bounds were made for (a zero of the other
    // sign only costs the bounds).
    if (std::memcmp(&bounds.light[light], &light_position, sizeof light_position) != 0)
        return ~uint64_t(0);
    const float l[3] = {L.x, L.y, L.z};
    const int a = bounds.axis[light];
    // A ray from a point that is not on the bounded objects' side of the
    // light along a meets none of them on its way to the light.
    if (!(bounds.side[light] * l[a] < 0.0f)) return bounds.unbounded[light];
    const float ratio_b = l[a == 0 ? 1 : 0] / l[a];
    const float ratio_c = l[a == 2 ? 1 : 2] / l[a];
    return bounds.unbounded[light] | LANES(bounds, object_count, light, ratio_b, ratio_c, tl);
}

// The objects (bit i for object i) that may block the shadow ray of light
// `light` at `light_position` from a point P, where L is the unit vector from
// P to the light and tl the light's distance, both as the shadow test computes
// them. Every object whose shadow test on that ray could find a distance in
// [0, tl) is in the set; the others provably meet the ray nowhere in between,
// whatever their test would compute (ShadowBounds in frame_cache.h). Without
// bounds for that light (a light past the first SHADOW_BOUND_LIGHTS, one moved
// since the frame was prepared, or a tl past their reach) every object is.
inline uint64_t shadow_candidates(const BoxTable& table, int object_count, int light,
                                  Vector3 light_position, Vector3 L, float tl) {
    return candidates_by<bounded_objects>(table, object_count, light, light_position, L, tl);
}
// The same with the portable lanes.
inline uint64_t shadow_candidates_portable(const BoxTable& table, int object_count, int light,
                                           Vector3 light_position, Vector3 L, float tl) {
    return candidates_by<bounded_objects_portable>(table, object_count, light, light_position,
                                                   L, tl);
}
