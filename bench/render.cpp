// Rendering the two animated scenes over the 25 s of their tracks, as the show
// leaves them after start-up (textures bound): scene times 0 to 25000 ms every
// 40 ms into one frame, with one tracer context, the way a timeline segment
// renders them. Reports the mean time per frame and the samples traced per
// frame (1200 grid samples plus the refinement's).
#include <benchmark/benchmark.h>

#include <vector>

#include "common/types.h"
#include "driver/offline_startup.h"
#include "platform/backend.h"
#include "platform/offline/offline.h"
#include "raytracer/raytracer.h"

namespace {

constexpr int32_t TRACK_END_MS = 25000;
constexpr int32_t FRAME_STEP_MS = 40;
constexpr int FRAMES_PER_PASS = TRACK_END_MS / FRAME_STEP_MS + 1;   // 626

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
    std::vector<uint32_t> frame(FRAME_PIXELS, 0);
    TracerContext context;
    reset_tracer_context(context);
    uint64_t samples = 0;
    for (auto _ : state) {
        for (int32_t t = 0; t <= TRACK_END_MS; t += FRAME_STEP_MS)
            samples += render_scene(context, frame.data(), scene, t);
        benchmark::ClobberMemory();
    }
    demo_shutdown(demo);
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

BENCHMARK_MAIN();
