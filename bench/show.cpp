// The whole show's frame loop on the virtual clock at 60 frames per second,
// presenting into an offline 640x480 surface and writing nothing. Reports the
// frames per second of the whole run and of each timeline segment.
//
// segment_scenes: the tracer's part of the same frames at --render WxH with
// --threads N workers: each frame posed by the timeline (its rotations, radii
// and camera moves), then the segment's scene rendered at that size. Reports
// the slowest and the mean frame per segment, in milliseconds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "driver/offline_startup.h"
#include "driver/timeline.h"
#include "platform/offline/offline.h"
#include "render_options.h"

namespace {

constexpr uint32_t FPS = 60;
const uint32_t BOUNDS[] = {0, 8000, 29000, 34000, 39000, 44000, 49000, 54000, 79000, 124000, 175001};

int segment_of(uint32_t t) {
    for (int k = 0; k < 10; ++k)
        if (t < BOUNDS[k + 1]) return k;
    return 9;
}

// The show's start-up on the offline backend, without music; false (the
// benchmark skipped) when it fails.
bool start_show(Demo& demo, benchmark::State& state) {
    offline_reset();
    offline_set_quiet(true);
    platform_select(offline_backend());
    OfflineStartup how;
    how.width = 640;
    how.height = 480;
    if (demo_startup_offline(demo, how)) return true;
    state.SkipWithError("start-up failed");
    return false;
}

void whole_show(benchmark::State& state) {
    Demo demo = {};
    if (!start_show(demo, state)) return;
    double seconds[10] = {};
    uint64_t frames[10] = {};
    uint64_t total = 0;
    for (auto _ : state) {
        for (uint64_t i = 0;; ++i) {
            const uint32_t t = frame_time(i, FPS);
            offline_set_time(demo.state.clock_start + t);
            auto start = std::chrono::steady_clock::now();
            bool more = demo_frame(demo);
            double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (!more) break;
            seconds[segment_of(t)] += took;
            ++frames[segment_of(t)];
            ++total;
        }
    }
    demo_shutdown(demo);
    double all = 0;
    int slowest = 0;
    for (int k = 0; k < 10; ++k) {
        all += seconds[k];
        const double fps = double(frames[k]) / seconds[k];
        state.counters["fps_segment_" + std::to_string(k + 1)] = fps;
        if (fps < double(frames[slowest]) / seconds[slowest]) slowest = k;
    }
    state.counters["fps"] = double(total) / all;
    state.counters["slowest_segment"] = slowest + 1;
}

RenderOptions options;

// The scene slot each segment traces and the time it is given (-1: none).
struct SegmentScene {
    int slot;
    bool from_segment_start;
};
const SegmentScene SEGMENT_SCENES[10] = {{6, false}, {7, true},  {0, false}, {1, false},
                                         {2, false}, {3, false}, {4, false}, {8, true},
                                         {5, false}, {-1, false}};

void segment_scenes(benchmark::State& state) {
    Demo demo = {};
    if (!start_show(demo, state)) return;
    std::vector<uint32_t> frame(size_t(options.width) * size_t(options.height), 0);
    const RenderTarget target = {frame.data(), options.width, options.height};
    WorkerPool* pool = worker_pool_create(options.threads);
    TracerContext context;
    reset_tracer_context(context);
    double worst[10] = {}, sum[10] = {};
    uint64_t frames[10] = {};
    for (auto _ : state) {
        for (uint64_t i = 1;; ++i) {
            const uint32_t t = frame_time(i, FPS);
            if (t >= BOUNDS[9]) break;
            const int k = segment_of(t);
            const SegmentScene& seg = SEGMENT_SCENES[k];
            if (seg.slot < 0 || t == BOUNDS[k]) continue;
            demo.state.time_ms = t;
            pose_timeline(demo.state);
            const uint32_t scene_time = seg.from_segment_start ? t - BOUNDS[k] : t;
            const auto start = std::chrono::steady_clock::now();
            render_scene(context, target, *demo.state.scenes[seg.slot], int32_t(scene_time), pool);
            const double took =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            worst[k] = std::max(worst[k], took);
            sum[k] += took;
            ++frames[k];
        }
    }
    worker_pool_destroy(pool);
    demo_shutdown(demo);
    double slowest = 0;
    for (int k = 0; k < 9; ++k) {
        state.counters["worst_ms_segment_" + std::to_string(k + 1)] = worst[k] * 1000.0;
        state.counters["mean_ms_segment_" + std::to_string(k + 1)] =
            frames[k] ? sum[k] * 1000.0 / double(frames[k]) : 0.0;
        slowest = std::max(slowest, worst[k]);
    }
    state.counters["worst_ms"] = slowest * 1000.0;
}

}  // namespace

BENCHMARK(whole_show)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(segment_scenes)->Iterations(1)->Unit(benchmark::kSecond);
RENDER_BENCHMARK_MAIN(options)
