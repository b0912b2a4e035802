// trace_sample alone over the 1200 grid rays of slot 7 (a floor and six boxes
// with one light, shadows on), at a few scene times of its camera circle.
#include <benchmark/benchmark.h>

#include <vector>

#include "common/memory.h"
#include "raytracer/raytracer.h"

namespace {

// Set-up runs once for each Arg, outside the timing loop; the Arg is the scene time that poses
// objects and camera. The ray directions are rotated beforehand, so the timed part holds little
// more than the trace_sample calls.
void BM_TraceGridSlot7(benchmark::State& state) {
    Scene* scene = alloc_array<Scene>(1);
    scene->sample_grid = alloc_array<SampleGrid>(1);
    scene->direction_table = alloc_array<DirectionTable>(1);
    init_sample_grid(*scene->sample_grid);
    fill_direction_table(*scene->direction_table);
    build_scene_7(*scene);

    const uint32_t time = uint32_t(state.range(0));
    animate_objects(*scene, time);
    animate_camera(*scene, time);
    prepare_frame(*scene);
    std::vector<Vector3> directions(GRID_SAMPLES);
    for (int i = 0; i < GRID_SAMPLES; ++i) {
        const GridSample& s = scene->sample_grid->samples[i];
        // row_offset already holds the start of the sample's row in the table, so adding pixel_x
        // gives the index without a multiplication.
        const Vector3 d = scene->direction_table->directions[s.pixel_x + s.row_offset];
        directions[i] = rotate_by_camera(*scene->camera, d);
    }

    TracerContext context{};
    int hits = 0;
    for (auto _ : state) {
        // Restarted on each pass, so hits_per_grid is the count of one grid and not a sum over the
        // iterations.
        hits = 0;
        for (int i = 0; i < GRID_SAMPLES; ++i) {
            GridSample& sample = scene->sample_grid->samples[i];
            trace_sample(context, *scene, directions[i], sample);
            hits += sample.object_code != 0;
        }
        benchmark::DoNotOptimize(hits);
    }
    const double rays = double(state.iterations()) * GRID_SAMPLES;
    state.counters["rays_per_second"] = benchmark::Counter(rays, benchmark::Counter::kIsRate);
    state.counters["hits_per_grid"] = hits;

    // The scene goes last because its table pointers are still read from it here.
    free_scene_contents(*scene);
    release_array(scene->direction_table, 1);
    release_array(scene->sample_grid, 1);
    release_array(scene, 1);
}

BENCHMARK(BM_TraceGridSlot7)
    ->Arg(0)
    ->Arg(2500)
    ->Arg(5000)
    ->Arg(15000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
