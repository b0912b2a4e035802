// The Linux program: the show on SDL, or one of the tool modes on the offline
// backend, chosen by the first argument.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/linux/options.h"
#include "app/linux/tools.h"
#include "tessaryl_version.h"

namespace {

const char* const USAGE =
    "usage: tessaryl [--windowed] [--mode WxH] [--song FILE] [--player P] [--start MS] [--loop]\n"
    "                [--stats] [--render WxH|native] [--threads N]\n"
    "       tessaryl --capture OUT [--fps N] [--size WxH] [--seconds S] [--song FILE] [--player P]\n"
    "                [--render WxH] [--threads N]\n"
    "       tessaryl --frame MS --out FILE.png [--fps N] [--size WxH] [--render WxH]\n"
    "                [--threads N]\n"
    "       tessaryl --scene SLOT --time MS --out FILE.png [--frames N --step MS]\n"
    "                [--render WxH] [--threads N]\n"
    "       tessaryl --textures DIR\n"
    "       tessaryl --song-info FILE [--player P]\n"
    "       tessaryl --song-wav OUT.wav [--seconds S] [--song FILE] [--player P]\n"
    "\n"
    "  --windowed        play in a window instead of full screen (skips the setup dialog)\n"
    "  --mode WxH        display size, e.g. 1024x768 (skips the setup dialog)\n"
    "  --song FILE       play (or with --capture, --song-wav: render) an XM module\n"
    "                    instead of the show's own music\n"
    "  --player P        full: every XM effect as FastTracker 2 plays it (the default\n"
    "                    for --song); show: the show's own player (the default for its\n"
    "                    own music)\n"
    "  --start MS        begin the show at show time MS (as if it had played up to there)\n"
    "  --loop            play the show again from its start each time it ends\n"
    "  --stats           print the frame counts and times when the show ends\n"
    "  --render WxH      draw the show (or with --capture, --frame, --scene: render) at\n"
    "                    that 4:3 size, width 320 to 3840 a multiple of 160, instead of\n"
    "                    the show's own 320x240; the same show, finer\n"
    "  --render native   the largest such size that fits the window's picture and\n"
    "                    that this machine draws in time (measured while loading,\n"
    "                    chosen again when the window changes size; in time: 3/4\n"
    "                    of the display's period, or TESSARYL_NATIVE_MS ms)\n"
    "  --capture OUT     render the whole show offline: an OUT ending in .mp4, .mov,\n"
    "                    .mkv, .webm, .avi, .ogv or .gif (in any case; .gif without\n"
    "                    sound) is a video (needs ffmpeg), any other OUT a directory\n"
    "                    of PNG frames and show.wav\n"
    "  --fps N           frames per second of --capture and --frame (default 60)\n"
    "  --size WxH        image size of --capture (default 640x480, or the --render size)\n"
    "                    and --frame (default the frame itself, at the --render size);\n"
    "                    the 4:3 picture gets black bars\n"
    "  --seconds S       render only the first S whole seconds: S * N frames at N fps\n"
    "                    and S seconds of music (without it the whole show, which\n"
    "                    ends with its frame at 175000 ms: 175 * N + 1 frames;\n"
    "                    --song-wav with the full player: the song to its end)\n"
    "  --frame MS        write the show's frame at show time MS (0 to 175000)\n"
    "  --scene SLOT      render scene SLOT (0-8) at scene time --time MS\n"
    "  --frames N        with --scene: render N times, --step MS apart, into one frame\n"
    "  --threads N       workers of --render above 320x240 (default TESSARYL_THREADS,\n"
    "                    else one per processor but one); the image is the same for\n"
    "                    any number\n"
    "  --textures DIR    write the twelve generated textures as PNG files into DIR\n"
    "  --song-info FILE  print what an XM module holds\n"
    "  --song-wav OUT    render the music to a 44,100 Hz 16-bit stereo WAV\n"
    "  --help            this text\n"
    "  --version         print the program's version\n"
    "\n"
    "Options follow the mode's own argument in any order, each at most once, as\n"
    "--option VALUE or --option=VALUE; one mode at a time.\n"
    "A missing output directory is made (its parent must exist). One that is there\n"
    "must be empty or an earlier output of tessaryl (marked by the file\n"
    ".tessaryl-output in it), which is replaced as a whole; any other directory is\n"
    "refused, naming the first file tessaryl did not write, and never changed.\n"
    "Output is written under a temporary name and is complete or absent after a\n"
    "failure or Ctrl-C.\n"
    "Exit code 0 when done, 1 when something failed while running (cannot\n"
    "write, ffmpeg failed, the song cannot be used, start-up failed), 2 for a\n"
    "mistake in the command line, 130 after Ctrl-C, 143 after SIGTERM; every\n"
    "failure is one line on stderr.\n"
    "\n"
    "Keys while the show plays:\n"
    "  Space             pause and resume\n"
    "  Left, Right       10 seconds back, forward\n"
    "  Page Up           the start of this segment (of the previous one within its first second)\n"
    "  Page Down         the start of the next segment\n"
    "  Home              the show from its start\n"
    "  Tab               show or hide the show time, segment, frames per second, render size\n"
    "  Alt+Enter, F11    switch between full screen and a window\n"
    "  Escape            end the show\n";

struct Tool {
    const char* flag;
    int (*run)(int argc, char** argv);
};
const Tool TOOLS[] = {
    {"--capture", tool_capture},     {"--frame", tool_frame},     {"--scene", tool_scene},
    {"--textures", tool_textures},   {"--song-info", tool_song_info},
    {"--song-wav", tool_song_wav},
};

const Tool* tool_named(const char* arg) {
    for (const Tool& t : TOOLS)
        if (names_flag(arg, t.flag)) return &t;
    return nullptr;
}

int run(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(USAGE, stdout);
            return 0;
        }
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--version") == 0) {
            if (argc > 2) return tool_fail("--version takes no other argument (try --help)");
            std::puts("tessaryl " TESSARYL_VERSION);
            return 0;
        }
    const Tool* mode = argc > 1 ? tool_named(argv[1]) : nullptr;
    // A second mode's flag is a second mode, not an unknown option of the
    // first; a mode's flag after the show's options is a mode in the wrong
    // place.
    for (int i = 2; i < argc; ++i)
        if (const Tool* other = tool_named(argv[i])) {
            if (other == mode) continue;   // given twice: its table says so
            if (mode)
                return tool_fail("%s and %s: one mode at a time (try --help)", mode->flag,
                                 other->flag);
            return tool_fail("%s must be the first argument (try --help)", other->flag);
        }
    if (mode) return mode->run(argc, argv);
    return play_show(argc, argv);
}

// What went to stdout (--help, --song-info, --stats) must have arrived: a
// write that failed, now or earlier in the run, fails the run.
int stdout_written(int code) {
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    const int cause = errno;
    if (flushed && !std::ferror(stdout)) return code;
    if (!flushed && cause != 0)
        tool_error("cannot write to standard output: %s", std::strerror(cause));
    else
        tool_error("cannot write to standard output");
    return code != 0 ? code : EXIT_RUNTIME;
}

// Descriptors 0, 1 and 2 that are closed are opened on /dev/null before
// anything else opens a file: otherwise the first file or connection opened
// (an output, the X display) gets the number, and our messages go into it
// (into the X connection, a hang).
void keep_standard_descriptors() {
    for (int fd = 0; fd <= 2; ++fd)
        if (fcntl(fd, F_GETFD) < 0 && errno == EBADF) {
            const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
            // The lowest free number: fd itself, as those below it are open.
            if (opened > 2) close(opened);
        }
}

// Everything the program prints on stdout (the usage, --song-info, --stats)
// is a few kilobytes: held in one buffer, it reaches the descriptor in the one
// flush of stdout_written, whose failure still knows its cause. A smaller
// buffer would write part of it earlier, and a failure there only leaves
// stdout's error flag behind.
char stdout_buffer[1 << 16];

}  // namespace

int main(int argc, char** argv) {
    keep_standard_descriptors();
    std::setvbuf(stdout, stdout_buffer, _IOFBF, sizeof stdout_buffer);
    return stdout_written(run(argc, argv));
}
