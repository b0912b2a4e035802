// Span tests of composite parts: both distances along the ray, the visible
// surface first. Spheres use b = -(O.D) and c = |O|^2 with a unit direction;
// boxes clip the ray against the three slabs in the order x, y, z
// (shape_tests.h) and report the axes of both ends; open tubes along the
// object-space y axis solve A t^2 - b t + c = 0 in the xz-plane with
// A = 1 - D_y^2 and b = -2 (O_x D_x + O_z D_z), and only the first value is
// checked against the y limits.
#include "raytracer/internal.h"

void sphere_span(Vector3 O, Vector3 D, const SceneObject& object, float span[2]) {
    span[0] = NO_HIT;
    span[1] = NO_HIT;
    const float b = -vec_dot(O, D);
    const float c = vec_dot(O, O);
    if (b < 0.0f && c > object.radius_sq) return;
    if (c - b * b > object.radius_sq) return;
    const float h = std::sqrt(object.radius_sq - (c - b * b));
    if (c > object.radius_sq) {
        span[0] = b - h;
        span[1] = b + h;
    } else {
        span[0] = b + h;
        span[1] = b - h;
    }
}

void box_span(Vector3 O, Vector3 D, const SceneObject& object, float span[2], int32_t axes[2]) {
    Slabs slabs;
    if (!clip_box(O, D, object, slabs)) {
        span[0] = NO_HIT;
        span[1] = NO_HIT;
        axes[0] = 0;
        axes[1] = 0;
        return;
    }
    if (slabs.near > 0.0f) {
        span[0] = slabs.near;
        span[1] = slabs.far;
        axes[0] = slabs.near_axis;
        axes[1] = slabs.far_axis;
    } else {
        span[0] = slabs.far;
        span[1] = slabs.near;
        axes[0] = slabs.far_axis;
        axes[1] = slabs.near_axis;
    }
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
