// The three uses of the shape tests: camera rays (with the per-frame values of
// prepare_frame), any other ray, and the yes/no probe of shadow rays.
#include "raytracer/internal.h"

// Picks the test by shape and returns its distance unchanged. Sphere, box and cylinder take origin
// terms from per-frame fields, so stale fields give wrong distances silently.
float intersect_from_camera(TracerContext& context, Vector3& origin, Vector3& direction,
                            SceneObject& object) {
    switch (object.type) {
    case OBJECT_SPHERE:
        return sphere_from_camera(origin, direction, object);
    case OBJECT_BOX:
        // Reads camera_slab_offsets and ignores origin; a miss leaves face_axis from an earlier
        // box.
        return box_from_camera(context.report, origin, direction, object);
    case OBJECT_CYLINDER:
        return cylinder_from_camera(origin, direction, object);
    case OBJECT_PLANE:
        return plane_ray(origin, direction, object);
    case OBJECT_COMPOSITE:
        // Only this case writes to origin and direction, so a world ray needed again must be
        // passed as a copy.
        return composite_ray(context.report, origin, direction, object);
    default:
        return NO_HIT;
    }
}

float intersect_ray(TracerContext& context, Vector3& origin, Vector3& direction,
                    SceneObject& object) {
    switch (object.type) {
    case OBJECT_SPHERE:
        return sphere_ray(origin, direction, object);
    case OBJECT_BOX:
        return box_ray(context.report, origin, direction, object);
    case OBJECT_CYLINDER:
        return cylinder_ray(origin, direction, object);
    case OBJECT_PLANE:
        return plane_ray(origin, direction, object);
    case OBJECT_COMPOSITE:
        return composite_ray(context.report, origin, direction, object);
    // A zero-filled object has type 0 and misses here.
    default:
        return NO_HIT;
    }
}

bool shadow_probe(Vector3 origin, Vector3 direction, const SceneObject& object) {
    // With radius_sq 4, origin (0, 0, -5) and direction (0, 0, 1), c - b * b = 25 - 25 = 0, a hit;
    // the opposite direction gives b = -5, a miss.
    return object.type == OBJECT_SPHERE && sphere_probe(origin, direction, object);
}
