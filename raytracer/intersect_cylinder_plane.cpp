// Open cylinders along the object-space y axis and rectangles in y = 0. The
// cylinder solves A t^2 - b t + c = 0 in the xz-plane with A = 1 - D_y^2 and
// b = -2 (O_x D_x + O_z D_z); only one root is tried against the y limits, so
// the inside of a tube is not seen through its open ends.
#include "raytracer/internal.h"

namespace {

float cylinder_b(Vector3 O, Vector3 D) { return -2.0f * (O.x * D.x + O.z * D.z); }

// The root ahead (the nearer one when it lies ahead), checked against the
// inclusive y limits.
float cylinder_root(Vector3 O, Vector3 D, const SceneObject& object, float A, float b,
                    float disc) {
    if (disc <= 0.0f) return NO_HIT;
    const float h = std::sqrt(disc);
    const float t = h <= b ? (b - h) / (2.0f * A) : (b + h) / (2.0f * A);
    const float y = O.y + t * D.y;
    if (!(object.extent_min.z <= y && y <= object.extent_max.z)) return NO_HIT;
    return t;
}

float cylinder_disc(Vector3 O, const SceneObject& object, float A, float b) {
    return b * b - 4.0f * A * (O.x * O.x + O.z * O.z - object.radius_sq);
}

}  // namespace

float cylinder_from_camera(Vector3 O, Vector3 D, const SceneObject& object) {
    const float A = 1.0f - D.y * D.y;
    const float b = cylinder_b(O, D);
    const float disc = b * b - object.camera_cylinder_term * A;
    return cylinder_root(O, D, object, A, b, disc);
}

float cylinder_ray(Vector3 O, Vector3 D, const SceneObject& object) {
    const float A = 1.0f - D.y * D.y;
    const float b = cylinder_b(O, D);
    return cylinder_root(O, D, object, A, b, cylinder_disc(O, object, A, b));
}

void cylinder_span(Vector3 O, Vector3 D, const SceneObject& object, float span[2]) {
    const float A = 1.0f - D.y * D.y;
    const float b = cylinder_b(O, D);
    const float disc = cylinder_disc(O, object, A, b);
    // A miss sets only the first value: callers never read the second then.
    if (disc < 0.0f) {
        span[0] = NO_HIT;
        return;
    }
    const float h = std::sqrt(disc);
    if (b >= h) {
        span[0] = (b - h) / (2.0f * A);
        span[1] = (b + h) / (2.0f * A);
    } else {
        span[0] = (b + h) / (2.0f * A);
        span[1] = (b - h) / (2.0f * A);
    }
    const float y = O.y + span[0] * D.y;
    if (!(object.extent_min.z <= y && y <= object.extent_max.z)) {
        span[0] = NO_HIT;
        span[1] = NO_HIT;
    }
}

float plane_ray(Vector3 O, Vector3 D, const SceneObject& object) {
    if (D.y == 0.0f) return NO_HIT;
    const float t = -O.y / D.y;
    if (t <= 0.0f) return NO_HIT;
    const float x = O.x + t * D.x;
    const float z = O.z + t * D.z;
    if (!(object.extent_min.x < x && x < object.extent_max.x)) return NO_HIT;
    if (!(object.extent_min.z < z && z < object.extent_max.z)) return NO_HIT;
    return t;
}
