// The Linux program: the show on SDL, or one of the tool modes on the offline
// backend, chosen by the first argument.
#include <cstdio>
#include <cstring>

#include "cli/tools.h"
#include "tessaryl_version.h"

namespace {

// One string joined from adjacent literals and kept by hand: a flag added to TOOLS or to a parser
// does not appear here by itself. It is printed with fputs, so a percent sign in it would need no
// escaping.
const char* const USAGE =
    "usage: tessaryl [--windowed] [--mode WxH] [--song FILE] [--start MS] [--loop] [--stats]\n"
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
    "  --start MS        begin the show at show time MS (as if it had played up to there)\n"
    "  --loop            play the show again from its start each time it ends\n"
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
    "  --help            this text\n"
    "  --version         print the program's version\n"
    "\n"
    "A missing output directory is made (its parent must exist).\n"
    "\n"
    "Keys while the show plays:\n"
    "  Space             pause and resume\n"
    "  Left, Right       10 seconds back, forward\n"
    "  Page Up           the start of this segment (of the previous one within its first second)\n"
    "  Page Down         the start of the next segment\n"
    "  Home              the show from its start\n"
    "  Tab               show or hide the show time, segment number and frames per second\n"
    "  Escape            end the show\n";

// A tool mode: run gets the whole unshifted command line, its own flag still at argv[1], and what
// it returns becomes the exit code of the program.
struct Tool {
    const char* flag;
    int (*run)(int argc, char** argv);
};
// Flags are compared whole, so --frames does not select --frame and the order of the entries does
// not matter.
const Tool TOOLS[] = {
    {"--capture", tool_capture},     {"--frame", tool_frame},     {"--scene", tool_scene},
    {"--textures", tool_textures},   {"--song-info", tool_song_info},
    {"--song-wav", tool_song_wav},
};

}  // namespace

// The checks run from the most general to the default: version, help, a tool mode, then the show.
// Each returns at once, so nothing of the show or of a tool has started when the version or the
// help is printed.
int main(int argc, char** argv) {
    // Only as the sole argument; with anything beside it, --version is passed on like any other
    // argument.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        // The two literals are joined at compile time, so TESSARYL_VERSION must be a string
        // literal.
        std::puts("tessaryl " TESSARYL_VERSION);
        return 0;
    }
    // Help wins at any position, even where a value is expected: "--song --help" prints the usage
    // and exits 0.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(USAGE, stdout);
            return 0;
        }
    // A tool mode counts only as the first argument: "--capture out --fps 30" runs the capture,
    // while "--fps 30 --capture out" falls through to play_show.
    if (argc > 1)
        for (const Tool& t : TOOLS)
            if (std::strcmp(argv[1], t.flag) == 0) return t.run(argc, argv);
    return play_show(argc, argv);
}
