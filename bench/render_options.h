// --render WxH and --threads N of the tracer's benchmarks, taken out of the
// command line before Google Benchmark reads the rest.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/worker_pool.h"
#include "raytracer/raytracer.h"

struct RenderOptions {
    int32_t width = FRAME_WIDTH, height = FRAME_HEIGHT;
    int threads = 1;
};

// False (after a line on stderr) on a bad value; argc and argv lose the two.
inline bool take_render_options(int& argc, char** argv, RenderOptions& options) {
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const bool render = std::strcmp(argv[i], "--render") == 0;
        const bool threads = std::strcmp(argv[i], "--threads") == 0;
        if (!render && !threads) {
            argv[kept++] = argv[i];
            continue;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "%s needs a value\n", argv[i]);
            return false;
        }
        const char* value = argv[++i];
        if (render) {
            int w = 0, h = 0;
            if (std::sscanf(value, "%dx%d", &w, &h) != 2 || !render_size_supported(w, h)) {
                std::fprintf(stderr, "--render: %s is not a size the tracer draws\n", value);
                return false;
            }
            options.width = w;
            options.height = h;
        } else {
            options.threads = std::atoi(value);
            if (options.threads < 1 || options.threads > MAX_POOL_WORKERS) {
                std::fprintf(stderr, "--threads: %s is not 1 to %d\n", value, MAX_POOL_WORKERS);
                return false;
            }
        }
    }
    argc = kept;
    argv[argc] = nullptr;
    return true;
}

// The benchmark's main: the two options, then Google Benchmark's own.
#define RENDER_BENCHMARK_MAIN(options)                                   \
    int main(int argc, char** argv) {                                    \
        if (!take_render_options(argc, argv, options)) return 2;         \
        benchmark::Initialize(&argc, argv);                              \
        if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1; \
        benchmark::RunSpecifiedBenchmarks();                             \
        benchmark::Shutdown();                                           \
        return 0;                                                        \
    }
