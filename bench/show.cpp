// The whole show's frame loop on the virtual clock at 60 frames per second,
// presenting into an offline 640x480 surface and writing nothing; with
// --render WxH the show is drawn at that size by --threads N workers and
// presented unscaled into a surface of the same size. Reports the
// frames per second of the whole run and, per timeline segment, the slowest
// frame, the 99th percentile and the mean in milliseconds, and the peak
// resident memory of the process (rss_peak_mib).
//
// segment_scenes: the tracer's part of the same frames at --render WxH with
// --threads N workers: each frame posed by the timeline (its rotations, radii
// and camera moves), then the segment's scene rendered at that size. Reports
// the same figures per segment.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "driver/offline_startup.h"
#include "driver/timeline.h"
#include "platform/offline/offline.h"
#include "render_options.h"
#include "segment_times.h"

namespace {

constexpr uint32_t FPS = 60;

RenderOptions options;

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The show's start-up on the offline backend, without music, drawn at the
// options' size when at_render_size (else at 320x240); false (the benchmark
// skipped) when it fails.
bool start_show(Demo& demo, benchmark::State& state, bool at_render_size) {
    offline_reset();
    offline_set_quiet(true);
    platform_select(offline_backend());
    OfflineStartup how;
    how.width = 640;
    how.height = 480;
    if (at_render_size && options.width != FRAME_WIDTH) {
        how.width = how.render_width = options.width;
        how.height = how.render_height = options.height;
        how.threads = uint32_t(options.threads);
    }
    if (demo_startup_offline(demo, how)) return true;
    state.SkipWithError("start-up failed");
    return false;
}

void whole_show(benchmark::State& state) {
    Demo demo = {};
    if (!start_show(demo, state, true)) return;
    SegmentTimes times;
    double all = 0;
    uint64_t total = 0;
    for (auto _ : state) {
        for (uint64_t i = 0;; ++i) {
            const uint32_t t = frame_time(i, FPS);
            offline_set_time(demo.state.clock_start + t);
            const auto start = std::chrono::steady_clock::now();
            const bool more = demo_frame(demo);
            const double took = seconds_since(start);
            if (!more) break;
            times.add(t, took);
            all += took;
            ++total;
        }
    }
    demo_shutdown(demo);
    report_segment_times(state, times);
    state.counters["fps"] = double(total) / all;
    state.counters["rss_peak_mib"] = peak_rss_mib();
}

// The scene slot each segment traces and whether its scene time counts from
// the segment's start (-1: none).
struct SegmentScene {
    int slot;
    bool from_segment_start;
};
const SegmentScene SEGMENT_SCENES[SEGMENT_COUNT] = {{6, false}, {7, true},  {0, false}, {1, false},
                                                    {2, false}, {3, false}, {4, false}, {8, true},
                                                    {5, false}, {-1, false}};

void segment_scenes(benchmark::State& state) {
    Demo demo = {};
    if (!start_show(demo, state, false)) return;
    std::vector<uint32_t> frame(size_t(options.width) * size_t(options.height), 0);
    const RenderTarget target = {frame.data(), options.width, options.height};
    WorkerPool* pool = worker_pool_create(options.threads);
    TracerContext context;
    reset_tracer_context(context);
    SegmentTimes times;
    for (auto _ : state) {
        for (uint64_t i = 1;; ++i) {
            const uint32_t t = frame_time(i, FPS);
            const int k = segment_at(t);
            if (k == int(Segment::FINALE)) break;
            const SegmentScene& seg = SEGMENT_SCENES[k];
            if (t == TIMELINE_BOUNDS[k]) continue;
            demo.state.time_ms = t;
            pose_timeline(demo.state);
            const uint32_t scene_time = seg.from_segment_start ? t - TIMELINE_BOUNDS[k] : t;
            const auto start = std::chrono::steady_clock::now();
            render_scene(context, target, *demo.state.scenes[seg.slot], int32_t(scene_time), pool);
            times.add(t, seconds_since(start));
        }
    }
    worker_pool_destroy(pool);
    demo_shutdown(demo);
    report_segment_times(state, times);
}

}  // namespace

BENCHMARK(whole_show)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(segment_scenes)->Iterations(1)->Unit(benchmark::kSecond);
RENDER_BENCHMARK_MAIN(options)
