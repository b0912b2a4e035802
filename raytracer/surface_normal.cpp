// World normals at a chosen hit. Boxes shade like rounded bodies (the direction
// from the centre, not the face normal); cylinders carry the object-space
// normal that the mapping step found back with the same rotation that carried the
// ray in, not its inverse; the cavity wall of a composite points towards the
// carved region's centre.
#include "raytracer/internal.h"

namespace {

inline Vector3 sphere_normal(const SceneObject& sphere, Vector3 P) {
    return vec_scale(vec_sub(P, sphere.position), sphere.inv_radius);
}

inline Vector3 box_normal(const SceneObject& box, Vector3 P) {
    return vec_normalised(vec_sub(P, box.position));
}

Vector3 negated(Vector3 v) { return {-v.x, -v.y, -v.z}; }

// The camera-style rotation of (0, 1, 0) by the plane's angles.
Vector3 plane_normal(const SceneObject& plane) {
    const float* s = plane.sin_angles;
    const float* c = plane.cos_angles;
    return {c[2] * s[1] * s[0] - s[2] * c[0], s[2] * s[1] * s[0] + c[2] * c[0], c[1] * s[0]};
}

Vector3 composite_normal(const SceneObject& q, int32_t part, Vector3 mapping, Vector3 P) {
    const SceneObject& p = part == 0 ? q : *q.sub_object;
    switch (q.part_types[part]) {
    case OBJECT_SPHERE:
        return part == 0 ? sphere_normal(p, P) : negated(sphere_normal(p, P));
    case OBJECT_BOX:
        return part == 0 ? box_normal(p, P) : negated(box_normal(p, P));
    case OBJECT_CYLINDER:
        return to_object_space(q, mapping);
    default:
        return mapping;
    }
}

}  // namespace

Vector3 compute_normal(const SceneObject& object, int32_t composite_part, Vector3 mapping,
                       Vector3 point) {
    switch (object.type) {
    case OBJECT_SPHERE:
        return sphere_normal(object, point);
    case OBJECT_BOX:
        return box_normal(object, point);
    case OBJECT_CYLINDER:
        return to_object_space(object, mapping);
    case OBJECT_PLANE:
        return plane_normal(object);
    case OBJECT_COMPOSITE:
        return composite_normal(object, composite_part, mapping, point);
    default:
        return mapping;
    }
}
