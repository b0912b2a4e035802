// The per-shape intersection tests, inline so that the tracer's loops over
// objects compile into straight code without a call per object and test.
// O and D are the ray in object space (D a unit vector); the camera forms
// require O to be the object's camera_local. Distances are NO_HIT (negative)
// on a miss. Every float operation is written in the order the results are
// fixed to.
#pragma once

#include <cmath>
#include <cstdint>

#include "raytracer/raytracer.h"

// The slab interval of a box and the axes that last moved its two ends.
struct Slabs {
    float near = -SLAB_LIMIT;
    float far = SLAB_LIMIT;
    int32_t near_axis = 0;
    int32_t far_axis = 0;

    // Folds one axis in; false when the interval has become empty or lies
    // behind the origin. On equal values the earlier axis is kept.
    bool clip(float t1, float t2, int32_t axis) {
        float axis_near = t1, axis_far = t2;
        if (t1 > t2) {
            axis_near = t2;
            axis_far = t1;
        }
        if (axis_near > near) {
            near = axis_near;
            near_axis = axis;
        }
        if (axis_far < far) {
            far = axis_far;
            far_axis = axis;
        }
        return !(far < near || far < 0.0f);
    }

    // The distance of a hit: the entry when the ray enters the box, else the
    // exit (the origin is inside); `axis` gets the face's axis.
    float distance(int32_t& axis) const {
        if (near > 0.0f) {
            axis = near_axis;
            return near;
        }
        axis = far_axis;
        return far;
    }
};

// Component K (0 x, 1 y, 2 z), the axis known at compile time.
template <int K>
inline float component(Vector3 v) {
    return K == 0 ? v.x : (K == 1 ? v.y : v.z);
}

// 1 / D_k for the three axes; a zero component gives an infinity. Rays that
// meet several boxes of one rotation share these.
struct AxisReciprocals {
    float r[3];
};

inline AxisReciprocals axis_reciprocals(Vector3 D) {
    return {{1.0f / D.x, 1.0f / D.y, 1.0f / D.z}};
}

// One axis of clip_box.
template <int K>
inline bool clip_axis(Vector3 O, Vector3 D, const AxisReciprocals& reciprocals,
                      const SceneObject& object, Slabs& slabs, float limit) {
    const float o = component<K>(O), d = component<K>(D), h = component<K>(object.half_size);
    if (std::fabs(d) <= PARALLEL_EPSILON) return !(o < -h || o > h);
    const float r = reciprocals.r[K];
    return slabs.clip((h - o) * r, (-o - h) * r, K) && !(slabs.near >= limit);
}

// Clips the ray against all three slabs, skipping axes the ray runs parallel
// to; false on a miss. `reciprocals` are those of D. A caller that only wants
// distances below `limit` may stop as soon as the near end reaches it: the
// near end only grows, so the result would be at least `limit` (or, were the
// near end not above 0, no distance in [0, limit) is left). With an infinite
// limit nothing changes: a near end at infinity is past the far end already.
inline bool clip_box(Vector3 O, Vector3 D, const AxisReciprocals& reciprocals,
                     const SceneObject& object, Slabs& slabs, float limit = INFINITY) {
    return clip_axis<0>(O, D, reciprocals, object, slabs, limit) &&
           clip_axis<1>(O, D, reciprocals, object, slabs, limit) &&
           clip_axis<2>(O, D, reciprocals, object, slabs, limit);
}

inline bool clip_box(Vector3 O, Vector3 D, const SceneObject& object, Slabs& slabs) {
    return clip_box(O, D, axis_reciprocals(D), object, slabs);
}

inline float sphere_from_camera(Vector3 O, Vector3 D, const SceneObject& object) {
    const float b = -(O.x * D.x + O.y * D.y + O.z * D.z);
    const float c = object.camera_dist_sq;
    if (c - b * b > object.radius_sq) return NO_HIT;
    const float h = std::sqrt(object.radius_sq - (c - b * b));
    return object.camera_inside ? b + h : b - h;
}

inline float sphere_ray(Vector3 O, Vector3 D, const SceneObject& object) {
    const float b = -(O.x * D.x + O.y * D.y + O.z * D.z);
    const float c = O.x * O.x + O.y * O.y + O.z * O.z;
    if (b < 0.0f && c > object.radius_sq) return NO_HIT;
    if (c - b * b > object.radius_sq) return NO_HIT;
    const float h = std::sqrt(object.radius_sq - (c - b * b));
    return c > object.radius_sq ? b - h : b + h;
}

inline bool sphere_probe(Vector3 O, Vector3 D, const SceneObject& object) {
    const float b = -(O.x * D.x + O.y * D.y + O.z * D.z);
    const float c = O.x * O.x + O.y * O.y + O.z * O.z;
    if (b < 0.0f && c > object.radius_sq) return false;
    if (c - b * b > object.radius_sq) return false;
    return true;
}

// The camera form of the box test with the reciprocals of the object-space
// direction: no axis is skipped, a zero component's infinite reciprocal is
// settled by the comparisons. `axis` is written on a hit only. With a finite
// `limit` a distance at or above it may come out as NO_HIT (see clip_box).
inline float box_camera_distance(const AxisReciprocals& reciprocals, const SceneObject& object,
                                 int32_t& axis, float limit = INFINITY) {
    const float* s = object.camera_slab_offsets;
    const float* r = reciprocals.r;
    Slabs slabs;
    const bool hit = slabs.clip(r[0] * s[0], r[0] * s[1], 0) && !(slabs.near >= limit) &&
                     slabs.clip(r[1] * s[2], r[1] * s[3], 1) && !(slabs.near >= limit) &&
                     slabs.clip(r[2] * s[4], r[2] * s[5], 2) && !(slabs.near >= limit);
    return hit ? slabs.distance(axis) : NO_HIT;
}

// The face axis that box_camera_distance (without a limit) gives a box it
// hits. A hit has folded in all three axes, so the checks between them are
// left out: they pass.
inline int32_t box_camera_face_axis(const AxisReciprocals& reciprocals,
                                    const SceneObject& object) {
    const float* s = object.camera_slab_offsets;
    const float* r = reciprocals.r;
    Slabs slabs;
    slabs.clip(r[0] * s[0], r[0] * s[1], 0);
    slabs.clip(r[1] * s[2], r[1] * s[3], 1);
    slabs.clip(r[2] * s[4], r[2] * s[5], 2);
    int32_t axis = 0;
    slabs.distance(axis);
    return axis;
}

// The camera form of the one-box test; `axis` gets the face's axis on a hit.
inline float box_from_camera(Vector3, Vector3 D, const SceneObject& object, int32_t& axis) {
    return box_camera_distance(axis_reciprocals(D), object, axis);
}

// box_ray with the reciprocals of D given; `limit` as for clip_box. `axis`
// gets the face's axis on a hit.
inline float box_ray(Vector3 O, Vector3 D, const AxisReciprocals& reciprocals,
                     const SceneObject& object, int32_t& axis, float limit = INFINITY) {
    Slabs slabs;
    if (!clip_box(O, D, reciprocals, object, slabs, limit)) return NO_HIT;
    return slabs.distance(axis);
}

inline float box_ray(Vector3 O, Vector3 D, const SceneObject& object, int32_t& axis) {
    return box_ray(O, D, axis_reciprocals(D), object, axis);
}

inline float cylinder_b(Vector3 O, Vector3 D) { return -2.0f * (O.x * D.x + O.z * D.z); }

// The root ahead (the nearer one when it lies ahead), checked against the
// inclusive y limits.
inline float cylinder_root(Vector3 O, Vector3 D, const SceneObject& object, float A, float b,
                           float disc) {
    if (disc <= 0.0f) return NO_HIT;
    const float h = std::sqrt(disc);
    const float t = h <= b ? (b - h) / (2.0f * A) : (b + h) / (2.0f * A);
    const float y = O.y + t * D.y;
    if (!(object.extent_min.z <= y && y <= object.extent_max.z)) return NO_HIT;
    return t;
}

inline float cylinder_disc(Vector3 O, const SceneObject& object, float A, float b) {
    return b * b - 4.0f * A * (O.x * O.x + O.z * O.z - object.radius_sq);
}

inline float cylinder_from_camera(Vector3 O, Vector3 D, const SceneObject& object) {
    const float A = 1.0f - D.y * D.y;
    const float b = cylinder_b(O, D);
    const float disc = b * b - object.camera_cylinder_term * A;
    return cylinder_root(O, D, object, A, b, disc);
}

inline float cylinder_ray(Vector3 O, Vector3 D, const SceneObject& object) {
    const float A = 1.0f - D.y * D.y;
    const float b = cylinder_b(O, D);
    return cylinder_root(O, D, object, A, b, cylinder_disc(O, object, A, b));
}

inline float plane_ray(Vector3 O, Vector3 D, const SceneObject& object) {
    if (D.y == 0.0f) return NO_HIT;
    const float t = -O.y / D.y;
    if (t <= 0.0f) return NO_HIT;
    const float x = O.x + t * D.x;
    const float z = O.z + t * D.z;
    if (!(object.extent_min.x < x && x < object.extent_max.x)) return NO_HIT;
    if (!(object.extent_min.z < z && z < object.extent_max.z)) return NO_HIT;
    return t;
}
