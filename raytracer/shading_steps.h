// The steps of one ray's shading, shared by trace_sample (shading.cpp) and
// its plain form trace_sample_plain (shading_plain.cpp): the nearest-hit
// search, the lighting terms and the final colour. Internal to the ray
// tracer; each file that includes it gets its own copies, inlined where they
// are used.
#pragma once

#include <cstring>

#include "raytracer/box_table.h"
#include "raytracer/internal.h"
#include "raytracer/rotation_groups.h"

namespace {

// The distance along the camera ray to a sphere, cylinder or plane (any other
// type but box and composite misses), from its per-frame fields and the ray
// direction D in its rotation group.
float shape_camera_distance(const SceneObject& object, Vector3 D) {
    switch (object.type) {
    case OBJECT_SPHERE:
        return sphere_from_camera(object.camera_local, D, object);
    case OBJECT_CYLINDER:
        return cylinder_from_camera(object.camera_local, D, object);
    case OBJECT_PLANE:
        return plane_ray(object.camera_local, D, object);
    default:
        return NO_HIT;
    }
}

// Nearest object along the camera ray; false when nothing is hit. Of two equally
// near hits the lower index stays. A box candidate leaves its face axis in the
// sample even when a nearer object of another type replaces it: the axis of
// the last box accepted, found again by its one-box test. The ray in the
// winner's space is taken at the end, except a composite's, which its test
// gives (the ray in the part it hit). Boxes whose distance cannot be accepted
// at any point of the search are left out of it (box_table_camera): it would
// pass them by. Inline in its callers, which read the record at once, so
// that it can stay in registers.
__attribute__((always_inline)) inline bool nearest_hit(const Scene& scene, Vector3 world_direction,
                                                       GridSample& sample, HitRecord& hit) {
    const RotationGroups& groups = scene.rotation_groups;
    const BoxTable& boxes = scene.box_table;
    GroupDirections ray;
    carry_into_groups(groups, world_direction, ray);
    float box_distance[BOX_TABLE_SLOTS];
    const uint64_t acceptable_boxes =
        boxes.run_count != 0 ? box_table_camera(boxes, ray, box_distance) : 0;

    float nearest = NO_HIT_DISTANCE;
    int winner = -1, last_box = -1;
    ShapeHit composite = {};
    uint64_t searched = acceptable_boxes | boxes.other_objects;
    for (int i = lowest_bit(searched); i >= 0;
         searched &= searched - 1, i = lowest_bit(searched)) {
        const uint8_t slot = boxes.slot_of_object[i];
        float t;
        ShapeHit parts_hit;
        if (slot != NO_BOX_SLOT) {
            t = box_distance[slot];
            if (!(t < nearest)) continue;   // t >= MIN_HIT_DISTANCE: acceptable
            nearest = t;
            winner = last_box = i;
            continue;
        }
        const SceneObject& object = *scene.objects[i];
        const int g = groups.of_object[i];
        if (object.type == OBJECT_COMPOSITE) {
            // The camera in both parts' spaces is per frame; the directions
            // are those of the two parts' groups.
            const CompositeRay parts = {object.camera_local, ray.direction[g],
                                        object.sub_object->camera_local,
                                        ray.direction[groups.of_sub_object[i]]};
            parts_hit = composite_of_parts(parts, object);
            t = parts_hit.distance;
        } else {
            t = shape_camera_distance(object, ray.direction[g]);
        }
        if (!(t >= MIN_HIT_DISTANCE && t < nearest)) continue;
        nearest = t;
        winner = i;
        if (object.type == OBJECT_COMPOSITE) composite = parts_hit;
    }
    if (last_box >= 0) {
        const int32_t axis = box_camera_face_axis(ray.reciprocals[groups.of_object[last_box]],
                                                  *scene.objects[last_box]);
        sample.box_face = axis;
    }
    if (winner < 0) return false;

    const SceneObject& object = *scene.objects[winner];
    hit.object_type = object.type;
    hit.distance = nearest;
    hit.object_index = uint8_t(winner);
    hit.composite_part = 0;
    hit.part_face = 0;
    if (object.type == OBJECT_COMPOSITE) {
        hit.local_origin = composite.origin;
        hit.local_direction = composite.direction;
        hit.composite_part = composite.composite_part;
        hit.part_face = composite.face_axis;
    } else {
        hit.local_origin = object.camera_local;
        hit.local_direction = ray.direction[groups.of_object[winner]];
    }
    return true;
}

// Lit limited to 0..128, plus the ambient colour, rounded, low 8 bits.
uint32_t final_channel(float lit, float ambient_colour) {
    if (lit > LIT_LIMIT) lit = LIT_LIMIT;
    if (lit < 0.0f) lit = 0.0f;
    return uint32_t(low_8_bits(lit + ambient_colour));
}

// The lighting steps, inline in trace_sample: light_direction, add_diffuse
// and add_specular are these (shading.cpp).
inline void direction_to_light(const SceneLight& light, HitPoint& hit_point) {
    hit_point.to_light = vec_normalised(vec_sub(light.position, hit_point.point));
}

// They add to `lit`, the hit's sums per channel.
inline void diffuse_term(const SceneObject& object, const HitPoint& hit_point,
                         const HitRecord& hit, float lit[3]) {
    const float d = vec_dot(hit_point.normal, hit_point.to_light);
    if (!(d >= 0.0f)) return;
    for (int k = 0; k < 3; ++k) lit[k] += d * object.diffuse * hit.surface_colour[k];
}

inline void specular_term(const SceneObject& object, Vector3 reflected, const HitPoint& hit_point,
                          GridSample& sample, float lit[3]) {
    const float s = vec_dot(hit_point.to_light, reflected);
    if (!(s >= 0.0f)) return;
    static_assert(SPECULAR_EXPONENT == 16, "power_16 is the specular power");
    const float p = power_16(s);
    if (p > HIGHLIGHT_THRESHOLD) sample.highlight = 1;
    // White: the same amount on every channel, whatever the surface colour.
    for (int k = 0; k < 3; ++k) lit[k] += p * object.specular * 255.0f;
}

// What trace_sample and trace_sample_plain share before the lights: the
// sample's flags cleared, the nearest hit with its texture coordinates,
// surface colour and cleared sums, the world normal and the mirror direction
// of the ray. The object hit, or null on a miss. Every field of hit and
// hit_point but to_light is written before it is read; to_light is set per
// light before that light's steps read it.
// FINE: texture coordinates with 8 fraction bits (map_texture_fine).
template <bool FINE = false>
__attribute__((always_inline)) inline const SceneObject* shade_hit(const Scene& scene, Vector3 D,
                                                                   GridSample& sample,
                                                                   HitRecord& hit,
                                                                   HitPoint& hit_point) {
    sample.object_code = 0;
    sample.shadow_code = 0;
    sample.textured = 0;
    sample.highlight = 0;
    sample.box_face = 0;
    sample.composite_part = 0;

    if (!nearest_hit(scene, D, sample, hit)) return nullptr;
    const SceneObject& object = *scene.objects[hit.object_index];

    // Mapping first: a cylinder's normal is derived from its mapping vector.
    const Vector3 q = vec_along(hit.local_origin, hit.distance, hit.local_direction);
    const Vector3 m = mapping_vector(object, hit, sample, q);
    if (FINE)
        map_texture_fine(object, m, sample, q, hit);
    else
        map_texture(object, m, sample, q, hit);

    hit_point.point = vec_along(scene.ray_origin, hit.distance, D);
    const Vector3 N = compute_normal(object, hit.composite_part, m, hit_point.point);
    hit_point.normal = N;
    const float twice_nd = 2.0f * vec_dot(N, D);
    hit_point.reflected = {D.x - twice_nd * N.x, D.y - twice_nd * N.y, D.z - twice_nd * N.z};
    return &object;
}

// The hit's code and its colour from the lit sums.
inline void store_colour(GridSample& sample, const HitRecord& hit, const SceneObject& object,
                         const float lit[3]) {
    sample.object_code = uint8_t(hit.object_index + OBJECT_CODE_BIAS);
    const uint32_t red = final_channel(lit[0], object.ambient_colour[0]);
    const uint32_t green = final_channel(lit[1], object.ambient_colour[1]);
    const uint32_t blue = final_channel(lit[2], object.ambient_colour[2]);
    sample.colour = red * 65536u + green * 256u + blue;
}

// trace_sample (FINE false) and trace_sample_fine (true), each in a file of
// its own: the light loop inline, with the sums in a local array rather than
// in the record (the shadow darkening of shadow_test done here).
template <bool FINE>
__attribute__((always_inline)) inline void trace_with_lights(TracerContext& context,
                                                             const Scene& scene,
                                                             Vector3 direction,
                                                             GridSample& sample) {
    HitRecord hit;
    HitPoint hit_point;
    const SceneObject* hit_object = shade_hit<FINE>(scene, direction, sample, hit, hit_point);
    if (!hit_object) return;
    const SceneObject& object = *hit_object;

    float lit[3] = {hit.lit[0], hit.lit[1], hit.lit[2]};
    for (int j = 0; j < scene.light_count; ++j) {
        const SceneLight& light = *scene.lights[j];
        direction_to_light(light, hit_point);
        diffuse_term(object, hit_point, hit, lit);
        if (object.receives_shadow &&
            shadow_blocked(context, scene, light, hit_point, hit, sample, j)) {
            for (int k = 0; k < 3; ++k) lit[k] -= SHADOW_DARKENING;
        }
        // Once a light is found blocked, no later light adds a highlight here.
        if (sample.shadow_code == 0)
            specular_term(object, hit_point.reflected, hit_point, sample, lit);
    }
    store_colour(sample, hit, object, lit);
}


}  // namespace
