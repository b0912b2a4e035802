// The renderer's entry: the scene brought to the given time, the 40x30 grid of
// samples traced, then the 39x29 blocks between them. The last grid column and
// row serve only as right and bottom corners, so pixel columns 312..319 and
// rows 232..239 are never written.
#include "raytracer/internal.h"
#include "raytracer/raytracer.h"

uint32_t render_scene(TracerContext& context, uint32_t* frame, Scene& scene, int32_t time) {
    const uint32_t ms = uint32_t(time);
    animate_objects(scene, ms);
    animate_camera(scene, ms);
    prepare_frame(scene);

    GridSample* grid = scene.sample_grid->samples;
    const Vector3* directions = scene.direction_table->directions;
    for (int i = 0; i < GRID_SAMPLES; ++i) {
        GridSample& sample = grid[i];
        scene.ray_direction =
            camera_rotation(*scene.camera, directions[sample.pixel_x + sample.row_offset]);
        trace_sample(context, scene, sample);
    }

    return GRID_SAMPLES + render_grid_blocks(context, frame, scene);
}
