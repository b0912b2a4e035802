// The show as it stands when the frame loop first starts: what the frames
// change on the scenes, in the tracer context and in the particles, kept at
// start-up and put back for a seek and for every loop. The scenes' tracks,
// lights, grids and tables are not changed by frames; textures are borrowed.
#include <cstring>

#include "common/memory.h"
#include "common/types.h"
#include "driver/controls.h"
#include "fx2d/fx2d.h"
#include "raytracer/raytracer.h"

struct DemoStart {
    Scene scenes[SCENE_COUNT];                          // records, pointers included
    SceneObject objects[SCENE_COUNT][MAX_SCENE_OBJECTS];
    SceneObject sub_objects[SCENE_COUNT][MAX_SCENE_OBJECTS];   // composites' parts
    Camera cameras[SCENE_COUNT];
    TracerContext tracer;
    ParticlePoint* moved;    // text_particles->count points
    uint32_t moved_count;
};

DemoStart* keep_demo_start(const Demo& demo) {
    const DemoState& s = demo.state;
    DemoStart* start = alloc_array<DemoStart>(1);
    for (int k = 0; k < SCENE_COUNT; ++k) {
        const Scene& scene = *s.scenes[k];
        start->scenes[k] = scene;
        for (int i = 0; i < scene.object_count; ++i) {
            start->objects[k][i] = *scene.objects[i];
            if (scene.objects[i]->sub_object) start->sub_objects[k][i] = *scene.objects[i]->sub_object;
        }
        if (scene.camera) start->cameras[k] = *scene.camera;
    }
    start->tracer = *demo.tracer;
    start->moved_count = s.text_particles->count;
    start->moved = alloc_array<ParticlePoint>(start->moved_count);
    std::memcpy(start->moved, s.text_particles->moved, start->moved_count * sizeof(ParticlePoint));
    return start;
}

void restore_demo_start(Demo& demo, const DemoStart& start) {
    DemoState& s = demo.state;
    for (int k = 0; k < SCENE_COUNT; ++k) {
        Scene& scene = *s.scenes[k];
        scene = start.scenes[k];
        for (int i = 0; i < scene.object_count; ++i) {
            *scene.objects[i] = start.objects[k][i];
            if (scene.objects[i]->sub_object) *scene.objects[i]->sub_object = start.sub_objects[k][i];
        }
        if (scene.camera) *scene.camera = start.cameras[k];
    }
    *demo.tracer = start.tracer;
    std::memcpy(s.text_particles->moved, start.moved, start.moved_count * sizeof(ParticlePoint));
    // As start-up leaves them; the greetings segment clears the scratch page's
    // window before every use.
    std::memset(s.screen, 0, render_pixels(s) * sizeof(uint32_t));
    std::memset(s.work, 0, render_pixels(s) * sizeof(uint32_t));
}

void release_demo_start(DemoStart* start) {
    if (!start) return;
    release_array(start->moved, start->moved_count);
    release_array(start, 1);
}
