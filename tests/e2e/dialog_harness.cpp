// Runs the SDL setup dialog alone with made-up modes, so that an end-to-end
// test can drive a list longer than a display under Xvfb reports. Prints the
// answer: "demo CHOSEN WINDOWED", "die" or "unavailable".
// Usage: dialog_harness COUNT PRESELECTED
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/sdl/sdl_internal.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: dialog_harness COUNT PRESELECTED\n", stderr);
        return 2;
    }
    const int count = std::atoi(argv[1]);
    std::vector<std::string> texts;
    for (int i = 0; i < count; ++i)
        texts.push_back("  " + std::to_string(640 + 32 * i) + "x" + std::to_string(480 + 24 * i));
    std::vector<const char*> pointers;
    for (const std::string& t : texts) pointers.push_back(t.c_str());
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    int32_t chosen = -1;
    bool windowed = false;
    // With the "native resolution" box, as the program shows it.
    bool native = false;
    DialogResult r = sdl_setup_dialog(pointers.data(), uint32_t(count), std::atoi(argv[2]), &chosen,
                                      &windowed, &native);
    if (r == DIALOG_DEMO)
        std::printf("demo %d %d%s\n", int(chosen), windowed ? 1 : 0, native ? " native" : "");
    if (r == DIALOG_DIE) std::printf("die\n");
    if (r == DIALOG_UNAVAILABLE) std::printf("unavailable\n");
    SDL_Quit();
    return 0;
}
