// Composites: part 0 (the object's own shape) with the region of part 1 (its
// sub_object) carved out. Both parts are intersected as spans in their own
// spaces and the two spans decide which surface the ray sees.
#include "raytracer/internal.h"

namespace {

// The span test for shape code `shape` (1 sphere, 2 box, 3 cylinder); other
// codes leave the span as it starts.
void part_span(IntersectionReport& report, int shape, Vector3 O, Vector3 D,
               const SceneObject& part, float span[2], int part_index) {
    switch (shape) {
    case OBJECT_SPHERE:
        sphere_span(O, D, part, span);
        break;
    case OBJECT_BOX:
        box_span(report, O, D, part, span, part_index);
        break;
    case OBJECT_CYLINDER:
        cylinder_span(O, D, part, span);
        break;
    default:
        break;
    }
}

}  // namespace

float composite_ray(IntersectionReport& report, Vector3& O, Vector3& D,
                    const SceneObject& object) {
    const SceneObject& sub = *object.sub_object;
    const CompositeRay parts = {to_object_space(object, vec_sub(O, object.position)),
                                to_object_space(object, D),
                                to_object_space(sub, vec_sub(O, sub.position)),
                                to_object_space(sub, D)};
    return composite_of_parts(report, parts, O, D, object);
}

float composite_of_parts(IntersectionReport& report, const CompositeRay& parts, Vector3& O,
                         Vector3& D, const SceneObject& object) {
    const SceneObject& sub = *object.sub_object;
    const Vector3 OA = parts.origin_a, DA = parts.direction_a;
    const Vector3 OB = parts.origin_b, DB = parts.direction_b;
    float A[2] = {NO_HIT, 0.0f};
    part_span(report, object.part_types[0], OA, DA, object, A, 0);
    float B[2] = {NO_HIT, 0.0f};
    part_span(report, object.part_types[1], OB, DB, sub, B, 1);

    float t;
    int32_t part;
    if (B[0] <= 0.0f || B[1] <= 0.0f) {
        // The carved region is missed, or the ray starts inside it or past it.
        t = A[0];
        part = 0;
    } else if (A[0] < B[0]) {
        // Part 0 is entered before the carved region.
        t = A[0];
        part = 0;
    } else if (B[1] >= A[1]) {
        // The carved region covers the rest of part 0.
        return NO_HIT;
    } else if (B[1] >= A[0]) {
        // The ray leaves the carved region inside part 0: the cavity wall.
        t = B[1];
        part = 1;
    } else {
        t = A[0];
        part = 0;
    }
    report.composite_part = part;
    O = part == 0 ? OA : OB;
    D = part == 0 ? DA : DB;
    return t;
}
