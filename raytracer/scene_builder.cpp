// The one scene builder. The order of its steps is that of every constructor:
// counts, records, camera, light, objects, tracks, tangents, derived fields.
#include "raytracer/scene_builder.h"

#include "common/memory.h"

namespace {

constexpr float OBJECT_COLOUR = 255.0f;   // every object is white

// Copies the fields of every shape whatever the type; those a shape does not use carry over the
// zeros its spec was initialised with.
void fill_object(SceneObject& object, const ObjectSpec& spec) {
    object.type = spec.type;
    object.position = spec.position;
    object.radius = spec.radius;
    object.half_size = spec.half_size;
    object.extent_min = spec.extent_min;
    object.extent_max = spec.extent_max;
    for (int k = 0; k < 3; ++k) {
        object.angles[k] = spec.angles[k];
        object.colour[k] = OBJECT_COLOUR;
    }
    object.ambient = spec.material.ambient;
    object.diffuse = spec.material.diffuse;
    object.specular = spec.material.specular;
    object.casts_shadow = spec.material.casts_shadow;
    object.receives_shadow = spec.material.receives_shadow;
    // Other types leave part_types and sub_object as they were in the zero-filled scene.
    if (spec.type != OBJECT_COMPOSITE) return;
    // The carved part takes only a position and a size; its angles stay 0 and
    // its material is never read.
    object.part_types[0] = spec.own_part_type;
    object.part_types[1] = spec.sub.type;
    // The sub-object's own type field is not written here; the carved shape is known from
    // part_types[1].
    object.sub_object = alloc_array<SceneObject>(1);
    object.sub_object->position = spec.sub.position;
    object.sub_object->radius = spec.sub.radius;
    object.sub_object->half_size = spec.sub.half_size;
}

// Copies the keys into an array of the track's own, in spec order and without sorting. Slot 8's
// object 6 therefore keeps its key at 13500 ahead of the one at 13375.
void fill_track(PositionTrack& track, const PositionTrackSpec& spec) {
    track.key_count = spec.key_count;
    track.keys = alloc_array<PositionKey>(spec.key_count);
    for (int i = 0; i < spec.key_count; ++i) {
        track.keys[i].time = spec.keys[i].time;
        track.keys[i].position = spec.keys[i].position;
    }
}

void fill_track(RotationTrack& track, const RotationTrackSpec& spec) {
    track.key_count = spec.key_count;
    track.keys = alloc_array<RotationKey>(spec.key_count);
    for (int i = 0; i < spec.key_count; ++i) {
        track.keys[i].time = spec.keys[i].time;
        for (int k = 0; k < 3; ++k) track.keys[i].angles[k] = spec.keys[i].angles[k];
    }
}

}  // namespace

void build_scene_from_spec(Scene& scene, const SceneSpec& spec) {
    // Both counts are set before allocate_scene_records, which receives nothing but the scene. The
    // records must exist before the lines below write through the camera, light and object
    // pointers.
    scene.object_count = spec.object_count;
    scene.light_count = 1;
    allocate_scene_records(scene);
    scene.ray_origin = Vector3{0.0f, 0.0f, spec.camera_z};
    scene.camera->position = scene.ray_origin;
    scene.lights[0]->position = spec.light;
    for (int i = 0; i < spec.object_count; ++i) fill_object(*scene.objects[i], spec.objects[i]);
    // A scene without tracks has a null track pointer and a count of 0, so the pointer is never
    // read.
    for (int i = 0; i < spec.position_track_count; ++i) {
        const PositionTrackSpec& track = spec.position_tracks[i];
        // CAMERA_TRACK is -1 and must be caught before it is used as an index. In slot 7 the track
        // with target 6 fills object_position_tracks[6], and the one with target -1 fills the
        // camera's track.
        fill_track(track.target == CAMERA_TRACK ? *scene.camera_position_track
                                                : *scene.object_position_tracks[track.target],
                   track);
    }
    for (int i = 0; i < spec.rotation_track_count; ++i) {
        const RotationTrackSpec& track = spec.rotation_tracks[i];
        fill_track(track.target == CAMERA_TRACK ? *scene.camera_rotation_track
                                                : *scene.object_rotation_tracks[track.target],
                   track);
    }
    // Has to follow the position loop, which gives the camera track its keys. Of the scenes in the
    // table, only slot 7 asks for it.
    if (spec.camera_tangents) compute_track_tangents(*scene.camera_position_track);
    finalise_scene(scene);
}
