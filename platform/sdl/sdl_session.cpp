#include <SDL.h>

#include <cstring>

#include "platform/sdl/sdl.h"

bool sdl_display_available() {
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
