#include <SDL.h>

#include <cstring>
#include <string>

#include "platform/sdl/sdl.h"

namespace {

// Without a runtime directory (and no absolute WAYLAND_DISPLAY or inherited
// socket) libwayland can never connect, yet when SDL probes it anyway it
// prints "error: XDG_RUNTIME_DIR is invalid or not set in the environment." on
// stderr, beside our own line: SDL is given every other driver to try.
void skip_unreachable_wayland() {
    if (SDL_getenv("SDL_VIDEODRIVER") || SDL_getenv("XDG_RUNTIME_DIR") || SDL_getenv("WAYLAND_SOCKET"))
        return;
    const char* wayland_display = SDL_getenv("WAYLAND_DISPLAY");
    if (wayland_display && wayland_display[0] == '/') return;
    std::string others;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const char* driver = SDL_GetVideoDriver(i);
        if (std::strcmp(driver, "wayland") == 0) continue;
        if (!others.empty()) others += ',';
        others += driver;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, others.c_str());
}

}  // namespace

bool sdl_display_available() {
    skip_unreachable_wayland();
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    bool headless = driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
    if (headless && !(asked && std::strcmp(asked, driver) == 0)) {
        SDL_Quit();
        return false;
    }
    return true;
}

void sdl_end() { SDL_Quit(); }
