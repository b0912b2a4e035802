// Renders 175 s of theday.xm (../shared/xm) through the renderer and the PCM
// conversion in ring-sized blocks, and reports the real-time factor.
#include <benchmark/benchmark.h>

#include "common/memory.h"
#include "music/music.h"

namespace {

// At most this many frames go through one render_frames and convert_to_pcm16 pair, and both
// buffers are sized for it.
constexpr int32_t BLOCK_FRAMES = 884;
constexpr int32_t SECONDS = 175;

void BM_RenderTheDay(benchmark::State& state) {
    FileCallbacks callbacks = {};
    set_file_callbacks(callbacks, song_open, song_close, song_read, song_seek, song_tell);
    Module* module = load_song(callbacks, song_file(TESSARYL_SHARED_DIR "/xm/theday.xm"));
    if (!module) {
        state.SkipWithError("../shared/xm/theday.xm is not available");
        return;
    }
    // The context and the buffers are made once, before timing starts. The buffers hold two
    // samples per frame, and the releases at the end repeat the same counts.
    MusicContext* music = alloc_array<MusicContext>(1);
    float* mix = alloc_array<float>(size_t(BLOCK_FRAMES) * 2);
    int16_t* pcm = alloc_array<int16_t>(size_t(BLOCK_FRAMES) * 2);
    const int64_t frames = int64_t(SECONDS) * OUTPUT_RATE;
    for (auto _ : state) {
        // Starts the song over in each iteration. Without this, a later pass would carry on from
        // where the one before it stopped and would time different music.
        mixer_init(music->mixer, OUTPUT_RATE);
        reset_playback(*music, *module);
        for (int64_t done = 0; done < frames; done += BLOCK_FRAMES) {
            // The last block is cut to what remains: with 1000 frames left, one block of 884 is
            // followed by one of 116.
            int32_t n = frames - done < BLOCK_FRAMES ? int32_t(frames - done) : BLOCK_FRAMES;
            render_frames(*music, *module, mix, n);
            convert_to_pcm16(pcm, mix, n);
        }
        benchmark::DoNotOptimize(pcm[0]);
    }
    // kIsRate divides by the measured time, so the counter is seconds of music per second of work:
    // 4 iterations are 700 s of music, and if they took 2 s the factor is 350.
    state.counters["realtime_factor"] = benchmark::Counter(
        double(SECONDS) * double(state.iterations()), benchmark::Counter::kIsRate);
    release_array(pcm, size_t(BLOCK_FRAMES) * 2);
    release_array(mix, size_t(BLOCK_FRAMES) * 2);
    release_array(music, 1);
    release_module(module);
}
BENCHMARK(BM_RenderTheDay)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
