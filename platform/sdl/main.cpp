// The Linux program: the show on SDL, or one of the offline tools.
#include <SDL.h>

#include <cstdio>
#include <cstring>

#include "driver/demo.h"
#include "platform/offline/tools.h"
#include "platform/sdl/sdl_internal.h"

namespace {

const char* const USAGE =
    "usage: tessaryl [--windowed] [--mode WxH] [--song FILE] [--start MS] [--stats]\n"
    "       tessaryl --capture OUT [--fps N] [--size WxH] [--seconds S]\n"
    "       tessaryl --frame MS --out FILE.png [--fps N]\n"
    "       tessaryl --scene SLOT --time MS --out FILE.png [--frames N --step MS]\n"
    "       tessaryl --textures DIR\n"
    "       tessaryl --song-info FILE\n"
    "       tessaryl --song-wav OUT.wav [--seconds S] [--song FILE]\n"
    "\n"
    "  --windowed        play in a window instead of full screen (skips the setup dialog)\n"
    "  --mode WxH        display size, e.g. 1024x768 (skips the setup dialog)\n"
    "  --song FILE       play an XM module instead of the show's own music\n"
    "  --start MS        begin the show clock at MS after the loading\n"
    "  --stats           print the frame counts and times when the show ends\n"
    "  --capture OUT     render the whole show offline: OUT.mp4/.mkv/.webm is a video\n"
    "                    (needs ffmpeg), any other OUT a directory of PNG frames and show.wav\n"
    "  --fps N           frames per second of --capture and --frame (default 60)\n"
    "  --size WxH        frame size of --capture (default 640x480)\n"
    "  --seconds S       render only the first S seconds\n"
    "  --frame MS        write the show's frame at show time MS\n"
    "  --scene SLOT      render scene SLOT (0-8) at scene time --time MS\n"
    "  --frames N        with --scene: render N times, --step MS apart, into one frame\n"
    "  --textures DIR    write the twelve generated textures as PNG files into DIR\n"
    "  --song-info FILE  print what an XM module holds\n"
    "  --song-wav OUT    render the music to a 44,100 Hz 16-bit stereo WAV\n"
    "  --help            this text\n";

// Ties a command-line flag to the function that takes over the whole run; its result becomes the
// exit code.
struct Tool {
    const char* flag;
    int (*run)(int argc, char** argv);
};
const Tool TOOLS[] = {
    {"--capture", tool_capture},     {"--frame", tool_frame},     {"--scene", tool_scene},
    {"--textures", tool_textures},   {"--song-info", tool_song_info},
    {"--song-wav", tool_song_wav},
};

// SDL falls back to its window-less "offscreen" driver when there is no display;
// that counts as a display only when asked for by name.
bool display_available() {
    // On true SDL stays initialised and the caller owes the SDL_Quit; on false after a successful
    // start it has been shut down here.
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    bool headless = driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
    // With SDL_VIDEODRIVER unset and "offscreen" picked by SDL this gives false; with
    // SDL_VIDEODRIVER=offscreen the names agree and the show runs without a window.
    if (headless && !(asked && std::strcmp(asked, driver) == 0)) {
        SDL_Quit();
        return false;
    }
    return true;
}

// Reads all options before touching SDL, so a bad argument returns 2 with nothing to undo. When an
// option is repeated the last one counts.
int play(int argc, char** argv) {
    Demo demo = {};
    PlaybackOptions playback = {};
    bool skip_dialog = false;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (std::strcmp(a, "--windowed") == 0) {
            demo.settings.windowed = true;
            skip_dialog = true;
        } else if (std::strcmp(a, "--mode") == 0) {
            if (i + 1 >= argc) return tool_fail("--mode needs a value such as 1024x768");
            // The increment happens inside the condition, so argv[i] in the message below is
            // already the rejected value, not the flag.
            if (!parse_mode(argv[++i], &demo.settings.width, &demo.settings.height))
                return tool_fail("--mode: '%s' is not a size such as 1024x768", argv[i]);
            skip_dialog = true;
        } else if (std::strcmp(a, "--song") == 0) {
            if (i + 1 >= argc) return tool_fail("--song needs a file");
            demo.song_path = argv[++i];
        } else if (std::strcmp(a, "--start") == 0) {
            // Looks ahead without moving i; the step over the value follows once it has parsed.
            if (i + 1 >= argc || !parse_uint(argv[i + 1], &playback.start_ms))
                return tool_fail("--start needs a show time in milliseconds");
            ++i;
        } else if (std::strcmp(a, "--stats") == 0) {
            playback.stats = true;
        } else {
            return tool_fail("unknown option '%s' (try --help)", a);
        }
    }
    if (!display_available()) {
        // A missing display is not treated as an error: the hint goes to stdout and the exit code
        // is 0.
        std::printf("tessaryl: no display available; nothing to show "
                    "(tessaryl --capture tessaryl.mp4 renders the show to a video)\n");
        return 0;
    }
    // Has to precede demo_setup and the show, because until then platform_* calls reach the empty
    // table, which has no dialog and no surface.
    platform_select(sdl_backend());
    // With --windowed or --mode demo_setup is not called at all. When it returns false the program
    // ends quietly with 0, after closing what display_available opened.
    if (!skip_dialog && !demo_setup(demo)) {
        SDL_Quit();
        return 0;
    }
    // The code is kept in a variable so that SDL can be shut down after the show and before
    // returning.
    int code = sdl_play_show(demo, playback);
    SDL_Quit();
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    // Runs before the tools are looked up and covers every argument, so "--capture --help" prints
    // the usage instead of starting a capture. A value that reads "-h" counts as well.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(USAGE, stdout);
            return 0;
        }
    // A tool is recognised only as the first argument. In "--windowed --capture out" the second
    // flag reaches play(), which refuses it as unknown and returns 2.
    if (argc > 1)
        for (const Tool& t : TOOLS)
            if (std::strcmp(argv[1], t.flag) == 0) return t.run(argc, argv);
    return play(argc, argv);
}
