// One frame's post-processing of the two heaviest segments: the greetings
// (five page rotations with fades over the page's central window, as the show
// does them, the window add and the blur, at a time when three pages are in
// their zoom range) and the title sphere (blur, three radial
// smears, blur). Random content: the filters take the same time on any.
// The sized_ cases run the same segments' 2D work at the render size
// (arguments: width, worker count) through fx2d/sized_layer.h.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <random>
#include <vector>

#include "common/types.h"
#include "common/worker_pool.h"
#include "fx2d/fx2d.h"
#include "fx2d/sized_layer.h"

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

// ---- At the render size: arguments width and worker count ----------------

// A layer at the case's size on a pool of the case's workers, with frames of
// random content.
struct SizedCase {
    WorkerPool* pool;
    SizedLayer layer;
    size_t pixels;
    explicit SizedCase(const benchmark::State& state)
        : pool(worker_pool_create(int(state.range(1)))) {
        const int32_t w = int32_t(state.range(0));
        sized_layer_open(layer, w, w * 3 / 4, pool);
        pixels = size_t(w) * size_t(w * 3 / 4);
    }
    ~SizedCase() {
        sized_layer_close(layer);
        worker_pool_destroy(pool);
    }
};

void sized_blur(benchmark::State& state) {
    SizedCase c(state);
    std::vector<uint32_t> frame = random_pixels(c.pixels, 5);
    for (auto _ : state) {
        blur_decay_sized(c.layer, frame.data());
        benchmark::ClobberMemory();
    }
}

void sized_smear(benchmark::State& state) {
    SizedCase c(state);
    std::vector<uint32_t> frame = random_pixels(c.pixels, 8);
    for (auto _ : state) {
        radial_smear_sized(c.layer, frame.data());
        benchmark::ClobberMemory();
    }
}

void sized_add_frame(benchmark::State& state) {
    SizedCase c(state);
    const std::vector<uint32_t> source = random_pixels(c.pixels, 10);
    std::vector<uint32_t> frame = random_pixels(c.pixels, 11);
    for (auto _ : state) {
        add_frame_sized(c.layer, frame.data(), source.data());
        benchmark::ClobberMemory();
    }
}

// The title segment's 2D work: blur, three smears, blur, add.
void sized_title_post(benchmark::State& state) {
    SizedCase c(state);
    std::vector<uint32_t> work = random_pixels(c.pixels, 3), screen(c.pixels);
    for (auto _ : state) {
        clear_sized(c.layer, screen.data());
        blur_decay_sized(c.layer, work.data());
        for (int k = 0; k < 3; ++k) radial_smear_sized(c.layer, work.data());
        blur_decay_sized(c.layer, work.data());
        add_frame_sized(c.layer, screen.data(), work.data());
        benchmark::DoNotOptimize(screen.data());
        benchmark::ClobberMemory();
    }
}

// A credit: blur, the frame added, the 8-bit picture added.
void sized_credits_post(benchmark::State& state) {
    SizedCase c(state);
    std::vector<uint32_t> work = random_pixels(c.pixels, 3), screen(c.pixels);
    std::vector<uint8_t> picture(c.pixels);
    for (size_t i = 0; i < c.pixels; ++i) picture[i] = uint8_t(i * 13 % 256);
    for (auto _ : state) {
        clear_sized(c.layer, screen.data());
        blur_decay_sized(c.layer, work.data());
        add_frame_sized(c.layer, screen.data(), work.data());
        add_grey_sized(c.layer, screen.data(), picture.data());
        benchmark::DoNotOptimize(screen.data());
        benchmark::ClobberMemory();
    }
}

// The greetings at t = 89000 (pages 0, 1 and 2 in their zoom range): blur,
// add, five rotations into the window with their fades, the window added.
// The pages are lit along crosses, as the greeting pages are.
void sized_greetings_post(benchmark::State& state) {
    SizedCase c(state);
    std::vector<std::vector<uint32_t>> pages;
    std::vector<PageTiles> tiles(5);
    for (uint32_t k = 0; k < 5; ++k) {
        pages.push_back(random_pixels(PAGE_PIXELS, k + 1));
        for (int32_t i = 0; i < PAGE_PIXELS; ++i) {
            const int32_t x = i % PAGE_SIDE - 256, y = i / PAGE_SIDE - 256;
            if (std::abs(x) > 16 && std::abs(y) > 16) pages[k][i] = 0;
        }
        mark_page_tiles(tiles[k], pages[k].data());
    }
    std::vector<uint32_t> window(size_t(sized_window_pixels(c.layer)));
    std::vector<uint32_t> work = random_pixels(c.pixels, 9), screen(c.pixels);
    const double s = 10.0;
    const double q = s * 0.25;
    for (auto _ : state) {
        clear_window_sized(c.layer, window.data());
        clear_sized(c.layer, screen.data());
        blur_decay_sized(c.layer, work.data());
        add_frame_sized(c.layer, screen.data(), work.data());
        for (int k = 4; k >= 0; --k) {
            const float angle = float(s * (0.5 + 0.125 * k));
            const double z = 3 + 2 * k - q;
            const float zoom = float(z > 0 ? z : 0);
            rotate_add_window_sized(c.layer, window.data(), pages[k].data(), tiles[k], angle, zoom);
            const uint32_t fade = uint32_t(std::nearbyint(zoom * 0.09090909 * 255));
            fade_window_sized(c.layer, window.data(), fade * 0x010101u);
        }
        add_window_sized(c.layer, screen.data(), window.data());
        benchmark::DoNotOptimize(screen.data());
        benchmark::ClobberMemory();
    }
}

// The closing sequence: 640 points swung out by 60 pixels of 320x240, each
// drawing the sprite of SPRITE_SIZE k pixels.
void sized_particles(benchmark::State& state) {
    SizedCase c(state);
    std::vector<ParticlePoint> home, moved(PARTICLE_CAPACITY);
    for (int32_t y = 0; y < 240 && home.size() < PARTICLE_CAPACITY; y += 8)
        for (int32_t x = 0; x < 320 && home.size() < PARTICLE_CAPACITY; x += 8)
            if ((x / 8 + y / 8) % 2 == 0) home.push_back({x, y});
    const int32_t side = sized_sprite_side(c.layer);
    const std::vector<uint32_t> sprite = random_pixels(size_t(side) * side, 4);
    std::vector<uint32_t> screen(c.pixels);
    TextParticles particles = {home.data(), moved.data(), nullptr, uint32_t(home.size()),
                               uint32_t(home.size())};
    for (auto _ : state) {
        clear_sized(c.layer, screen.data());
        move_particles_sized(c.layer, particles, 60.0f);
        draw_particles_sized(c.layer, screen.data(), sprite.data(), particles);
        benchmark::DoNotOptimize(screen.data());
        benchmark::ClobberMemory();
    }
}

void sized_sizes(benchmark::internal::Benchmark* b) {
    b->Args({1440, 1})->Args({1440, 4})->Args({2880, 4})->Args({2880, 14});
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

}  // namespace

BENCHMARK(sized_blur)->Apply(sized_sizes);
BENCHMARK(sized_smear)->Apply(sized_sizes);
BENCHMARK(sized_add_frame)->Apply(sized_sizes);
BENCHMARK(sized_title_post)->Apply(sized_sizes);
BENCHMARK(sized_credits_post)->Apply(sized_sizes);
BENCHMARK(sized_greetings_post)->Apply(sized_sizes);
BENCHMARK(sized_particles)->Apply(sized_sizes);
BENCHMARK(greetings_post)->Unit(benchmark::kMicrosecond);
BENCHMARK(title_post)->Unit(benchmark::kMicrosecond);
BENCHMARK(single_blur_decay)->Unit(benchmark::kMicrosecond);
BENCHMARK(single_rotate_add)->Arg(5)->Arg(25)->Arg(45)->Unit(benchmark::kMicrosecond);
BENCHMARK(single_radial_smear)->Unit(benchmark::kMicrosecond);
BENCHMARK(single_add_frame)->Unit(benchmark::kMicrosecond);
BENCHMARK(single_fade_page)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
