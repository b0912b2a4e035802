// The three uses of the shape tests: camera rays (with the per-frame values of
// prepare_frame), any other ray, and the yes/no probe of shadow rays.
#include "raytracer/internal.h"

namespace {

// Packs a one-shape result: the ray goes back unchanged, in the space the test ran in, and the
// part index is 0. Only boxes pass a face axis.
ShapeHit found(float distance, Vector3 origin, Vector3 direction, int32_t face_axis = 0) {
    return {distance, face_axis, 0, origin, direction};
}

}  // namespace

// Origin and direction must already be in the object's space, except for a composite, whose test
// takes the world ray and carries it into both parts' spaces itself.
ShapeHit intersect_from_camera(Vector3 origin, Vector3 direction, const SceneObject& object) {
    int32_t axis = 0;
    switch (object.type) {
    case OBJECT_SPHERE:
        return found(sphere_from_camera(origin, direction, object), origin, direction);
    case OBJECT_BOX: {
        // A statement of its own, because the test writes axis: nested in the call below, axis
        // could be read before it was set.
        const float t = box_from_camera(origin, direction, object, axis);
        return found(t, origin, direction, axis);
    }
    case OBJECT_CYLINDER:
        return found(cylinder_from_camera(origin, direction, object), origin, direction);
    case OBJECT_PLANE:
        return found(plane_ray(origin, direction, object), origin, direction);
    case OBJECT_COMPOSITE:
        return composite_ray(origin, direction, object);
    default:
        return found(NO_HIT, origin, direction);
    }
}

// Works from any origin: the cylinder test, for one, computes from the origin what the camera form
// reads from camera_cylinder_term.
ShapeHit intersect_ray(Vector3 origin, Vector3 direction, const SceneObject& object) {
    int32_t axis = 0;
    switch (object.type) {
    case OBJECT_SPHERE:
        return found(sphere_ray(origin, direction, object), origin, direction);
    case OBJECT_BOX: {
        const float t = box_ray(origin, direction, object, axis);
        return found(t, origin, direction, axis);
    }
    case OBJECT_CYLINDER:
        return found(cylinder_ray(origin, direction, object), origin, direction);
    case OBJECT_PLANE:
        return found(plane_ray(origin, direction, object), origin, direction);
    case OBJECT_COMPOSITE:
        return composite_ray(origin, direction, object);
    default:
        return found(NO_HIT, origin, direction);
    }
}

// False is no proof of a free path: every shape but a sphere gives it, even when hit.
bool shadow_probe(Vector3 origin, Vector3 direction, const SceneObject& object) {
    return object.type == OBJECT_SPHERE && sphere_probe(origin, direction, object);
}
