// Ray tracer steps of start-up and shut-down: the nine scene records with their
// sample grids and direction tables, the scene constructors and their
// release. The tracer context that the timeline
// renders with is obtained and released alongside.
#include "common/memory.h"
#include "driver/steps.h"
#include "raytracer/raytracer.h"

void allocate_scenes(Demo& demo) {
    for (int k = 0; k < SCENE_COUNT; ++k) {
        Scene* scene = alloc_array<Scene>(1);
        SampleGrid* grid = alloc_array<SampleGrid>(1);
        init_sample_grid(*grid);
        DirectionTable* table = alloc_array<DirectionTable>(1);
        fill_direction_table(*table);
        scene->sample_grid = grid;
        scene->direction_table = table;
        demo.state.scenes[k] = scene;
    }
    demo.tracer = alloc_array<TracerContext>(1);
    reset_tracer_context(*demo.tracer);
}

void build_scenes(Demo& demo) {
    static void (*const constructors[SCENE_COUNT])(Scene&) = {
        build_scene_0, build_scene_1, build_scene_2, build_scene_3, build_scene_4,
        build_scene_5, build_scene_6, build_scene_7, build_scene_8};
    for (int k = 0; k < SCENE_COUNT; ++k) constructors[k](*demo.state.scenes[k]);
}

void release_scenes(Demo& demo) {
    for (int k = 0; k < SCENE_COUNT; ++k) {
        Scene* scene = demo.state.scenes[k];
        release_array(scene->sample_grid, 1);
        release_array(scene->direction_table, 1);
        free_scene_contents(*scene);
        release_array(scene, 1);
        demo.state.scenes[k] = nullptr;
    }
    release_array(demo.tracer, 1);
    demo.tracer = nullptr;
}
