// Shadow rays. The object that blocked the latest shadow ray is remembered in
// the tracer context: neighbouring samples are usually shadowed by the same
// sphere, which the cheap probe confirms before any full search.
#include "raytracer/internal.h"
#include "raytracer/box_table.h"
#include "raytracer/rotation_groups.h"

namespace {

// The occluder remembered from an earlier shadow ray, when it can be probed
// for this hit: a shadow-casting sphere of this scene other than the hit object.
const SceneObject* cached_occluder(const TracerContext& context, const Scene& scene,
                                   const HitRecord& hit) {
    const int32_t index = context.last_occluder;
    if (index == NO_OCCLUDER || index < 0 || index >= scene.object_count) return nullptr;
    if (index == hit.object_index) return nullptr;
    const SceneObject* object = scene.objects[index];
    if (object->type != OBJECT_SPHERE || !object->casts_shadow) return nullptr;
    return object;
}

// The distance along the shadow ray (P, L) to object i, not a box, whose
// direction is that of its rotation group in `ray`.
float shadow_distance(const Scene& scene, int i, const GroupDirections& ray, Vector3 P) {
    const SceneObject& object = *scene.objects[i];
    const RotationGroups& groups = scene.rotation_groups;
    const int g = groups.of_object[i];
    const Vector3 D = ray.direction[g];
    switch (object.type) {
    case OBJECT_SPHERE:
        return sphere_ray(origin_in_object(groups, g, object, P), D, object);
    case OBJECT_CYLINDER:
        return cylinder_ray(origin_in_object(groups, g, object, P), D, object);
    case OBJECT_PLANE:
        return plane_ray(origin_in_object(groups, g, object, P), D, object);
    case OBJECT_COMPOSITE: {
        const SceneObject& sub = *object.sub_object;
        const CompositeRay parts = {to_object_space(object, vec_sub(P, object.position)), D,
                                    to_object_space(sub, vec_sub(P, sub.position)),
                                    ray.direction[groups.of_sub_object[i]]};
        return composite_of_parts(parts, object).distance;
    }
    default:
        return NO_HIT;
    }
}

// The first shadow-casting object in index order, other than the hit object,
// met at a distance in [0, tl) on the way from P to light `light_index`; -1
// when there is none. A tl that is not a number (point and light at the same
// z) lets nothing block. Inline in its one caller, which GCC does unasked
// today; as a call of its own, 60 renders of slot 7 took 7.9 M more
// instructions (0.8 %), slot 2 as many and slot 5 2.4 M fewer (callgrind,
// release build, --scene SLOT --frames 60).
__attribute__((always_inline)) inline int32_t find_blocker(
    const Scene& scene, const SceneLight& light, int32_t light_index, Vector3 P,
    Vector3 L, float tl, const HitRecord& hit) {
    // Objects outside the light's cones cannot block: their tests would say so.
    const BoxTable& boxes = scene.box_table;
    const uint64_t candidates =
        shadow_candidates(boxes, scene.object_count, light_index, light.position, L, tl) &
        ~(uint64_t(1) << hit.object_index);
    const uint64_t box_candidates = candidates & boxes.box_casters;
    uint64_t others = candidates & boxes.other_casters;
    if ((box_candidates | others) == 0) return -1;
    GroupDirections ray;
    carry_into_groups(scene.rotation_groups, L, ray);
    // Every box at once; the tests are pure, so testing boxes past the first
    // blocker changes nothing.
    const uint64_t blocking_boxes =
        box_candidates != 0
            ? box_table_shadow(boxes, scene.rotation_groups, ray, P, tl, box_candidates) &
                  box_candidates
            : 0;
    // The first blocker in index order: the lowest blocking box unless another
    // caster before it blocks.
    const int32_t first_box = lowest_bit(blocking_boxes);
    if (first_box >= 0) others &= (uint64_t(1) << first_box) - 1;
    for (int32_t i = lowest_bit(others); i >= 0; others &= others - 1, i = lowest_bit(others)) {
        const float t = shadow_distance(scene, i, ray, P);
        if (t < tl && t >= 0.0f) return i;
    }
    return first_box;
}

}  // namespace

bool shadow_blocked(TracerContext& context, const Scene& scene, const SceneLight& light,
                    const HitPoint& hit_point, const HitRecord& hit, GridSample& sample,
                    int32_t light_index) {
    const Vector3 P = hit_point.point;
    const Vector3 L = hit_point.to_light;
    int32_t blocker = -1;
    if (const SceneObject* cached = cached_occluder(context, scene, hit)) {
        // No distance limit here: a sphere beyond the light also blocks it.
        const Vector3 origin = to_object_space(*cached, vec_sub(P, cached->position));
        const Vector3 direction = to_object_space(*cached, L);
        if (shadow_probe(origin, direction, *cached)) blocker = context.last_occluder;
    }
    if (blocker < 0) {
        // Distance to the light measured along z only.
        const float tl = (light.position.z - P.z) / L.z;
        blocker = find_blocker(scene, light, light_index, P, L, tl, hit);
        context.last_occluder = blocker < 0 ? NO_OCCLUDER : blocker;
        if (blocker < 0) return false;
    }
    sample.shadow_code = int32_t((uint32_t(blocker + 32) << 16) | uint32_t(light_index + 32));
    return true;
}

void shadow_test(TracerContext& context, const Scene& scene, const SceneLight& light,
                 const HitPoint& hit_point, HitRecord& hit, GridSample& sample,
                 int32_t light_index) {
    if (!shadow_blocked(context, scene, light, hit_point, hit, sample, light_index)) return;
    for (int k = 0; k < 3; ++k) hit.lit[k] -= SHADOW_DARKENING;
}
