// The yardstick for the show's CPU figures on Linux: a loop that does nothing
// but what presenting costs, the way the show presents (a W x H streaming
// texture locked, filled and drawn into the 4:3 rectangle of the window with
// vsync), for a number of seconds. Prints the process's CPU time over that span
// as a fraction of one core: under Xvfb it includes the software renderer's
// threads, which run inside the process.
// usage: bench_sdl_bare_loop [WxH] [SECONDS]
#include <SDL.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/sdl/sdl_letterbox.h"

namespace {

double cpu_seconds() {
    rusage u = {};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

}  // namespace

int main(int argc, char** argv) {
    int w = 640, h = 480;
    double seconds = 20;
    if (argc > 1 && std::sscanf(argv[1], "%dx%d", &w, &h) != 2) return 2;
    if (argc > 2) seconds = std::atof(argv[2]);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* window = SDL_CreateWindow("bare loop", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          w, h, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC) : nullptr;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    SDL_Texture* texture = renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                                        SDL_TEXTUREACCESS_STREAMING, w, h)
                                    : nullptr;
    if (!texture) return 1;
    // One second to settle (window mapped, renderer warm), then the measured span.
    const Uint64 hz = SDL_GetPerformanceFrequency();
    const Uint64 start = SDL_GetPerformanceCounter();
    Uint64 measured_from = 0;
    double cpu_from = 0;
    long presents = 0;
    for (uint32_t frame = 0;; ++frame) {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT) return 0;
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) == 0) {
            for (int y = 0; y < h; ++y)
                std::memset(static_cast<uint8_t*>(pixels) + size_t(y) * size_t(pitch),
                            int((frame + uint32_t(y)) & 0xFF), size_t(w) * 4);
            SDL_UnlockTexture(texture);
        }
        int dw = 0, dh = 0;
        SDL_GetRendererOutputSize(renderer, &dw, &dh);
        const LetterboxRect box = letterbox_rect(dw, dh);
        const SDL_Rect target = {box.x, box.y, box.w, box.h};
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, texture, nullptr, &target);
        SDL_RenderPresent(renderer);
        const double t = double(SDL_GetPerformanceCounter() - start) / double(hz);
        if (!measured_from && t >= 1.0) {
            measured_from = SDL_GetPerformanceCounter();
            cpu_from = cpu_seconds();
            presents = 0;
        }
        ++presents;
        if (measured_from && t >= 1.0 + seconds) break;
    }
    const double span = double(SDL_GetPerformanceCounter() - measured_from) / double(hz);
    std::printf("bare loop %dx%d: %.2f cores over %.1f s, %.1f presents/s\n", w, h,
                (cpu_seconds() - cpu_from) / span, span, double(presents) / span);
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
