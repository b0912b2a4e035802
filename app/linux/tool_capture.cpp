// --frame and --capture: the show's frame loop on a virtual clock. Frame i of a
// run at N frames per second is the frame for show time floor(i * 1000 / N);
// every frame is computed (the trails of one frame are the remains of the
// ones before it), and what is written is what the viewer would see.
#include <sys/stat.h>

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
#include "app/linux/video_encoder.h"
#include "common/letterbox.h"
#include "common/types.h"
#include "driver/demo.h"
#include "platform/offline/offline.h"

namespace {

// How many frames come before show time `ms`: the i with frame_time(i) < ms,
// that is i * 1000 < ms * fps.
uint64_t frames_before(uint32_t ms, uint32_t fps) { return (uint64_t(ms) * fps + 999u) / 1000u; }

// Runs the frame for show time `t` (relative to the show clock's start).
// Returns false once the frame loop would have ended.
bool run_frame(Demo& demo, uint32_t t) {
    offline_set_time(demo.state.clock_start + t);
    return demo_frame(demo);
}

// ---- Output: PNG directory or ffmpeg ------------------------------------------

// Video sizes the encoders take: yuv420p halves both axes, and beyond 8192 a
// side the usual codecs' levels end.
constexpr int32_t MAX_VIDEO_SIDE = 8192;

// What a capture writes into, each part removed when the capture returns
// without its commit; ffmpeg (declared after the output) is stopped before
// the output it writes goes.
struct Capture {
    int32_t width = 640, height = 480;   // the image written
    LetterboxRect picture = {0, 0, 640, 480};   // where the 4:3 show goes in it
    PendingOutput output;      // the video file, or the folder of frames and show.wav
    VideoEncoder video;        // video only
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
    if (c.video.input) {
        if (std::fwrite(c.pixels.data(), 4, c.pixels.size(), c.video.input) != c.pixels.size())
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

// How many frames a capture has: S seconds at N frames per second are S * N
// frames, at show times [0, S * 1000), as long as their S seconds of music.
// The whole show also has the frame at its end, DEMO_END_MS (its last still),
// so 175 * N + 1 frames against 175 s of music.
uint64_t capture_frames(const CaptureRequest& request) {
    if (request.whole_show) return frames_before(DEMO_END_MS, request.fps) + 1;
    return uint64_t(request.seconds) * request.fps;
}

const char* const CAPTURE_HOLDS = "the frames of a capture (frames/NNNNNN.png) and its music (show.wav)";

}  // namespace

int tool_frame(int argc, char** argv) {
    FrameRequest request;
    if (int code = parse_frame(argc, argv, request)) return code;
    const uint32_t ms = request.ms, fps = request.fps;
    const char* out = request.out;
    // Without --size (0 x 0) the frame itself is written, at the render size.
    const bool sized = request.width != 0;
    const int32_t width = request.width, height = request.height;
    ToolRender render;
    render.width = request.render_width;
    render.height = request.render_height;
    render.threads = request.threads;

    catch_interrupts();
    PendingOutput output;
    if (!pending_file(output, out)) return EXIT_RUNTIME;
    Demo demo = {};
    if (!tool_startup(demo, FRAME_WIDTH, FRAME_HEIGHT, render))
        return tool_error("start-up failed");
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
    const DemoState& s = demo.state;
    bool ok = interrupt_signal() ||
              (sized ? write_png(output.temporary,
                                 presented_image(s.screen, s.render_width, s.render_height, width,
                                                 height).data(),
                                 width, height)
                     : write_png(output.temporary, s.screen, s.render_width, s.render_height));
    ok = ok && (interrupt_signal() || pending_commit(output));
    const int error = errno;
    demo_shutdown(demo);
    if (interrupt_signal()) return report_interrupted(out);
    if (!ok) return tool_error("cannot write %s: %s", out, std::strerror(error));
    return 0;
}

int tool_capture(int argc, char** argv) {
    CaptureRequest request;
    if (int code = parse_capture(argc, argv, request)) return code;
    const std::string out = request.out;
    const uint32_t fps = request.fps, seconds = request.seconds;
    const char* song = request.song;
    const VideoFormat* format = video_format(out);
    const bool video = format != nullptr;
    const SongPlayer player = song_player(request.player, song);
    if (song && !song_usable(song, player)) return EXIT_RUNTIME;   // before anything is made

    const int32_t width = request.width, height = request.height;
    if (video && format->yuv420 && (width % 2 || height % 2))
        return tool_fail("--size %dx%d: a video needs an even width and height", width, height);
    if (video && (width > MAX_VIDEO_SIDE || height > MAX_VIDEO_SIDE))
        return tool_fail("--size %dx%d: a video is at most %d pixels a side", width, height,
                         MAX_VIDEO_SIDE);
    if (video && !ffmpeg_installed())
        return tool_error("ffmpeg is needed for %s: install it (apt-get install ffmpeg) or "
                          "capture into a directory instead",
                         out.c_str());
    Capture c;
    c.width = width;
    c.height = height;
    c.picture = letterbox_rect(width, height);
    c.pixels.assign(size_t(width) * size_t(height), 0);

    // From here on the capture's files are temporaries that go when it
    // returns without its commit (Capture and its members' destructors).
    catch_interrupts();
    std::string wav;
    if (video) {
        if (!pending_file(c.output, out) || !make_work_folder(c.video)) return EXIT_RUNTIME;
        wav = c.video.work + "/show.wav";
    } else {
        if (!pending_folder(c.output, out, CAPTURE_HOLDS)) return EXIT_RUNTIME;
        if (mkdir((c.output.temporary + "/frames").c_str(), 0777) != 0)
            return tool_error("cannot make directory %s/frames: %s", out.c_str(),
                              std::strerror(errno));
        wav = c.output.temporary + "/show.wav";
    }
    // The music first: a song that cannot be used ends the capture before
    // any frame is made.
    const int music = write_song_wav(wav, seconds, song, pending_name(c.output, wav), player);
    if (music != 0) return music == INTERRUPTED ? report_interrupted(out) : music;
    if (video && !start_encoder(c.video, *format, c.output, width, height, fps, wav))
        return tool_error("cannot start ffmpeg: %s", std::strerror(errno));
    std::signal(SIGPIPE, SIG_IGN);

    // The show is drawn at the render size and presented at the 4:3
    // picture's size; the bars are added around it (at a 4:3 size there are
    // none and the frames are as ever).
    ToolRender render;
    render.width = request.render_width;
    render.height = request.render_height;
    render.threads = request.threads;
    Demo demo = {};
    if (!tool_startup(demo, c.picture.w, c.picture.h, render)) return tool_error("start-up failed");
    offline_set_frame_sink(capture_frame, &c);

    Progress progress(capture_frames(request));
    for (uint64_t i = 0; i < progress.total && !c.error && !interrupt_signal(); ++i) {
        run_frame(demo, frame_time(i, fps));
        progress.update(i + 1);
    }
    offline_set_frame_sink(nullptr, nullptr);
    demo_shutdown(demo);
    progress.end();

    const std::string encoder_failure =
        finish_encoder(c.video, c.output, !c.error && !interrupt_signal());
    if (interrupt_signal()) return report_interrupted(out);
    if (!encoder_failure.empty())
        return tool_error("ffmpeg failed for %s: %s", out.c_str(), encoder_failure.c_str());
    if (c.error) return tool_error("cannot write %s: %s", c.failed.c_str(), std::strerror(c.error));
    if (!pending_commit(c.output))
        return tool_error("cannot write %s: %s", out.c_str(), std::strerror(errno));
    std::fprintf(stderr, "tessaryl: wrote %llu frames to %s\n", (unsigned long long)c.written,
                 out.c_str());
    return 0;
}
