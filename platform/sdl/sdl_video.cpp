// The presenter surface on SDL: a window (or the full screen) and one streaming
// texture in the format the converters write. TESSARYL_PIXEL_FORMAT forces one
// of the six formats so that every converter can run for real.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/sdl/sdl_internal.h"

namespace {

struct TextureFormat {
    const char* name;
    Uint32 sdl_format;
    SurfaceFormat surface;   // as the converters see the texture's memory
};

// SDL's packed formats are native-endian words; the byte-array formats (RGB24,
// BGR24) list bytes in memory order, so SDL's RGB24 is our "red in the lowest
// byte" 24-bit layout.
const TextureFormat FORMATS[] = {
    {"argb8888", SDL_PIXELFORMAT_ARGB8888, {32, 0xFF0000, 0xFF00, 0xFF}},
    {"abgr8888", SDL_PIXELFORMAT_ABGR8888, {32, 0xFF, 0xFF00, 0xFF0000}},
    {"rgb24", SDL_PIXELFORMAT_RGB24, {24, 0xFF, 0xFF00, 0xFF0000}},
    {"bgr24", SDL_PIXELFORMAT_BGR24, {24, 0xFF0000, 0xFF00, 0xFF}},
    {"rgb565", SDL_PIXELFORMAT_RGB565, {16, 0xF800, 0x7E0, 0x1F}},
    {"bgr565", SDL_PIXELFORMAT_BGR565, {16, 0x1F, 0x7E0, 0xF800}},
};

struct Video {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    bool windowed = true;
    bool announced_activation = false;
};
Video video;

bool init_video() {
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

const TextureFormat* chosen_format() {
    const char* forced = std::getenv("TESSARYL_PIXEL_FORMAT");
    if (!forced || !*forced) return &FORMATS[0];
    for (const TextureFormat& f : FORMATS)
        if (std::strcmp(f.name, forced) == 0) return &f;
    return nullptr;
}

}  // namespace

bool sdl_surface_open(const char* title, int32_t width, int32_t height, bool windowed,
                      SurfaceFormat* format) {
    const TextureFormat* f = chosen_format();
    if (!f || width <= 0 || height <= 0 || !init_video()) return false;
    video.windowed = windowed;
    Uint32 flags = windowed ? 0 : SDL_WINDOW_FULLSCREEN;
    video.window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                    height, flags);
    if (!video.window) return false;
    if (!windowed) {
        SDL_DisplayMode mode = {};
        mode.w = width;
        mode.h = height;
        if (SDL_SetWindowDisplayMode(video.window, &mode) != 0) return false;
        SDL_ShowCursor(SDL_DISABLE);
    }
    video.renderer = SDL_CreateRenderer(video.window, -1, 0);
    if (!video.renderer) return false;
    video.texture = SDL_CreateTexture(video.renderer, f->sdl_format, SDL_TEXTUREACCESS_STREAMING,
                                      width, height);
    if (!video.texture) return false;
    *format = f->surface;
    video.announced_activation = false;
    return true;
}

void sdl_surface_pump(WindowEventSink sink, void* user) {
    // A full-screen window is ours once it exists; focus events follow later (or,
    // without a window manager, never).
    if (!video.announced_activation) {
        video.announced_activation = true;
        sink(WINDOW_ACTIVATE, 1, user);
    }
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
            sink(WINDOW_CLOSE, 0, user);
            break;
        case SDL_KEYDOWN:
            sink(WINDOW_KEY_DOWN, e.key.keysym.sym == SDLK_ESCAPE ? 27u : 0u, user);
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) sink(WINDOW_CLOSE, 0, user);
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) sink(WINDOW_ACTIVATE, 1, user);
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && !video.windowed)
                sink(WINDOW_ACTIVATE, 0, user);
            break;
        default:
            break;
        }
    }
}

bool sdl_surface_lock(SurfaceLock* lock) {
    void* pixels = nullptr;
    int pitch = 0;
    if (!video.texture || SDL_LockTexture(video.texture, nullptr, &pixels, &pitch) != 0) return false;
    lock->memory = static_cast<uint8_t*>(pixels);
    lock->pitch = pitch;
    return true;
}

void sdl_surface_unlock() { SDL_UnlockTexture(video.texture); }

void sdl_surface_show() {
    SDL_RenderCopy(video.renderer, video.texture, nullptr, nullptr);
    SDL_RenderPresent(video.renderer);
}

void sdl_surface_close() {
    if (video.texture) SDL_DestroyTexture(video.texture);
    if (video.renderer) SDL_DestroyRenderer(video.renderer);
    if (video.window) SDL_DestroyWindow(video.window);
    video = Video();
    SDL_ShowCursor(SDL_ENABLE);
}

bool sdl_display_device(uint32_t device) {
    return init_video() && int(device) < SDL_GetNumVideoDisplays();
}

bool sdl_display_mode(uint32_t device, uint32_t mode, PlatformDisplayMode* out) {
    SDL_DisplayMode m;
    if (!init_video() || int(mode) >= SDL_GetNumDisplayModes(int(device)) ||
        SDL_GetDisplayMode(int(device), int(mode), &m) != 0)
        return false;
    out->width = m.w;
    out->height = m.h;
    // Storage size, not colour depth: Xvfb's 24-bit colour is stored in 32 bits.
    out->bits_per_pixel = int32_t(SDL_BYTESPERPIXEL(m.format) * 8);
    return true;
}

void sdl_message_box(const char* text) {
    std::fprintf(stderr, "Error: %s\n", text);
    if (init_video()) SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Error", text, nullptr);
}
