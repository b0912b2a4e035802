// The presenter surface on SDL: a resizable window (or the desktop's full
// screen) and one streaming texture of W x H in the format the converters
// write, drawn into the largest 4:3 rectangle of the drawable with black
// around it. TESSARYL_PIXEL_FORMAT forces one of the six formats so that every
// converter can run for real.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <thread>

#include "platform/sdl/sdl_internal.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/sdl/sdl_letterbox.h"
#include "platform/sdl/sdl_pacing.h"

namespace {

// Keys handed on by one pump: as many as the presenter holds until the driver
// takes them (PRESENTER_KEYS, video/video.h).
constexpr uint32_t PUMP_KEYS = 16;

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
    bool fullscreen = false;          // now, after any Alt+Enter / F11
    bool managed = true;              // a window manager carries out full screen
    int32_t window_w = 0, window_h = 0;   // the size asked for in a window
    bool announced_activation = false;
    PresentInfo info = {};
    FramePacer pacer = {};
    uint64_t presents = 0;
    int64_t last_show_ns = 0;         // when the last frame was handed to the display
    bool needs_present = true;        // see sdl_window_needs_present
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

// TESSARYL_VSYNC=0 leaves vsync off, so that the sleeping path can be run.
bool vsync_wanted() {
    const char* v = std::getenv("TESSARYL_VSYNC");
    return !(v && std::strcmp(v, "0") == 0);
}

// Full screen where no window manager carries it out: a window without a
// border that covers the desktop, and back to the window's size, centred.
// Without a manager, X carries out moves and resizes at once.
bool cover_desktop(bool on) {
    SDL_Rect desktop = {};
    const int display = SDL_GetWindowDisplayIndex(video.window);
    if (display < 0 || SDL_GetDisplayBounds(display, &desktop) != 0) return false;
    SDL_SetWindowBordered(video.window, on ? SDL_FALSE : SDL_TRUE);
    if (on) {
        SDL_SetWindowSize(video.window, desktop.w, desktop.h);
        SDL_SetWindowPosition(video.window, desktop.x, desktop.y);
        SDL_RaiseWindow(video.window);
    } else {
        SDL_SetWindowSize(video.window, video.window_w, video.window_h);
        SDL_SetWindowPosition(video.window, SDL_WINDOWPOS_CENTERED_DISPLAY(display),
                              SDL_WINDOWPOS_CENTERED_DISPLAY(display));
    }
    return true;
}

void set_fullscreen(bool on) {
    if (video.managed) {
        if (SDL_SetWindowFullscreen(video.window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) return;
    } else if (!cover_desktop(on)) {
        return;
    }
    video.fullscreen = on;
    video.needs_present = true;
    SDL_ShowCursor(on ? SDL_DISABLE : SDL_ENABLE);
}

// Window events after which the window no longer shows the last present.
bool loses_picture(Uint8 event) {
    switch (event) {
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESTORED:
        return true;
    default:
        return false;
    }
}

// Alt+Enter and F11 belong to the backend: they switch between window and
// full screen and are not handed on.
bool toggles_fullscreen(const SDL_KeyboardEvent& key) {
    if (key.keysym.sym == SDLK_F11) return true;
    return key.keysym.sym == SDLK_RETURN && (key.keysym.mod & KMOD_ALT) != 0;
}

}  // namespace

bool sdl_surface_open(const char* title, int32_t width, int32_t height, bool windowed,
                      SurfaceFormat* format) {
    const TextureFormat* f = chosen_format();
    if (!f || width <= 0 || height <= 0 || !init_video()) return false;
    video.fullscreen = !windowed;
    // Full screen is the desktop at its own resolution (no mode switch); the
    // window can be resized; on high-DPI displays the drawable has the full
    // resolution and the picture is drawn into it in drawable pixels.
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (!windowed) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    video.window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                    height, flags);
    if (!video.window) return false;
    video.window_w = width;
    video.window_h = height;
    if (!windowed) SDL_ShowCursor(SDL_DISABLE);
    const bool vsync = vsync_wanted();
    video.renderer = SDL_CreateRenderer(video.window, -1, vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    if (!video.renderer) return false;
    // After the renderer, which may have made the window anew for OpenGL.
    video.managed = sdl_window_manager_present(video.window);
    if (!windowed && !video.managed) {
        // SDL's request goes unanswered: the window is made to cover the
        // desktop instead.
        SDL_SetWindowFullscreen(video.window, 0);
        cover_desktop(true);
    }
    // Nearest neighbour at pixel centres from the W x H texture into the 4:3
    // rectangle; the hint is read when the texture is made.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    video.texture = SDL_CreateTexture(video.renderer, f->sdl_format, SDL_TEXTUREACCESS_STREAMING,
                                      width, height);
    if (!video.texture) return false;

    SDL_RendererInfo r = {};
    SDL_GetRendererInfo(video.renderer, &r);
    SDL_DisplayMode mode = {};
    const int display = SDL_GetWindowDisplayIndex(video.window);
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) mode.refresh_rate = 0;
    video.pacer = pacer_make(mode.refresh_rate);
    video.info = PresentInfo{r.name ? r.name : "?", vsync, (r.flags & SDL_RENDERER_PRESENTVSYNC) != 0,
                             mode.refresh_rate, video.pacer.rate_hz, false};
    video.presents = 0;
    *format = f->surface;
    video.announced_activation = false;
    return true;
}

void sdl_surface_pump(WindowEventSink sink, void* user) {
    // The window is ours once it exists; focus events follow later (or, without
    // a window manager, never). Desktop full screen has no surface to lose, so
    // losing the focus does not stop the picture: a hidden or minimised window
    // is what stops the frames (app/linux/play_loop.cpp).
    if (!video.announced_activation) {
        video.announced_activation = true;
        sink(WINDOW_ACTIVATE, 1, user);
    }
    // Keys beyond what the presenter holds until the next pass stay in SDL's
    // queue for the next pump instead of being dropped there (a burst of
    // keys during a slow pass, such as a seek's).
    uint32_t keys = 0;
    SDL_Event e;
    while (keys < PUMP_KEYS && SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
            sink(WINDOW_CLOSE, 0, user);
            break;
        case SDL_KEYDOWN:
            if (e.key.repeat && !key_repeats(e.key.keysym.sym)) break;
            if (toggles_fullscreen(e.key)) {
                if (video.window) set_fullscreen(!video.fullscreen);
            } else if (const Key key = show_key(e.key.keysym.sym)) {
                sink(WINDOW_KEY_DOWN, key, user);
                ++keys;
            }
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            video.needs_present = true;
            break;
        case SDL_WINDOWEVENT:
            if (loses_picture(e.window.event)) video.needs_present = true;
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) sink(WINDOW_CLOSE, 0, user);
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) sink(WINDOW_ACTIVATE, 1, user);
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
    video.last_show_ns = sdl_now_ns();
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(video.renderer, &w, &h) != 0) w = h = 0;
    const LetterboxRect box = letterbox_rect(w, h);
    const SDL_Rect target = {box.x, box.y, box.w, box.h};
    SDL_SetRenderDrawColor(video.renderer, 0, 0, 0, 255);
    SDL_RenderClear(video.renderer);
    SDL_RenderCopy(video.renderer, video.texture, nullptr, &target);
    SDL_RenderPresent(video.renderer);
    video.needs_present = false;
    ++video.presents;
    const int64_t sleep_ns = pacer_after_present(video.pacer, sdl_now_ns());
    video.info.sleeping = video.pacer.sleeping;
    if (sleep_ns > 0) std::this_thread::sleep_for(std::chrono::nanoseconds(sleep_ns));
}

void sdl_surface_close() {
    if (video.texture) SDL_DestroyTexture(video.texture);
    if (video.renderer) SDL_DestroyRenderer(video.renderer);
    if (video.window) SDL_DestroyWindow(video.window);
    video = Video();
    SDL_ShowCursor(SDL_ENABLE);
}

int64_t sdl_now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
PresentInfo sdl_present_info() { return video.info; }
void sdl_pacing_restart() { pacer_restart(video.pacer); }
uint64_t sdl_present_count() { return video.presents; }
int64_t sdl_last_show_ns() { return video.last_show_ns; }

bool sdl_window_hidden() {
    if (!video.window) return false;
    return (SDL_GetWindowFlags(video.window) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) != 0;
}

bool sdl_window_needs_present() { return video.needs_present; }

void sdl_wait_for_event(uint32_t timeout_ms) { SDL_WaitEventTimeout(nullptr, int(timeout_ms)); }

bool sdl_display_device(uint32_t device) {
    return init_video() && int(device) < SDL_GetNumVideoDisplays();
}

bool sdl_display_mode(uint32_t device, uint32_t mode, DisplayMode* out) {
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

bool sdl_usable_screen(int32_t* width, int32_t* height) {
    SDL_Rect usable = {};
    if (!init_video() || SDL_GetDisplayUsableBounds(0, &usable) != 0) return false;
    *width = usable.w;
    *height = usable.h;
    return true;
}

bool sdl_desktop_size(int32_t* width, int32_t* height) {
    SDL_Rect bounds = {};
    if (!init_video() || SDL_GetDisplayBounds(0, &bounds) != 0) return false;
    *width = bounds.w;
    *height = bounds.h;
    return true;
}

bool sdl_drawable_size(int32_t* width, int32_t* height) {
    int w = 0, h = 0;
    if (!video.renderer || SDL_GetRendererOutputSize(video.renderer, &w, &h) != 0) return false;
    *width = w;
    *height = h;
    return true;
}
