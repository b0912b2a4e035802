// --frame and --capture: the show's frame loop on a virtual clock. Frame i of a
// run at N frames per second is the frame for show time floor(i * 1000 / N);
// every frame is computed (the trails of one frame are the remains of the
// ones before it), and what is written is what the viewer would see.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/linux/interrupts.h"
#include "app/linux/options.h"
#include "app/linux/output_files.h"
#include "app/linux/pending_output.h"
#include "app/linux/presented_image.h"
#include "app/linux/progress.h"
#include "app/linux/tool_requests.h"
#include "app/linux/tools.h"
#include "common/letterbox.h"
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

// ---- Output: PNG directory or an ffmpeg pipe ---------------------------------

// Video sizes the encoders take: yuv420p halves both axes, and beyond 8192 a
// side the usual codecs' levels end.
constexpr int32_t MAX_VIDEO_SIDE = 8192;

struct Capture {
    int32_t width = 640, height = 480;   // the image written
    LetterboxRect picture = {0, 0, 640, 480};   // where the 4:3 show goes in it
    PendingOutput output;      // the video file, or the folder of frames and show.wav
    std::string work;          // video only: show.wav and ffmpeg's messages, in TMPDIR
    FILE* video = nullptr;     // ffmpeg's standard input
    pid_t encoder = -1;
    uint64_t written = 0;
    int error = 0;             // errno of the first write that failed
    std::string failed;        // the user's name of what could not be written
    std::vector<uint32_t> pixels;   // width x height, the bars black
};

void capture_frame(const uint8_t* memory, int32_t pitch, int32_t, int32_t, void* user) {
    Capture& c = *static_cast<Capture*>(user);
    if (c.error || interrupt_signal()) return;
    place_picture(c.pixels.data(), c.width, c.picture, memory, pitch);
    // The image is 32-bit 0x00RRGGBB: bytes B, G, R, 0 in memory ("bgr0").
    if (c.video) {
        if (std::fwrite(c.pixels.data(), 4, c.pixels.size(), c.video) != c.pixels.size())
            c.error = errno, c.failed = c.output.target;
    } else {
        char name[32];
        std::snprintf(name, sizeof name, "/frames/%06llu.png", (unsigned long long)c.written);
        const std::string path = c.output.temporary + name;
        if (!write_png(path, c.pixels.data(), c.width, c.height))
            c.error = errno, c.failed = pending_name(c.output, path);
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
// from the WAV beside, encoded by the container's usual codecs into the
// temporary name (so the container is named, not guessed from it). It runs
// in a process group of its own: a Ctrl-C in the terminal reaches only us,
// and we decide whether its file is kept. Its messages go to a file in the
// work folder, to be quoted in our one line when it fails.
bool start_encoder(Capture& c, const std::string& wav, uint32_t fps) {
    std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
    std::string rate = std::to_string(fps);
    const std::string& out = c.output.target;
    bool webm = ends_with(out, ".webm");
    std::vector<std::string> args = {"ffmpeg", "-hide_banner", "-nostdin", "-loglevel", "error",
                                     "-y", "-f", "rawvideo", "-pix_fmt", "bgr0", "-s", size,
                                     "-r", rate, "-i", "-", "-i", wav};
    if (webm)
        args.insert(args.end(), {"-c:v", "libvpx-vp9", "-b:v", "0", "-crf", "32", "-row-mt", "1",
                                 "-c:a", "libopus", "-b:a", "160k"});
    else
        args.insert(args.end(), {"-c:v", "libx264", "-preset", "veryfast", "-crf", "18", "-c:a",
                                 "aac", "-b:a", "192k"});
    const char* format = webm ? "webm" : ends_with(out, ".mkv") ? "matroska" : "mp4";
    args.insert(args.end(), {"-pix_fmt", "yuv420p", "-f", format, c.output.temporary});
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return false;
    const std::string log = c.work + "/ffmpeg.log";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[0], 0);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[1]);
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF);
    int rc = posix_spawnp(&c.encoder, "ffmpeg", &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(pipe_fds[0]);
    if (rc != 0) {
        close(pipe_fds[1]);
        c.encoder = -1;
        return false;
    }
    c.video = fdopen(pipe_fds[1], "wb");
    return c.video != nullptr;
}

// Ends ffmpeg and waits for it: told to finish (end of input) after a
// complete run, stopped (SIGTERM) otherwise. Empty when its file is whole,
// else why not. At "-loglevel error" any message is a failure: ffmpeg 5.1
// exits 0 after "Error writing trailer ...: No space left on device", so the
// exit status alone would keep a cut file.
std::string finish_encoder(Capture& c, bool complete) {
    if (c.encoder < 0) return "";
    if (!complete) kill(c.encoder, SIGTERM);
    const bool closed = !c.video || std::fclose(c.video) == 0;
    c.video = nullptr;
    int status = 0;
    while (waitpid(c.encoder, &status, 0) < 0 && errno == EINTR) {}
    c.encoder = -1;
    std::string reason;
    if (FILE* log = std::fopen((c.work + "/ffmpeg.log").c_str(), "r")) {
        char line[512];
        while (reason.empty() && std::fgets(line, sizeof line, log))
            reason.assign(line, std::strcspn(line, "\r\n"));
        std::fclose(log);
    }
    // Its messages name the temporary file: the user knows the target.
    const std::string& temporary = c.output.temporary;
    for (size_t at; !temporary.empty() && (at = reason.find(temporary)) != std::string::npos;)
        reason.replace(at, temporary.size(), c.output.target);
    if (!reason.empty() || (closed && WIFEXITED(status) && WEXITSTATUS(status) == 0))
        return reason;
    if (WIFEXITED(status)) return "exit code " + std::to_string(WEXITSTATUS(status));
    return WIFSIGNALED(status) ? "ended by signal " + std::to_string(WTERMSIG(status))
                               : std::string("its input was cut");
}

// Everything temporary goes: the unfinished output and the work folder.
void discard(Capture& c) {
    pending_discard(c.output);
    if (!c.work.empty()) remove_tree(c.work);
}

// The work folder of a video capture, in TMPDIR (or /tmp).
bool make_work_folder(Capture& c) {
    const char* tmp = std::getenv("TMPDIR");
    std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/tessaryl-capture-XXXXXX";
    if (!mkdtemp(path.data()))
        return tool_error("cannot make a temporary directory %s: %s", path.c_str(),
                          std::strerror(errno)), false;
    c.work = path;
    return true;
}

}  // namespace

int tool_frame(int argc, char** argv) {
    FrameRequest request;
    if (int code = parse_frame(argc, argv, request)) return code;
    const uint32_t ms = request.ms, fps = request.fps;
    const char* out = request.out;
    // Without --size (0 x 0) the 320x240 frame itself is written.
    const bool sized = request.width != 0;
    const int32_t width = request.width, height = request.height;

    catch_interrupts();
    PendingOutput output;
    if (!pending_file(output, out)) return EXIT_RUNTIME;
    Demo demo = {};
    if (!tool_startup(demo)) return pending_discard(output), tool_error("start-up failed");
    const uint64_t before = frames_before(ms, fps);
    Progress progress(before + 1);
    for (uint64_t i = 0; i < before && !interrupt_signal(); ++i) {
        run_frame(demo, frame_time(i, fps));
        progress.update(i + 1);
    }
    if (!interrupt_signal()) {
        run_frame(demo, ms);
        progress.update(before + 1);
    }
    progress.end();
    bool ok = interrupt_signal() ||
              (sized ? write_png(output.temporary,
                                 presented_image(demo.state.screen, width, height).data(), width,
                                 height)
                     : write_png(output.temporary, demo.state.screen, FRAME_WIDTH, FRAME_HEIGHT));
    ok = ok && (interrupt_signal() || pending_commit(output));
    const int error = errno;
    demo_shutdown(demo);
    pending_discard(output);
    if (!ok) return tool_error("cannot write %s: %s", out, std::strerror(error));
    if (interrupt_signal()) return report_interrupted(out);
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
    const SongPlayer player = song_player(request.player, song);
    if (song && !song_usable(song, player)) return EXIT_RUNTIME;   // before anything is made

    if (video && (c.width % 2 || c.height % 2))
        return tool_fail("--size %dx%d: a video needs an even width and height", c.width, c.height);
    if (video && (c.width > MAX_VIDEO_SIDE || c.height > MAX_VIDEO_SIDE))
        return tool_fail("--size %dx%d: a video is at most %d pixels a side", c.width, c.height,
                         MAX_VIDEO_SIDE);
    if (video && !find_on_path("ffmpeg"))
        return tool_error("ffmpeg is needed for %s: install it (apt-get install ffmpeg) or "
                          "capture into a directory instead",
                         out.c_str());
    c.picture = letterbox_rect(c.width, c.height);
    c.pixels.assign(size_t(c.width) * size_t(c.height), 0);

    catch_interrupts();
    std::string wav;
    if (video) {
        if (!pending_file(c.output, out)) return EXIT_RUNTIME;
        if (!make_work_folder(c)) return discard(c), EXIT_RUNTIME;
        wav = c.work + "/show.wav";
    } else {
        if (!pending_folder(c.output, out)) return EXIT_RUNTIME;
        if (mkdir((c.output.temporary + "/frames").c_str(), 0777) != 0) {
            const int error = errno;
            discard(c);
            return tool_error("cannot make directory %s/frames: %s", out.c_str(),
                              std::strerror(error));
        }
        wav = c.output.temporary + "/show.wav";
    }
    // The music first: a song that cannot be used ends the capture before
    // any frame is made.
    const int music = write_song_wav(wav, seconds, song, pending_name(c.output, wav), player);
    if (music != 0) {
        discard(c);
        return music == INTERRUPTED ? report_interrupted(out) : music;
    }
    if (video && !start_encoder(c, wav, fps)) {
        discard(c);
        return tool_error("cannot start ffmpeg: %s", std::strerror(errno));
    }
    std::signal(SIGPIPE, SIG_IGN);

    Demo demo = {};
    offline_reset();
    platform_select(offline_backend());
    // The show is rendered at the 4:3 picture's size; the bars are added
    // around it (at a 4:3 size there are none and the frames are as ever).
    demo.settings.width = c.picture.w;
    demo.settings.height = c.picture.h;
    demo.settings.windowed = true;
    demo.without_music = true;   // rendered into the WAV above
    if (!demo_startup(demo)) {
        finish_encoder(c, false);
        discard(c);
        return tool_error("start-up failed");
    }
    offline_set_frame_sink(capture_frame, &c);

    Progress progress(uint64_t(end_ms) * fps / 1000u + 1);
    for (uint64_t i = 0; i < progress.total && !c.error && !interrupt_signal(); ++i) {
        run_frame(demo, frame_time(i, fps));
        progress.update(i + 1);
    }
    offline_set_frame_sink(nullptr, nullptr);
    demo_shutdown(demo);
    progress.end();

    const bool complete = !c.error && !interrupt_signal();
    const std::string encoder_failure = finish_encoder(c, complete);
    if (interrupt_signal()) return discard(c), report_interrupted(out);
    if (!encoder_failure.empty()) {
        discard(c);
        return tool_error("ffmpeg failed for %s: %s", out.c_str(), encoder_failure.c_str());
    }
    if (!c.error && !pending_commit(c.output)) c.error = errno, c.failed = out;
    discard(c);
    if (c.error) return tool_error("cannot write %s: %s", c.failed.c_str(), std::strerror(c.error));
    std::fprintf(stderr, "tessaryl: wrote %llu frames to %s\n", (unsigned long long)c.written,
                 out.c_str());
    return 0;
}
