// --frame and --capture: the show's frame loop on a virtual clock. Frame i of a
// run at N frames per second is the frame for show time floor(i * 1000 / N);
// every frame is computed (the trails of one frame are the remains of the
// ones before it), and what is written is what the viewer would see.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/options.h"
#include "cli/output_files.h"
#include "cli/tools.h"
#include "common/types.h"
#include "driver/demo.h"
#include "platform/offline/offline.h"

extern char** environ;

namespace {

constexpr uint32_t DEFAULT_FPS = 60;

uint32_t frame_time(uint64_t index, uint32_t fps) { return uint32_t(index * 1000u / fps); }

bool parse_fps(int argc, char** argv, uint32_t* fps) {
    bool missing = false;
    const char* text = option_value(argc, argv, "--fps", &missing);
    if (missing) return tool_fail("--fps needs a number"), false;
    *fps = DEFAULT_FPS;
    if (text && (!parse_uint(text, fps) || *fps == 0 || *fps > 1000))
        return tool_fail("--fps: '%s' is not a rate from 1 to 1000", text), false;
    return true;
}

// Runs the frame for show time `t` (relative to the show clock's start).
// Returns false once the frame loop would have ended.
bool run_frame(Demo& demo, uint32_t t) {
    offline_set_time(demo.state.clock_start + t);
    return demo_frame(demo);
}

bool ends_with(const std::string& s, const char* suffix) {
    size_t n = std::strlen(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

// ---- Progress on stderr, only for a terminal ---------------------------------

struct Progress {
    bool shown = isatty(2) != 0;
    uint64_t total = 0;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();

    void update(uint64_t done) {
        if (!shown || (done % 15 != 0 && done != total)) return;
        double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        double rate = elapsed > 0 ? double(done) / elapsed : 0.0;
        double left = rate > 0 ? double(total - done) / rate : 0.0;
        int width = 30, filled = total ? int(width * done / total) : width;
        std::fprintf(stderr, "\r[%.*s%*s] %llu/%llu frames  %.0f fps  %.0f s left ", filled,
                     "##############################", width - filled, "",
                     (unsigned long long)done, (unsigned long long)total, rate, left);
        if (done == total) std::fputc('\n', stderr);
    }
};

// ---- Output: PNG directory or an ffmpeg pipe ---------------------------------

struct Capture {
    int32_t width = 640, height = 480;
    std::string directory;     // PNG frames, when not a video
    FILE* video = nullptr;     // ffmpeg's standard input
    pid_t encoder = -1;
    uint64_t written = 0;
    bool failed = false;
    std::vector<uint32_t> pixels;
};

void capture_frame(const uint8_t* memory, int32_t pitch, int32_t width, int32_t height, void* user) {
    Capture& c = *static_cast<Capture*>(user);
    if (c.failed) return;
    if (c.video) {
        // The surface is 32-bit 0x00RRGGBB: bytes B, G, R, 0 in memory ("bgr0").
        for (int32_t y = 0; y < height && !c.failed; ++y)
            if (std::fwrite(memory + ptrdiff_t(y) * pitch, 4, size_t(width), c.video) != size_t(width))
                c.failed = true;
    } else {
        for (int32_t y = 0; y < height; ++y)
            std::memcpy(&c.pixels[size_t(y) * size_t(width)], memory + ptrdiff_t(y) * pitch,
                        size_t(width) * 4);
        char name[32];
        std::snprintf(name, sizeof name, "/frames/%06llu.png", (unsigned long long)c.written);
        if (!write_png(c.directory + name, c.pixels.data(), width, height)) c.failed = true;
    }
    ++c.written;
}

bool find_on_path(const char* program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string candidate = dirs.substr(start, end - start) + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

// Starts ffmpeg without a shell: raw frames on its standard input, the music
// from the WAV beside, encoded by the container's usual codecs.
bool start_encoder(Capture& c, const std::string& out, const std::string& wav, uint32_t fps) {
    std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
    std::string rate = std::to_string(fps);
    bool webm = ends_with(out, ".webm");
    std::vector<std::string> args = {"ffmpeg", "-hide_banner", "-loglevel", "error", "-y",
                                     "-f", "rawvideo", "-pix_fmt", "bgr0", "-s", size,
                                     "-r", rate, "-i", "-", "-i", wav};
    if (webm)
        args.insert(args.end(), {"-c:v", "libvpx-vp9", "-b:v", "0", "-crf", "32", "-row-mt", "1",
                                 "-c:a", "libopus", "-b:a", "160k"});
    else
        args.insert(args.end(), {"-c:v", "libx264", "-preset", "veryfast", "-crf", "18", "-c:a",
                                 "aac", "-b:a", "192k"});
    args.insert(args.end(), {"-pix_fmt", "yuv420p", out});
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[0], 0);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[1]);
    int rc = posix_spawnp(&c.encoder, "ffmpeg", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipe_fds[0]);
    if (rc != 0) {
        close(pipe_fds[1]);
        return false;
    }
    c.video = fdopen(pipe_fds[1], "wb");
    return c.video != nullptr;
}

bool finish_encoder(Capture& c) {
    if (!c.video) return true;
    bool ok = std::fclose(c.video) == 0;
    c.video = nullptr;
    int status = 0;
    if (waitpid(c.encoder, &status, 0) < 0) return false;
    return ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The show's music, rendered as --song-wav renders it.
bool write_music(const std::string& wav, uint32_t seconds, const char* song) {
    std::string seconds_text = std::to_string(seconds);
    std::vector<std::string> args = {"tessaryl", "--song-wav", wav, "--seconds", seconds_text};
    if (song) args.insert(args.end(), {"--song", song});
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return tool_song_wav(int(args.size()), argv.data()) == 0;
}

// When the song does not load the show runs silently: so does its capture.
bool write_silence(const std::string& wav, uint32_t seconds) {
    const uint32_t frames = seconds * 44100u;
    FILE* file = wav_begin(wav, 44100, 2, frames);
    if (!file) return false;
    std::vector<int16_t> zeros(44100 * 2, 0);
    for (uint32_t s = 0; s < seconds; ++s) wav_write(file, zeros.data(), uint32_t(zeros.size()));
    return wav_end(file);
}

}  // namespace

int tool_frame(int argc, char** argv) {
    uint32_t ms = 0, fps = 0;
    if (argc < 3 || !parse_uint(argv[2], &ms))
        return tool_fail("--frame needs a show time in milliseconds");
    bool missing = false;
    const char* out = option_value(argc, argv, "--out", &missing);
    if (!out) return tool_fail("--frame needs --out FILE.png");
    if (!parse_fps(argc, argv, &fps) || !prepare_output_file(out)) return 2;

    Demo demo = {};
    if (!tool_startup(demo)) return tool_fail("start-up failed");
    for (uint64_t i = 0; frame_time(i, fps) < ms; ++i) run_frame(demo, frame_time(i, fps));
    run_frame(demo, ms);
    bool ok = write_png(out, demo.state.screen, FRAME_WIDTH, FRAME_HEIGHT);
    demo_shutdown(demo);
    if (!ok) return tool_fail("cannot write %s", out);
    return 0;
}

int tool_capture(int argc, char** argv) {
    if (argc < 3 || argv[2][0] == '-') return tool_fail("--capture needs an output");
    const std::string out = argv[2];
    uint32_t fps = 0, seconds = DEMO_END_MS / 1000;
    if (!parse_fps(argc, argv, &fps)) return 2;
    bool missing = false;
    Capture c;
    if (const char* size = option_value(argc, argv, "--size", &missing)) {
        if (!parse_mode(size, &c.width, &c.height))
            return tool_fail("--size: '%s' is not a size such as 640x480", size);
    }
    if (const char* s = option_value(argc, argv, "--seconds", &missing)) {
        if (!parse_uint(s, &seconds) || seconds == 0 || seconds > DEMO_END_MS / 1000)
            return tool_fail("--seconds: '%s' is not a number from 1 to 175", s);
    }
    const char* song = option_value(argc, argv, "--song", &missing);
    if (missing) return tool_fail("an option is missing its value");
    const uint32_t end_ms = seconds * 1000u;
    const bool video = ends_with(out, ".mp4") || ends_with(out, ".mkv") || ends_with(out, ".webm");
    if (song && !song_usable(song)) return EXIT_RUNTIME;   // before anything is made

    std::string wav;
    if (video) {
        if (!find_on_path("ffmpeg"))
            return tool_fail("ffmpeg is needed for %s: install it (apt-get install ffmpeg) or "
                             "capture into a directory instead",
                             out.c_str());
        if (!prepare_output_file(out)) return 2;
        char tmpl[] = "/tmp/tessaryl-capture-XXXXXX";
        if (!mkdtemp(tmpl)) return tool_fail("cannot make a temporary directory");
        c.directory = tmpl;
        wav = c.directory + "/show.wav";
    } else {
        c.directory = out;
        if (!prepare_output_folder(out) || !prepare_output_folder(out + "/frames")) return 2;
        wav = out + "/show.wav";
        c.pixels.resize(size_t(c.width) * size_t(c.height));
    }
    if (!write_music(wav, seconds, song) && !write_silence(wav, seconds))
        return tool_fail("cannot write %s", wav.c_str());
    if (video && !start_encoder(c, out, wav, fps)) return tool_fail("cannot start ffmpeg");
    std::signal(SIGPIPE, SIG_IGN);

    Demo demo = {};
    offline_reset();
    platform_select(offline_backend());
    demo.settings.width = c.width;
    demo.settings.height = c.height;
    demo.settings.windowed = true;
    demo.without_music = true;   // rendered into the WAV above
    if (!demo_startup(demo)) return tool_fail("start-up failed");
    offline_set_frame_sink(capture_frame, &c);

    Progress progress;
    progress.total = uint64_t(end_ms) * fps / 1000u + 1;
    for (uint64_t i = 0; i < progress.total && !c.failed; ++i) {
        run_frame(demo, frame_time(i, fps));
        progress.update(i + 1);
    }
    offline_set_frame_sink(nullptr, nullptr);
    demo_shutdown(demo);

    bool ok = !c.failed && finish_encoder(c);
    if (video) {
        std::remove(wav.c_str());
        rmdir(c.directory.c_str());
    }
    if (!ok) return tool_fail("capture to %s failed", out.c_str());
    std::fprintf(stderr, "tessaryl: wrote %llu frames to %s\n", (unsigned long long)c.written,
                 out.c_str());
    return 0;
}
