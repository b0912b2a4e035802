// --frame and --capture: the show's frame loop on a virtual clock. Frame i of a
// run at N frames per second is the frame for show time floor(i * 1000 / N);
// every frame is computed (the trails of one frame are the remains of the
// ones before it), and what is written is what the viewer would see.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/options.h"
#include "cli/output_files.h"
#include "cli/progress.h"
#include "cli/tool_requests.h"
#include "cli/tools.h"
#include "common/types.h"
#include "driver/demo.h"
#include "platform/offline/offline.h"

extern char** environ;

namespace {

uint32_t frame_time(uint64_t index, uint32_t fps) { return uint32_t(index * 1000u / fps); }
// How many frames come before show time `ms`: the i with frame_time(i) < ms,
// that is i * 1000 < ms * fps.
uint64_t frames_before(uint32_t ms, uint32_t fps) { return (uint64_t(ms) * fps + 999u) / 1000u; }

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
    FrameRequest request;
    if (int code = parse_frame(argc, argv, request)) return code;
    const uint32_t ms = request.ms, fps = request.fps;
    const char* out = request.out;
    // request.width x request.height (0 x 0 without --size): the presented
    // image to write instead of the 320x240 frame.
    if (!prepare_output_file(out)) return EXIT_RUNTIME;

    Demo demo = {};
    if (!tool_startup(demo)) return tool_error("start-up failed");
    const uint64_t before = frames_before(ms, fps);
    Progress progress(before + 1);
    for (uint64_t i = 0; i < before; ++i) {
        run_frame(demo, frame_time(i, fps));
        progress.update(i + 1);
    }
    run_frame(demo, ms);
    progress.update(before + 1);
    bool ok = write_png(out, demo.state.screen, FRAME_WIDTH, FRAME_HEIGHT);
    demo_shutdown(demo);
    if (!ok) return tool_error("cannot write %s", out);
    return 0;
}

int tool_capture(int argc, char** argv) {
    CaptureRequest request;
    if (int code = parse_capture(argc, argv, request)) return code;
    const std::string out = request.out;
    const uint32_t fps = request.fps, seconds = request.seconds;
    const char* song = request.song;
    Capture c;
    c.width = request.width;
    c.height = request.height;
    const uint32_t end_ms = seconds * 1000u;
    const bool video = ends_with(out, ".mp4") || ends_with(out, ".mkv") || ends_with(out, ".webm");

    std::string wav;
    if (video) {
        if (!find_on_path("ffmpeg"))
            return tool_error("ffmpeg is needed for %s: install it (apt-get install ffmpeg) or "
                             "capture into a directory instead",
                             out.c_str());
        if (!prepare_output_file(out)) return EXIT_RUNTIME;
        char tmpl[] = "/tmp/tessaryl-capture-XXXXXX";
        if (!mkdtemp(tmpl)) return tool_error("cannot make a temporary directory");
        c.directory = tmpl;
        wav = c.directory + "/show.wav";
    } else {
        c.directory = out;
        if (!prepare_output_folder(out) || !prepare_output_folder(out + "/frames")) return EXIT_RUNTIME;
        wav = out + "/show.wav";
        c.pixels.resize(size_t(c.width) * size_t(c.height));
    }
    // A --song that cannot be used fails the capture (--song-wav said why);
    // when the show's own music does not load, the show and its capture are silent.
    if (!write_music(wav, seconds, song) && (song || !write_silence(wav, seconds)))
        return song ? EXIT_RUNTIME : tool_error("cannot write %s", wav.c_str());
    if (video && !start_encoder(c, out, wav, fps)) return tool_error("cannot start ffmpeg");
    std::signal(SIGPIPE, SIG_IGN);

    Demo demo = {};
    offline_reset();
    platform_select(offline_backend());
    demo.settings.width = c.width;
    demo.settings.height = c.height;
    demo.settings.windowed = true;
    demo.without_music = true;   // rendered into the WAV above
    if (!demo_startup(demo)) return tool_error("start-up failed");
    offline_set_frame_sink(capture_frame, &c);

    Progress progress(uint64_t(end_ms) * fps / 1000u + 1);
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
    if (!ok) return tool_error("capture to %s failed", out.c_str());
    std::fprintf(stderr, "tessaryl: wrote %llu frames to %s\n", (unsigned long long)c.written,
                 out.c_str());
    return 0;
}
