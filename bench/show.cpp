// The whole show's frame loop on the virtual clock at 60 frames per second,
// presenting into an offline 640x480 surface and writing nothing. Reports the
// frames per second of the whole run and of each timeline segment.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

#include "driver/offline_startup.h"
#include "platform/offline/offline.h"

namespace {

constexpr uint32_t FPS = 60;
const uint32_t BOUNDS[] = {0, 8000, 29000, 34000, 39000, 44000, 49000, 54000, 79000, 124000, 175001};

int segment_of(uint32_t t) {
    for (int k = 0; k < 10; ++k)
        if (t < BOUNDS[k + 1]) return k;
    return 9;
}

void whole_show(benchmark::State& state) {
    offline_reset();
    offline_set_quiet(true);
    platform_select(offline_backend());
    Demo demo = {};
    OfflineStartup how;
    how.width = 640;
    how.height = 480;
    if (!demo_startup_offline(demo, how)) {
        state.SkipWithError("start-up failed");
        return;
    }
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

}  // namespace

BENCHMARK(whole_show)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_MAIN();
