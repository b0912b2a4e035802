// Per-frame records of the tracer, part of every Scene: filled by
// prepare_frame from the objects and read by trace_sample only. Included by
// raytracer.h after MAX_SCENE_OBJECTS.
#pragma once

#include <cstdint>

// Objects whose sines and cosines agree bit for bit carry a vector into the
// same object-space vector, so the tracer turns each ray direction once per
// such group.
constexpr int MAX_ROTATION_GROUPS = 2 * MAX_SCENE_OBJECTS;   // objects and sub-objects
struct RotationGroups {
    uint8_t count;
    uint8_t of_object[MAX_SCENE_OBJECTS];
    uint8_t of_sub_object[MAX_SCENE_OBJECTS];   // composites only
    float sin_angles[MAX_ROTATION_GROUPS][3];
    float cos_angles[MAX_ROTATION_GROUPS][3];
    uint8_t identity[MAX_ROTATION_GROUPS];      // sines 0 and cosines 1 (rotation_groups.h)
    uint8_t has_box[MAX_ROTATION_GROUPS];       // some object of the group is a box
};

// Shadow rays towards the first SHADOW_BOUND_LIGHTS lights are tested only
// against objects that can block them (box_table.h). Per light, one axis a and
// side: the objects that lie wholly on that side of the light along a (by a
// margin) are "bounded". A shadow ray that such an object blocks leaves its
// point towards the light's side, and its direction, divided by its a
// component, lies in the rectangle over the other two axes that the object
// covers seen from the light; the point is at least min_distance from the
// light. Lanes of objects that are not bounded hold an empty rectangle; their
// bits are in `unbounded`. The light positions are kept to check that the
// bounds are those of the lights being traced.
constexpr int SHADOW_BOUND_LIGHTS = 2;
struct ShadowBounds {
    uint8_t light_count;                 // lights with bounds, at most SHADOW_BOUND_LIGHTS
    float reach;                         // the bounds hold for light distances below it
    Vector3 light[SHADOW_BOUND_LIGHTS];
    uint8_t axis[SHADOW_BOUND_LIGHTS];   // a: 0 x, 1 y, 2 z
    float side[SHADOW_BOUND_LIGHTS];     // -1: bounded objects below the light along a, +1 above
    uint64_t unbounded[SHADOW_BOUND_LIGHTS];
    // By object index: the two other axes in order, lower and upper ends.
    float ratio_min[SHADOW_BOUND_LIGHTS][2][MAX_SCENE_OBJECTS];
    float ratio_max[SHADOW_BOUND_LIGHTS][2][MAX_SCENE_OBJECTS];
    float min_distance[SHADOW_BOUND_LIGHTS][MAX_SCENE_OBJECTS];
};

// The boxes of a scene as columns, group by group, so that one ray is tested
// against several boxes at once. Each group's run of slots starts at a
// multiple of BOX_LANES and is padded to one; a padding slot's object is
// NO_BOX_OBJECT and its values are 0.
constexpr int BOX_LANES = 4;
constexpr int BOX_TABLE_SLOTS = MAX_SCENE_OBJECTS * BOX_LANES;   // every box alone in its group
constexpr uint8_t NO_BOX_OBJECT = 0xFF;
constexpr uint8_t NO_BOX_SLOT = 0xFF;   // BOX_TABLE_SLOTS is 256: slot 255 is padding at most
struct BoxRun {
    uint8_t group;
    uint16_t start;                      // first slot
    uint16_t end;                        // one past the last slot, a multiple of BOX_LANES
};
struct BoxTable {
    uint8_t run_count;
    BoxRun runs[MAX_SCENE_OBJECTS];
    uint8_t object[BOX_TABLE_SLOTS];     // object index of each slot
    uint8_t slot_of_object[MAX_SCENE_OBJECTS];   // NO_BOX_SLOT for objects that are no box
    uint64_t box_casters;                // bit i: object i is a box with casts_shadow
    uint64_t other_casters;              // bit i: object i casts shadows and is no box
    uint64_t other_objects;              // bit i: object i is no box
    float slab_offsets[6][BOX_TABLE_SLOTS];   // camera_slab_offsets
    float half_size[3][BOX_TABLE_SLOTS];      // x, y, z
    float position[3][BOX_TABLE_SLOTS];       // x, y, z
    // The objects of each BOX_LANES slots, for every set of their lanes (bit
    // k: lane k); padding lanes name none.
    uint64_t step_objects[BOX_TABLE_SLOTS / BOX_LANES][1 << BOX_LANES];
    ShadowBounds shadow_bounds;
};
