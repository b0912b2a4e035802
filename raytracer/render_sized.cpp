// Frames above 320x240: the frame cut into tiles, each a task of its own for
// whichever worker is free. A tile traces its own grid of samples and refines
// its own blocks with a fresh tracer context, so what it writes depends on the
// scene and the tile's position only; tiles write disjoint pixels and only
// read the scene, which the caller has brought to the frame's time before.
#include "common/worker_pool.h"
#include "raytracer/internal.h"
#include "raytracer/raytracer.h"

namespace {

static_assert(RENDER_TILE_WIDTH % (1 << SIZED_BLOCK_LEVEL) == 0 &&
                  RENDER_TILE_HEIGHT % GRID_SPACING == 0,
              "whole blocks across a tile, whole grid cells down it");
static_assert(RENDER_WIDTH_STEP % RENDER_TILE_WIDTH == 0 &&
                  RENDER_WIDTH_STEP * 3 / 4 % RENDER_TILE_HEIGHT == 0,
              "whole tiles in every supported size");

// What one frame's tiles share: read only, except the per-worker counts of
// traced samples (a cache line each, so that workers do not share one). On
// the caller's stack: nothing is allocated per frame.
struct SizedJob {
    const Scene* scene;
    RenderTarget target;
    float scale;
    int32_t tiles_across;
    struct alignas(64) Count {
        uint32_t traced;
    } traced[MAX_POOL_WORKERS];
};

void tile_task(void* data, int worker, int index) {
    SizedJob& job = *static_cast<SizedJob*>(data);
    const int32_t x0 = index % job.tiles_across * RENDER_TILE_WIDTH;
    const int32_t y0 = index / job.tiles_across * RENDER_TILE_HEIGHT;
    job.traced[worker].traced += render_tile(*job.scene, job.target, job.scale, x0, y0);
}

}  // namespace

bool render_size_supported(int32_t width, int32_t height) {
    return width >= MIN_RENDER_WIDTH && width <= MAX_RENDER_WIDTH &&
           width % RENDER_WIDTH_STEP == 0 && height * 4 == width * 3;
}

uint32_t render_scene(TracerContext& context, const RenderTarget& target, Scene& scene,
                      int32_t time, WorkerPool* pool) {
    if (target.width == FRAME_WIDTH && target.height == FRAME_HEIGHT)
        return render_scene(context, target.pixels, scene, time);
    const uint32_t ms = uint32_t(time);
    animate_objects(scene, ms);
    animate_camera(scene, ms);
    prepare_frame(scene);

    SizedJob job;
    job.scene = &scene;
    job.target = target;
    job.scale = float(target.width) / float(FRAME_WIDTH);
    job.tiles_across = target.width / RENDER_TILE_WIDTH;
    for (SizedJob::Count& count : job.traced) count.traced = 0;
    const int tiles = job.tiles_across * (target.height / RENDER_TILE_HEIGHT);
    worker_pool_run(pool, tile_task, &job, tiles);
    uint32_t traced = 0;
    for (const SizedJob::Count& count : job.traced) traced += count.traced;
    return traced;
}
