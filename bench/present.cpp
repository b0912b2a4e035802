// Scaling a 320x240 frame to 1920x1080 and converting it into the surface,
// per converter, through the real presenter on the offline backend; beside it a
// plain memcpy of the 1920x1080x4 output as the yardstick.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "common/types.h"
#include "platform/offline/offline.h"
#include "video/video.h"

namespace {

constexpr int32_t W = 1920, H = 1080;

void present_at(benchmark::State& state, SurfaceFormat format, int32_t w, int32_t h) {
    offline_reset();
    platform_select(offline_backend());
    offline_set_surface_format(format, 0);
    Presenter p = {};
    if (!presenter_open(p, "bench", w, h, true)) {
        state.SkipWithError("presenter did not open");
        return;
    }
    std::vector<uint32_t> frame(FRAME_PIXELS), scaled(size_t(w) * h);
    std::mt19937 rng(1);
    for (auto& px : frame) px = rng() & 0xFFFFFF;
    for (auto _ : state) {
        present_scaled(p, scaled.data(), frame.data());
        benchmark::ClobberMemory();
    }
    presenter_close(p);
    state.SetBytesProcessed(int64_t(state.iterations()) * w * h * 4);
}

void present(benchmark::State& state, SurfaceFormat format) { present_at(state, format, W, H); }

// copy32 at other display sizes: the show's default window (640x480, the
// doubling path) and sizes whose runs are of two lengths.
void present_copy32_at(benchmark::State& state) {
    present_at(state, SurfaceFormat{32, 0xFF0000, 0xFF00, 0xFF}, int32_t(state.range(0)),
               int32_t(state.range(1)));
}

void memcpy_output(benchmark::State& state) {
    std::vector<uint32_t> a(size_t(W) * H, 1), b(size_t(W) * H);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size() * 4);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * W * H * 4);
}

}  // namespace

BENCHMARK_CAPTURE(present, copy32, SurfaceFormat{32, 0xFF0000, 0xFF00, 0xFF});
BENCHMARK_CAPTURE(present, swap32, SurfaceFormat{32, 0xFF, 0xFF00, 0xFF0000});
BENCHMARK_CAPTURE(present, rgb24, SurfaceFormat{24, 0xFF0000, 0xFF00, 0xFF});
BENCHMARK_CAPTURE(present, bgr24, SurfaceFormat{24, 0xFF, 0xFF00, 0xFF0000});
BENCHMARK_CAPTURE(present, rgb565, SurfaceFormat{16, 0xF800, 0x7E0, 0x1F});
BENCHMARK_CAPTURE(present, bgr565, SurfaceFormat{16, 0x1F, 0x7E0, 0xF800});
BENCHMARK(memcpy_output);
BENCHMARK(present_copy32_at)
    ->Args({640, 480})
    ->Args({800, 600})
    ->Args({1024, 768})
    ->Args({1600, 1200});
BENCHMARK_MAIN();
