// Rendering the two animated scenes over the 25 s of their tracks, as the show
// leaves them after start-up (textures bound): scene times 0 to 25000 ms every
// 40 ms into one frame, with one tracer context, the way a timeline segment
// renders them. Reports the mean time per frame, the slowest frame and the
// samples traced per frame (the grid samples plus the refinement's).
// --render WxH renders frames of that size (320x240 by default) with a pool of
// --threads N workers (1 by default).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "common/types.h"
#include "driver/offline_startup.h"
#include "platform/backend.h"
#include "platform/offline/offline.h"
#include "raytracer/raytracer.h"
#include "render_options.h"

namespace {

constexpr int32_t TRACK_END_MS = 25000;
constexpr int32_t FRAME_STEP_MS = 40;
constexpr int FRAMES_PER_PASS = TRACK_END_MS / FRAME_STEP_MS + 1;   // 626

RenderOptions options;

void render_track(benchmark::State& state, int slot) {
    offline_reset();
    offline_set_quiet(true);
    platform_select(offline_backend());
    Demo demo = {};
    OfflineStartup how;
    how.with_music = true;
    if (!demo_startup_offline(demo, how)) {
        state.SkipWithError("start-up failed");
        return;
    }
    Scene& scene = *demo.state.scenes[slot];
    std::vector<uint32_t> frame(size_t(options.width) * size_t(options.height), 0);
    const RenderTarget target = {frame.data(), options.width, options.height};
    WorkerPool* pool = worker_pool_create(options.threads);
    TracerContext context;
    reset_tracer_context(context);
    uint64_t samples = 0;
    double slowest = 0;
    for (auto _ : state) {
        for (int32_t t = 0; t <= TRACK_END_MS; t += FRAME_STEP_MS) {
            const auto start = std::chrono::steady_clock::now();
            samples += render_scene(context, target, scene, t, pool);
            slowest = std::max(slowest, std::chrono::duration<double>(
                                            std::chrono::steady_clock::now() - start)
                                            .count());
        }
        benchmark::ClobberMemory();
    }
    worker_pool_destroy(pool);
    demo_shutdown(demo);
    state.counters["slowest_frame"] = slowest;
    const double frames = double(state.iterations()) * FRAMES_PER_PASS;
    state.counters["frame_time"] =
        benchmark::Counter(frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["samples_per_frame"] = double(samples) / frames;
}

void BM_RenderSlot7(benchmark::State& state) { render_track(state, 7); }
void BM_RenderSlot8(benchmark::State& state) { render_track(state, 8); }

}  // namespace

BENCHMARK(BM_RenderSlot7)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RenderSlot8)->Unit(benchmark::kMillisecond)->UseRealTime();

RENDER_BENCHMARK_MAIN(options)
