// Composites: part 0 (the object's own shape) with the region of part 1 (its
// sub_object) carved out. Both parts are intersected as spans in their own
// spaces and the two spans decide which surface the ray sees.
#include "raytracer/internal.h"

namespace {

// The span test for shape code `shape` (1 sphere, 2 box, 3 cylinder); other
// codes leave the span as it starts. A box part also gives the face axes of
// both ends.
void part_span(int shape, Vector3 O, Vector3 D, const SceneObject& part, float span[2],
               int32_t axes[2]) {
    switch (shape) {
    case OBJECT_SPHERE:
        sphere_span(O, D, part, span);
        break;
    case OBJECT_BOX:
        box_span(O, D, part, span, axes);
        break;
    case OBJECT_CYLINDER:
        cylinder_span(O, D, part, span);
        break;
    default:
        break;
    }
}

}  // namespace

ShapeHit composite_ray(Vector3 O, Vector3 D, const SceneObject& object) {
    const SceneObject& sub = *object.sub_object;
    const CompositeRay parts = {to_object_space(object, vec_sub(O, object.position)),
                                to_object_space(object, D),
                                to_object_space(sub, vec_sub(O, sub.position)),
                                to_object_space(sub, D)};
    return composite_of_parts(parts, object);
}

ShapeHit composite_of_parts(const CompositeRay& parts, const SceneObject& object) {
    const SceneObject& sub = *object.sub_object;
    float A[2] = {NO_HIT, 0.0f};
    int32_t axes_a[2] = {0, 0};
    part_span(object.part_types[0], parts.origin_a, parts.direction_a, object, A, axes_a);
    float B[2] = {NO_HIT, 0.0f};
    int32_t axes_b[2] = {0, 0};
    part_span(object.part_types[1], parts.origin_b, parts.direction_b, sub, B, axes_b);

    ShapeHit hit;
    hit.composite_part = 0;
    if (B[0] <= 0.0f || B[1] <= 0.0f) {
        // The carved region is missed, or the ray starts inside it or past it.
        hit.distance = A[0];
    } else if (A[0] < B[0]) {
        // Part 0 is entered before the carved region.
        hit.distance = A[0];
    } else if (B[1] >= A[1]) {
        // The carved region covers the rest of part 0.
        hit.distance = NO_HIT;
    } else if (B[1] >= A[0]) {
        // The ray leaves the carved region inside part 0: the cavity wall.
        hit.distance = B[1];
        hit.composite_part = 1;
    } else {
        hit.distance = A[0];
    }
    // Part 0 is seen at its first distance, the carved part at its second.
    const bool carved = hit.composite_part == 1;
    hit.face_axis = carved ? axes_b[1] : axes_a[0];
    hit.origin = carved ? parts.origin_b : parts.origin_a;
    hit.direction = carved ? parts.direction_b : parts.direction_a;
    return hit;
}
