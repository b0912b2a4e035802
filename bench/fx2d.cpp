// One frame's post-processing of the two heaviest segments: the greetings
// (five page rotations with fades over the page's central window, as the show
// does them, the window add and the blur, at a time when three pages are in
// their zoom range) and the title sphere (blur, three radial
// smears, blur). Random content: the filters take the same time on any.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "common/types.h"
#include "fx2d/fx2d.h"

namespace {

std::vector<uint32_t> random_pixels(size_t count, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint32_t> out(count);
    for (uint32_t& p : out) p = rng() & 0xFFFFFF;
    return out;
}

void greetings_post(benchmark::State& state) {
    std::vector<std::vector<uint32_t>> pages;
    for (uint32_t k = 0; k < 5; ++k) pages.push_back(random_pixels(PAGE_PIXELS, k + 1));
    std::vector<uint32_t> scratch(PAGE_PIXELS), screen(FRAME_PIXELS);
    std::vector<uint32_t> work = random_pixels(FRAME_PIXELS, 9);
    const double s = 10.0;   // t = 89000: pages 0, 1 and 2 zoom at 0.5, 2.5 and 4.5
    const double q = s * 0.25;
    for (auto _ : state) {
        clear_page_window(scratch.data());
        add_frame(screen.data(), work.data());
        for (int k = 4; k >= 0; --k) {
            const float angle = float(s * (0.5 + 0.125 * k));
            const double z = 3 + 2 * k - q;
            const float zoom = float(z > 0 ? z : 0);
            rotate_add_window(scratch.data(), pages[k].data(), angle, zoom);
            const uint32_t fade = uint32_t(std::nearbyint(zoom * 0.09090909 * 255));
            fade_page_window(scratch.data(), fade * 0x010101u);
        }
        add_page_window(screen.data(), scratch.data());
        blur_decay(work.data(), FRAME_WIDTH, FRAME_HEIGHT);
        benchmark::DoNotOptimize(screen.data());
        benchmark::ClobberMemory();
    }
}

void title_post(benchmark::State& state) {
    std::vector<uint32_t> work = random_pixels(FRAME_PIXELS, 3), screen(FRAME_PIXELS);
    for (auto _ : state) {
        blur_decay(work.data(), FRAME_WIDTH, FRAME_HEIGHT);
        for (int k = 0; k < 3; ++k) radial_smear(work.data(), 160, 120, 5);
        blur_decay(work.data(), FRAME_WIDTH, FRAME_HEIGHT);
        add_frame(screen.data(), work.data());
        benchmark::DoNotOptimize(screen.data());
        benchmark::ClobberMemory();
    }
}

// The single operations, to see where a frame's time goes.
void single_blur_decay(benchmark::State& state) {
    std::vector<uint32_t> frame = random_pixels(FRAME_PIXELS, 5);
    for (auto _ : state) {
        blur_decay(frame.data(), FRAME_WIDTH, FRAME_HEIGHT);
        benchmark::ClobberMemory();
    }
}

// The argument is the zoom in tenths: below 1 every destination pixel reads
// the source, above it a square of (512 / zoom)^2 pixels does.
void single_rotate_add(benchmark::State& state) {
    const std::vector<uint32_t> source = random_pixels(PAGE_PIXELS, 6);
    std::vector<uint32_t> page(PAGE_PIXELS);
    const float zoom = float(state.range(0)) * 0.1f;
    for (auto _ : state) {
        rotate_add(page.data(), source.data(), 0.8f, zoom);
        benchmark::ClobberMemory();
    }
}

void single_radial_smear(benchmark::State& state) {
    std::vector<uint32_t> frame = random_pixels(FRAME_PIXELS, 8);
    for (auto _ : state) {
        radial_smear(frame.data(), 160, 120, 5);
        benchmark::ClobberMemory();
    }
}

void single_add_frame(benchmark::State& state) {
    const std::vector<uint32_t> source = random_pixels(FRAME_PIXELS, 10);
    std::vector<uint32_t> frame = random_pixels(FRAME_PIXELS, 11);
    for (auto _ : state) {
        add_frame(frame.data(), source.data());
        benchmark::ClobberMemory();
    }
}

void single_fade_page(benchmark::State& state) {
    std::vector<uint32_t> page = random_pixels(PAGE_PIXELS, 7);
    for (auto _ : state) {
        fade_page(page.data(), 0x171717);
        benchmark::ClobberMemory();
    }
}

}  // namespace

BENCHMARK(greetings_post)->Unit(benchmark::kMicrosecond);
BENCHMARK(title_post)->Unit(benchmark::kMicrosecond);
BENCHMARK(single_blur_decay)->Unit(benchmark::kMicrosecond);
BENCHMARK(single_rotate_add)->Arg(5)->Arg(25)->Arg(45)->Unit(benchmark::kMicrosecond);
BENCHMARK(single_radial_smear)->Unit(benchmark::kMicrosecond);
BENCHMARK(single_add_frame)->Unit(benchmark::kMicrosecond);
BENCHMARK(single_fade_page)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
