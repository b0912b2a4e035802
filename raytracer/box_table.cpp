// Filling the box table from the scene's boxes, group by group in the order
// the groups were opened, each group's boxes in index order.
#include "raytracer/box_table.h"

namespace {

void clear_slot(BoxTable& table, int slot) {
    table.object[slot] = NO_BOX_OBJECT;
    for (int k = 0; k < 6; ++k) table.slab_offsets[k][slot] = 0.0f;
    for (int k = 0; k < 3; ++k) {
        table.half_size[k][slot] = 0.0f;
        table.position[k][slot] = 0.0f;
    }
}

void fill_slot(BoxTable& table, int slot, int index, const SceneObject& box) {
    table.object[slot] = uint8_t(index);
    table.slot_of_object[index] = uint8_t(slot);
    for (int k = 0; k < 6; ++k) table.slab_offsets[k][slot] = box.camera_slab_offsets[k];
    const float half[3] = {box.half_size.x, box.half_size.y, box.half_size.z};
    const float position[3] = {box.position.x, box.position.y, box.position.z};
    for (int k = 0; k < 3; ++k) {
        table.half_size[k][slot] = half[k];
        table.position[k][slot] = position[k];
    }
}

}  // namespace

void fill_box_table(Scene& scene) {
    BoxTable& table = scene.box_table;
    const RotationGroups& groups = scene.rotation_groups;
    table.run_count = 0;
    table.box_casters = 0;
    table.other_casters = 0;
    for (int i = 0; i < scene.object_count; ++i) {
        const SceneObject& object = *scene.objects[i];
        if (!object.casts_shadow) continue;
        if (object.type == OBJECT_BOX)
            table.box_casters |= uint64_t(1) << i;
        else
            table.other_casters |= uint64_t(1) << i;
    }
    for (int i = 0; i < scene.object_count; ++i) table.slot_of_object[i] = NO_BOX_SLOT;
    int slot = 0;
    for (int g = 0; g < groups.count; ++g) {
        if (!groups.has_box[g]) continue;
        BoxRun& run = table.runs[table.run_count++];
        run.group = uint8_t(g);
        run.start = uint16_t(slot);
        for (int i = 0; i < scene.object_count; ++i) {
            const SceneObject& object = *scene.objects[i];
            if (object.type == OBJECT_BOX && groups.of_object[i] == g)
                fill_slot(table, slot++, i, object);
        }
        while (slot % BOX_LANES != 0) clear_slot(table, slot++);
        run.end = uint16_t(slot);
    }
}
