// Rotation groups (RotationGroups in raytracer.h): one rotation of a ray
// direction serves every object whose sines and cosines are those of the
// group, bit for bit, since to_object_space is a fixed sequence of float
// operations on them. Internal to the tracer.
#pragma once

#include <cfloat>

#include "raytracer/internal.h"
#include "raytracer/shape_tests.h"

// to_object_space with the sines and cosines given: a rotation by angle + pi
// about x, then y, then z.
inline Vector3 rotate_into_object(const float s[3], const float c[3], Vector3 v) {
    const float y1 = -c[0] * v.y + s[0] * v.z;
    const float z1 = -s[0] * v.y - c[0] * v.z;
    const float x2 = -c[1] * v.x - s[1] * z1;
    const float z2 = s[1] * v.x - c[1] * z1;
    const float x3 = -c[2] * x2 + s[2] * y1;
    const float y3 = -s[2] * x2 - c[2] * y1;
    return {x3, y3, z2};
}

// One world direction in the space of every group, with the reciprocals of
// its components for groups that hold a box.
struct GroupDirections {
    Vector3 direction[MAX_ROTATION_GROUPS];
    AxisReciprocals reciprocals[MAX_ROTATION_GROUPS];
};

// With the identity rotation a vector whose components are all finite and not
// zero comes out unchanged, bit for bit: every product with a sine is a zero,
// every product with a cosine the component or its negation, a zero added to
// or subtracted from such a component leaves it, and each component is
// negated twice. (A zero component may come out as a zero of the other sign,
// an infinite one as 0 * infinity: those are turned.)
inline bool identity_keeps(Vector3 v) {
    const float x = std::fabs(v.x), y = std::fabs(v.y), z = std::fabs(v.z);
    return x > 0.0f && x <= FLT_MAX && y > 0.0f && y <= FLT_MAX && z > 0.0f && z <= FLT_MAX;
}

// A component that comes out as not a number has a sign that the compiler
// chooses (it may commute the products and sums, and so pass on the other
// operand's NaN); the shape tests only compare such values and do arithmetic
// on them, so no result depends on it.
inline void carry_into_groups(const RotationGroups& groups, Vector3 d, GroupDirections& out) {
    const bool kept = identity_keeps(d);
    for (int g = 0; g < groups.count; ++g) {
        out.direction[g] = kept && groups.identity[g]
                               ? d
                               : rotate_into_object(groups.sin_angles[g], groups.cos_angles[g], d);
        if (groups.has_box[g]) out.reciprocals[g] = axis_reciprocals(out.direction[g]);
    }
}

// The object-space origin of a ray from world point P. With the identity
// rotation (sines exactly 0, cosines exactly 1) to_object_space returns its
// argument except that a zero component may come out as a zero of the other
// sign: every product with a sine is a zero, every product with a cosine the
// component or its negation, and each component is negated twice. The shape
// tests only add such a component to, subtract it from or compare it with
// other values and multiply it by finite values, so the sign of a zero never
// changes their outcome; the plain difference is used then.
inline Vector3 origin_in_object(const RotationGroups& groups, int group,
                                const SceneObject& object, Vector3 P) {
    const Vector3 v = vec_sub(P, object.position);
    if (groups.identity[group]) return v;
    return rotate_into_object(object.sin_angles, object.cos_angles, v);
}

// Fills the scene's groups from the sines and cosines of its objects and
// sub-objects, in index order.
void assign_rotation_groups(Scene& scene);
