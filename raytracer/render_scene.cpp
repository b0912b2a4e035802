// The renderer's entry: the scene brought to the given time, the 40x30 grid of
// samples traced, then the 39x29 blocks between them. The last grid column and
// row serve only as right and bottom corners, so pixel columns 312..319 and
// rows 232..239 are never written.
#include "raytracer/internal.h"
#include "raytracer/raytracer.h"

void trace_scene_grid(TracerContext& context, Scene& scene, int32_t time) {
    const uint32_t ms = uint32_t(time);
    animate_objects(scene, ms);
    animate_camera(scene, ms);
    prepare_frame(scene);

    // The world directions of a grid row are made before its first trace: each
    // table entry of the grid lies in a cache line of its own, and reading them
    // in a loop of their own lets the reads wait for memory together.
    GridSample* grid = scene.sample_grid->samples;
    const Vector3* directions = scene.direction_table->directions;
    for (int row = 0; row < GRID_ROWS; ++row) {
        GridSample* samples = grid + row * GRID_COLUMNS;
        Vector3 world[GRID_COLUMNS];
        for (int k = 0; k < GRID_COLUMNS; ++k)
            world[k] = camera_rotation(*scene.camera,
                                       directions[samples[k].pixel_x + samples[k].row_offset]);
        for (int k = 0; k < GRID_COLUMNS; ++k) trace_sample(context, scene, world[k], samples[k]);
    }
}

uint32_t render_scene(TracerContext& context, uint32_t* frame, Scene& scene, int32_t time) {
    trace_scene_grid(context, scene, time);
    return GRID_SAMPLES + render_grid_blocks(context, frame, scene);
}
