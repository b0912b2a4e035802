// Grouping a scene's objects and sub-objects by their sines and cosines, once
// per frame (prepare_frame).
#include "raytracer/rotation_groups.h"

#include <cstring>

namespace {

// Compares bytes, not float values, so 0.0f and -0.0f count as different rotations. That
// strictness lets one rotated direction stand for every member of a group.
bool same_rotation(const RotationGroups& groups, int g, const SceneObject& object) {
    return std::memcmp(groups.sin_angles[g], object.sin_angles, sizeof object.sin_angles) == 0 &&
           std::memcmp(groups.cos_angles[g], object.cos_angles, sizeof object.cos_angles) == 0;
}

// The group of the object's rotation, opened when it is new.
uint8_t group_of(RotationGroups& groups, const SceneObject& object) {
    for (int g = 0; g < groups.count; ++g)
        if (same_rotation(groups, g, object)) return uint8_t(g);
    const int g = groups.count++;
    bool identity = true;
    for (int k = 0; k < 3; ++k) {
        groups.sin_angles[g][k] = object.sin_angles[k];
        groups.cos_angles[g][k] = object.cos_angles[k];
        // This test compares values, so a sine of -0.0f passes as well, and a scene can hold more
        // than one identity group.
        identity = identity && object.sin_angles[k] == 0.0f && object.cos_angles[k] == 1.0f;
    }
    groups.identity[g] = identity ? 1 : 0;
    // The slot may still carry a flag from the previous frame; assign_rotation_groups sets it
    // again when a box joins.
    groups.has_box[g] = 0;
    return uint8_t(g);
}

}  // namespace

void assign_rotation_groups(Scene& scene) {
    RotationGroups& groups = scene.rotation_groups;
    // Resetting the count is enough to empty the table, since group_of overwrites a slot when it
    // opens it.
    groups.count = 0;
    for (int i = 0; i < scene.object_count; ++i) {
        const SceneObject& object = *scene.objects[i];
        const uint8_t g = group_of(groups, object);
        groups.of_object[i] = g;
        if (object.type == OBJECT_BOX) groups.has_box[g] = 1;
        // A composite's carved part can land in a different group from the composite itself. Other
        // types repeat their own group, and their sub_object pointer is not followed.
        groups.of_sub_object[i] =
            object.type == OBJECT_COMPOSITE ? group_of(groups, *object.sub_object) : g;
    }
}
