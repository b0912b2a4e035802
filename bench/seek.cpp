// Seeks of the viewer controls, with the music playing on the offline device:
// each segment's first second (the replay reaches back into the segment
// before) and its last frame, from far away. Reports the slowest and the
// fastest seek and the start-up cost of the song's snapshots. Goal: every seek
// within 100 ms at 640x480 (the show drawn at 320x240); within 250 ms at
// --render 1440x1080 with the pool of --threads N workers.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "driver/controls.h"
#include "driver/offline_startup.h"
#include "platform/offline/offline.h"
#include "render_options.h"

namespace {

RenderOptions options;

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void seeks(benchmark::State& state) {
    offline_reset();
    offline_set_quiet(true);
    platform_select(offline_backend());
    Demo demo = {};
    OfflineStartup how;
    how.width = 640;
    how.height = 480;
    how.with_music = true;
    how.viewer.keys = true;
    how.render_width = options.width;
    how.render_height = options.height;
    how.threads = uint32_t(options.threads);
    if (!demo_startup_offline(demo, how)) {
        state.SkipWithError("start-up failed");
        return;
    }
    std::vector<uint32_t> targets;
    for (uint32_t k = 0; k < SEGMENT_COUNT; ++k) {
        targets.push_back(segment_start(k) + 999);
        targets.push_back(k + 1 < SEGMENT_COUNT ? segment_start(k + 1) - 2 : DEMO_END_MS);
    }
    std::vector<double> took;
    for (auto _ : state)
        for (size_t n = 0; n < targets.size(); ++n) {
            // Alternately near the end and near the start first: far both ways.
            seek_demo(demo, n % 2 ? 0 : DEMO_END_MS);
            const auto start = std::chrono::steady_clock::now();
            seek_demo(demo, targets[n]);
            took.push_back(seconds_since(start));
        }
    std::sort(took.begin(), took.end());
    state.counters["slowest_ms"] = took.back() * 1000;
    state.counters["median_ms"] = took[took.size() / 2] * 1000;
    state.counters["fastest_ms"] = took.front() * 1000;
    demo_shutdown(demo);
}

// The song played once for its snapshots, as start-up does.
void song_snapshots(benchmark::State& state) {
    offline_reset();
    offline_set_quiet(true);
    platform_select(offline_backend());
    AudioOutput out;
    audio_init(out);
    Module* module = music_start(out, find_song_resource(120));
    if (!module) {
        state.SkipWithError("no music");
        return;
    }
    for (auto _ : state) {
        SongSnapshots snapshots = {};
        build_song_snapshots(snapshots, *module, out.rate, out.block_frames,
                             first_block_at(DEMO_END_MS, out.rate, out.block_frames));
        release_song_snapshots(snapshots);
    }
    music_free(out, module);
    music_stop(out);
}

}  // namespace

BENCHMARK(seeks)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(song_snapshots)->Iterations(5)->Unit(benchmark::kMillisecond);
RENDER_BENCHMARK_MAIN(options)
