// Scene records: obtaining and releasing them, the object-space rotation and
// the caches derived from the primary fields (once per scene, per rotation
// change, per frame).
#include "common/memory.h"
#include "raytracer/internal.h"
#include "raytracer/box_table.h"
#include "raytracer/rotation_groups.h"

namespace {

// 255 / (2 h) for the three box face axes, per texture direction.
void box_texture_scales(SceneObject& o) {
    // Slot 0 is the x face, mapped by y and z; slot 1 is the y face, by x and z; slot 2 is the z
    // face, by x and y. A half size of 5 gives 25.5 per unit, so the 10 units across a face span
    // the whole 255.
    const Vector3 h = o.half_size;
    o.tex_u_scale[0] = TEXTURE_SPAN / (2.0f * h.y);
    o.tex_u_scale[1] = TEXTURE_SPAN / (2.0f * h.x);
    o.tex_u_scale[2] = TEXTURE_SPAN / (2.0f * h.x);
    o.tex_v_scale[0] = TEXTURE_SPAN / (2.0f * h.z);
    o.tex_v_scale[1] = TEXTURE_SPAN / (2.0f * h.z);
    o.tex_v_scale[2] = TEXTURE_SPAN / (2.0f * h.y);
}

// A zero radius gives an infinite inv_radius; only shapes with a radius read it.
void radius_terms(SceneObject& o) {
    o.radius_sq = o.radius * o.radius;
    o.inv_radius = 1.0f / o.radius;
}

// A track gives back its key array (when it has one) before the record. A
// scene released before it was built (start-up ended early) has no tracks.
template <typename Track>
void release_keys(Track* track) {
    if (!track) return;
    // The count passed back is the track's own, so key_count must still match the allocated array
    // here.
    if (track->key_count != 0) release_array(track->keys, track->key_count);
    track->keys = nullptr;
}

// Takes the pointer by reference, so the scene's own slot becomes null, not a copy of it.
template <typename Track>
void release_record(Track*& record) {
    release_array(record, 1);
    record = nullptr;
}

// Keys go first, because they can only be reached through the records.
void release_tracks(PositionTrack*& position, RotationTrack*& rotation) {
    release_keys(position);
    release_keys(rotation);
    release_record(position);
    release_record(rotation);
}

}  // namespace

// Both counts must be set beforehand and stay unchanged until free_scene_contents, which walks the
// same slots. A composite's sub_object is not obtained here, though it is released there.
void allocate_scene_records(Scene& scene) {
    for (int i = 0; i < scene.object_count; ++i) {
        scene.objects[i] = alloc_array<SceneObject>(1);
        scene.object_position_tracks[i] = alloc_array<PositionTrack>(1);
        scene.object_rotation_tracks[i] = alloc_array<RotationTrack>(1);
    }
    for (int j = 0; j < scene.light_count; ++j) scene.lights[j] = alloc_array<SceneLight>(1);
    scene.camera = alloc_array<Camera>(1);
    scene.camera_position_track = alloc_array<PositionTrack>(1);
    scene.camera_rotation_track = alloc_array<RotationTrack>(1);
}

void free_scene_contents(Scene& scene) {
    for (int i = 0; i < scene.object_count; ++i) {
        SceneObject*& object = scene.objects[i];
        // Needs an existing record with its type intact. The carved part is reachable only through
        // its parent, so it goes first.
        if (object->type == OBJECT_COMPOSITE && object->sub_object != nullptr)
            release_record(object->sub_object);
        release_tracks(scene.object_position_tracks[i], scene.object_rotation_tracks[i]);
        release_record(object);
    }
    for (int j = 0; j < scene.light_count; ++j) release_record(scene.lights[j]);
    release_tracks(scene.camera_position_track, scene.camera_rotation_track);
    release_record(scene.camera);
}

// Call before prepare_frame, whose camera_local depends on these angles. A composite must already
// have its sub_object, which takes the same rotation and loses any angles of its own.
void set_rotation(SceneObject& object, float a0, float a1, float a2) {
    object.angles[0] = a0;
    object.angles[1] = a1;
    object.angles[2] = a2;
    angle_caches(object.angles, object.sin_angles, object.cos_angles);
    if (object.type == OBJECT_COMPOSITE) {
        SceneObject& sub = *object.sub_object;
        for (int k = 0; k < 3; ++k) {
            sub.angles[k] = object.angles[k];
            sub.sin_angles[k] = object.sin_angles[k];
            sub.cos_angles[k] = object.cos_angles[k];
        }
    }
}

// Only rotates: for a point the caller first subtracts the object's position, while a direction is
// passed as it is. It reads the cached sines and cosines, so angles written directly have no
// effect until angle_caches runs.
Vector3 to_object_space(const SceneObject& object, Vector3 v) {
    return rotate_into_object(object.sin_angles, object.cos_angles, v);
}

// Runs once the primary fields are set and before the first prepare_frame, which reads radius_sq
// and the cached sines and cosines.
void finalise_scene(Scene& scene) {
    for (int i = 0; i < scene.object_count; ++i) {
        SceneObject& o = *scene.objects[i];
        // Shading adds this after limiting the lit sum to 128: a product of 127 can reach 255, and
        // a larger one can wrap in the low 8 bits.
        for (int k = 0; k < 3; ++k) o.ambient_colour[k] = o.colour[k] * o.ambient;
        angle_caches(o.angles, o.sin_angles, o.cos_angles);
        switch (o.type) {
        case OBJECT_SPHERE:
            radius_terms(o);
            break;
        case OBJECT_BOX:
            box_texture_scales(o);
            break;
        case OBJECT_CYLINDER:
            radius_terms(o);
            o.tex_v_scale[0] = TEXTURE_SPAN / (o.extent_max.z - o.extent_min.z);
            break;
        case OBJECT_PLANE:
            // The extents must differ in x and z, or the division has a zero divisor. From -10 to
            // 10 the scale is 12.75.
            o.tex_u_scale[0] = TEXTURE_SPAN / (o.extent_max.x - o.extent_min.x);
            o.tex_v_scale[0] = TEXTURE_SPAN / (o.extent_max.z - o.extent_min.z);
            break;
        case OBJECT_COMPOSITE: {
            // Both parts get the terms of every shape, whatever their codes say.
            radius_terms(o);
            box_texture_scales(o);
            SceneObject& sub = *o.sub_object;
            radius_terms(sub);
            box_texture_scales(sub);
            // The part starts from its own angles, which may differ from the parent's until
            // set_rotation is called.
            angle_caches(sub.angles, sub.sin_angles, sub.cos_angles);
            break;
        }
        default:
            break;
        }
    }
}

// Call after the camera, objects and rotations have moved and before any ray is traced, as
// nearest_hit takes its ray origins from camera_local.
void prepare_frame(Scene& scene) {
    for (int i = 0; i < scene.object_count; ++i) {
        SceneObject& o = *scene.objects[i];
        const Vector3 L = to_object_space(o, vec_sub(scene.ray_origin, o.position));
        o.camera_local = L;
        o.camera_dist_sq = vec_dot(L, L);
        const Vector3 h = o.half_size;
        switch (o.type) {
        case OBJECT_SPHERE:
            // A camera exactly on the surface counts as inside: radius 5 at distance 5 compares 25
            // >= 25.
            o.camera_inside = o.radius_sq >= o.camera_dist_sq ? 1 : 0;
            break;
        case OBJECT_BOX:
            // Signed distances from the camera to the +h and -h faces, in pairs per axis. With h.x
            // = 2 and L.x = -10 they are 12 and 8; divided by the ray's x component they become
            // distances along the ray.
            o.camera_slab_offsets[0] = h.x - L.x;
            o.camera_slab_offsets[1] = -L.x - h.x;
            o.camera_slab_offsets[2] = h.y - L.y;
            o.camera_slab_offsets[3] = -L.y - h.y;
            o.camera_slab_offsets[4] = h.z - L.z;
            o.camera_slab_offsets[5] = -L.z - h.z;
            break;
        case OBJECT_CYLINDER:
            // Removing the y part leaves x² + z² - r², the constant term of the ray's quadratic
            // about the y axis, already multiplied by the 4 of b² - 4ac.
            o.camera_cylinder_term = 4.0f * (o.camera_dist_sq - L.y * L.y - o.radius_sq);
            break;
        case OBJECT_COMPOSITE: {
            // The camera in the carved part's space, as the composite test
            // computes it for a camera ray.
            SceneObject& sub = *o.sub_object;
            // The part's position is in world space, not relative to its parent.
            sub.camera_local = to_object_space(sub, vec_sub(scene.ray_origin, sub.position));
            break;
        }
        default:
            break;
        }
    }
    // Rebuilt each frame, since the camera and shadow searches look up ray directions by rotation
    // group and boxes by table slot.
    assign_rotation_groups(scene);
    fill_box_table(scene);
}
