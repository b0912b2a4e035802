// Sphere and box tests in object space. Spheres use b = -(O.D) and c = |O|^2
// with a unit direction; boxes clip the ray against the three slabs in the
// order x, y, z and remember which axis last moved each end of the interval.
#include "raytracer/internal.h"

namespace {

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
};

float component(Vector3 v, int k) { return k == 0 ? v.x : (k == 1 ? v.y : v.z); }

// Clips the ray against all three slabs, skipping axes the ray runs parallel
// to; false on a miss.
bool clip_box(Vector3 O, Vector3 D, const SceneObject& object, Slabs& slabs) {
    for (int k = 0; k < 3; ++k) {
        const float o = component(O, k), d = component(D, k), h = component(object.half_size, k);
        if (std::fabs(d) <= PARALLEL_EPSILON) {
            if (o < -h || o > h) return false;
            continue;
        }
        const float r = 1.0f / d;
        if (!slabs.clip((h - o) * r, (-o - h) * r, k)) return false;
    }
    return true;
}

}  // namespace

float sphere_from_camera(Vector3 O, Vector3 D, const SceneObject& object) {
    const float b = -vec_dot(O, D);
    const float c = object.camera_dist_sq;
    if (c - b * b > object.radius_sq) return NO_HIT;
    const float h = std::sqrt(object.radius_sq - (c - b * b));
    return object.camera_inside ? b + h : b - h;
}

float sphere_ray(Vector3 O, Vector3 D, const SceneObject& object) {
    const float b = -vec_dot(O, D);
    const float c = vec_dot(O, O);
    if (b < 0.0f && c > object.radius_sq) return NO_HIT;
    if (c - b * b > object.radius_sq) return NO_HIT;
    const float h = std::sqrt(object.radius_sq - (c - b * b));
    return c > object.radius_sq ? b - h : b + h;
}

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

bool sphere_probe(Vector3 O, Vector3 D, const SceneObject& object) {
    const float b = -vec_dot(O, D);
    const float c = vec_dot(O, O);
    if (b < 0.0f && c > object.radius_sq) return false;
    if (c - b * b > object.radius_sq) return false;
    return true;
}

float box_from_camera(IntersectionReport& report, Vector3, Vector3 D,
                      const SceneObject& object) {
    // No axis is skipped: a zero component gives infinite reciprocals, which
    // the comparisons settle.
    const float* s = object.camera_slab_offsets;
    Slabs slabs;
    for (int k = 0; k < 3; ++k) {
        const float r = 1.0f / component(D, k);
        if (!slabs.clip(r * s[2 * k], r * s[2 * k + 1], k)) return NO_HIT;
    }
    if (slabs.near > 0.0f) {
        report.face_axis = uint8_t(slabs.near_axis);
        return slabs.near;
    }
    report.face_axis = uint8_t(slabs.far_axis);
    return slabs.far;
}

float box_ray(IntersectionReport& report, Vector3 O, Vector3 D, const SceneObject& object) {
    Slabs slabs;
    if (!clip_box(O, D, object, slabs)) return NO_HIT;
    if (slabs.near > 0.0f) {
        report.face_axis = uint8_t(slabs.near_axis);
        return slabs.near;
    }
    report.face_axis = uint8_t(slabs.far_axis);
    return slabs.far;
}

void box_span(IntersectionReport& report, Vector3 O, Vector3 D, const SceneObject& object,
              float span[2], int part) {
    int32_t* axes = report.part_axes[part];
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
