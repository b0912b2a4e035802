// The 2D layer's post-processing at --render WxH with --threads N workers (as
// bench_fx2d does it at 320x240): per segment kind, what the timeline does to
// a frame after the trace, on random content (the filters take the same time
// on any). The greetings at a time when three pages are in their zoom range;
// the title's blur, three radial smears and blur; a credit's blur and picture.
// Then the single operations, to see where a frame's time goes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "common/types.h"
#include "fx2d/sized_layer.h"
#include "render_options.h"

namespace {

RenderOptions options;

template <typename T>
std::vector<T> random_values(size_t count, uint32_t seed, uint32_t mask) {
    std::mt19937 rng(seed);
    std::vector<T> out(count);
    for (T& p : out) p = T(rng() & mask);
    return out;
}

size_t frame_pixels() { return size_t(options.width) * size_t(options.height); }

// The layer at the options' size over a pool of the options' workers, for one
// benchmark; skips it when the layer cannot be made.
struct Sized {
    WorkerPool* pool = nullptr;
    SizedLayer layer = {};
    bool open = false;
    explicit Sized(benchmark::State& state) {
        pool = worker_pool_create(options.threads);
        open = sized_layer_open(layer, options.width, options.height, pool);
        if (!open) state.SkipWithError("sized_layer_open failed");
    }
    ~Sized() {
        if (open) sized_layer_close(layer);
        worker_pool_destroy(pool);
    }
};

void greetings_post(benchmark::State& state) {
    Sized s(state);
    if (!s.open) return;
    std::vector<std::vector<uint32_t>> pages;
    std::vector<PageTiles> tiles(5);
    for (uint32_t k = 0; k < 5; ++k) {
        pages.push_back(random_values<uint32_t>(PAGE_PIXELS, k + 1, 0xFFFFFF));
        mark_page_tiles(tiles[k], pages[k].data());
    }
    std::vector<uint32_t> window(size_t(sized_window_pixels(s.layer)));
    std::vector<uint32_t> screen(frame_pixels());
    std::vector<uint32_t> work = random_values<uint32_t>(frame_pixels(), 9, 0xFFFFFF);
    const double sec = 10.0;   // t = 89000: pages 0, 1 and 2 zoom at 0.5, 2.5 and 4.5
    const double q = sec * 0.25;
    for (auto _ : state) {
        clear_window_sized(s.layer, window.data());
        clear_sized(s.layer, screen.data());
        blur_decay_sized(s.layer, work.data());
        add_frame_sized(s.layer, screen.data(), work.data());
        for (int k = 4; k >= 0; --k) {
            const float angle = float(sec * (0.5 + 0.125 * k));
            const double z = 3 + 2 * k - q;
            const float zoom = float(z > 0 ? z : 0);
            rotate_add_window_sized(s.layer, window.data(), pages[k].data(), tiles[k], angle, zoom);
            const uint32_t fade = uint32_t(std::lrint(zoom * 0.09090909 * 255));
            fade_window_sized(s.layer, window.data(), fade * 0x010101u);
        }
        add_window_sized(s.layer, screen.data(), window.data());
        benchmark::DoNotOptimize(screen.data());
        benchmark::ClobberMemory();
    }
}

// Argument 0: the calls one by one; 1: title_layers_sized, which writes the
// screen without its being cleared first.
void title_post(benchmark::State& state) {
    Sized s(state);
    if (!s.open) return;
    std::vector<uint32_t> work = random_values<uint32_t>(frame_pixels(), 3, 0xFFFFFF);
    std::vector<uint32_t> screen(frame_pixels());
    for (auto _ : state) {
        if (state.range(0) == 1) {
            title_layers_sized(s.layer, screen.data(), work.data());
        } else {
            clear_sized(s.layer, screen.data());
            blur_decay_sized(s.layer, work.data());
            for (int k = 0; k < 3; ++k) radial_smear_sized(s.layer, work.data());
            blur_decay_sized(s.layer, work.data());
            add_frame_sized(s.layer, screen.data(), work.data());
        }
        benchmark::DoNotOptimize(screen.data());
        benchmark::ClobberMemory();
    }
}

void credit_post(benchmark::State& state) {
    Sized s(state);
    if (!s.open) return;
    std::vector<uint32_t> work = random_values<uint32_t>(frame_pixels(), 4, 0xFFFFFF);
    const std::vector<uint8_t> picture = random_values<uint8_t>(frame_pixels(), 5, 0xFF);
    std::vector<uint32_t> screen(frame_pixels());
    for (auto _ : state) {
        clear_sized(s.layer, screen.data());
        blur_decay_sized(s.layer, work.data());
        add_frame_sized(s.layer, screen.data(), work.data());
        add_grey_sized(s.layer, screen.data(), picture.data());
        benchmark::DoNotOptimize(screen.data());
        benchmark::ClobberMemory();
    }
}

void single_blur_decay(benchmark::State& state) {
    Sized s(state);
    if (!s.open) return;
    std::vector<uint32_t> frame = random_values<uint32_t>(frame_pixels(), 6, 0xFFFFFF);
    for (auto _ : state) {
        blur_decay_sized(s.layer, frame.data());
        benchmark::ClobberMemory();
    }
}

void single_radial_smear(benchmark::State& state) {
    Sized s(state);
    if (!s.open) return;
    std::vector<uint32_t> frame = random_values<uint32_t>(frame_pixels(), 8, 0xFFFFFF);
    for (auto _ : state) {
        radial_smear_sized(s.layer, frame.data());
        benchmark::ClobberMemory();
    }
}

// The argument is the zoom in tenths, as in bench_fx2d.
void single_rotate_add(benchmark::State& state) {
    Sized s(state);
    if (!s.open) return;
    const std::vector<uint32_t> page = random_values<uint32_t>(PAGE_PIXELS, 7, 0xFFFFFF);
    PageTiles tiles;
    mark_page_tiles(tiles, page.data());
    std::vector<uint32_t> window(size_t(sized_window_pixels(s.layer)));
    const float zoom = float(state.range(0)) * 0.1f;
    for (auto _ : state) {
        rotate_add_window_sized(s.layer, window.data(), page.data(), tiles, 0.8f, zoom);
        benchmark::ClobberMemory();
    }
}

}  // namespace

BENCHMARK(greetings_post)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(title_post)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(credit_post)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(single_blur_decay)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(single_radial_smear)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(single_rotate_add)->Arg(5)->Arg(25)->Arg(45)->Unit(benchmark::kMillisecond)->UseRealTime();
RENDER_BENCHMARK_MAIN(options)
