// The page's offline modes. ?frame and ?bench run the show's frame loop on a
// virtual clock at the render size as `tessaryl --frame MS --fps N --render
// WxH` does: frame i is the frame
// for show time floor(i * 1000 / N), every frame up to MS is computed (each
// frame's trails are the remains of the ones before). ?song takes the music
// from the page's own sound path: the audio output without a thread, the
// device's ring and its pull, only with nobody listening.
//
// Each mode computes in slices, one per animation frame, so that the tab
// stays responsive and a progress line can be drawn; the result goes to the
// title (for scripts) and to the page.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>

#include "common/types.h"
#include "driver/demo.h"
#include "driver/offline_startup.h"
#include "music/audio_output.h"
#include "app/web/page.h"
#include "app/web/sha256.h"
#include "platform/web/web.h"
#include "platform/web/web_js.h"

namespace {

constexpr uint32_t BENCH_FPS = 60;
constexpr double BENCH_SLICE_MS = 200;   // long slices: the browser's share stays small
constexpr double SLICE_MS = 50;          // ?frame and ?song: a tab that still answers


bool run_frame_at(Demo& demo, uint32_t t) {
    web_set_virtual_time(demo.state.clock_start + t);
    return demo_frame(demo);
}

void set_title(const char* format, const char* text) {
    char title[96];
    std::snprintf(title, sizeof title, format, text);
    web_js_set_title(title);
}

// ", WxH" after a mode's result when it ran at a render size other than the
// show as made; nothing at 320x240, whose lines stay as they were.
struct SizeText {
    char text[24];
};
SizeText size_text(PageRender render) {
    SizeText t = {};
    if (render.width != PAGE_RENDER_AS_MADE.width)
        std::snprintf(t.text, sizeof t.text, ", %dx%d", int(render.width), int(render.height));
    return t;
}

// "what: done of total unit (P%)"
void show_progress(const char* what, uint64_t done, uint64_t total, const char* unit) {
    char line[128];
    std::snprintf(line, sizeof line, "%s: %llu of %llu %s (%llu%%)", what,
                  (unsigned long long)done, (unsigned long long)total, unit,
                  (unsigned long long)(total ? done * 100 / total : 100));
    web_js_status(line);
}

// A job computes one unit in job_step (false when it has done its last) and
// ends in job_finish, which frees it; job_progress draws its line.
template <typename Job>
EM_BOOL run_slice(double, void* user) {
    Job& job = *static_cast<Job*>(user);
    const double start = emscripten_get_now();
    bool more = true;
    while (more && emscripten_get_now() - start < job.slice_ms) more = job_step(job);
    job.busy_ms += emscripten_get_now() - start;
    if (more) {
        job_progress(job);
        return EM_TRUE;
    }
    job_finish(job);
    return EM_FALSE;
}

template <typename Job>
void run_in_slices(Job* job) {
    job_progress(*job);
    emscripten_request_animation_frame_loop(run_slice<Job>, job);
}

// ---- ?bench: the whole show at 60 fps, nothing presented.
struct Bench {
    Demo demo;
    double slice_ms = BENCH_SLICE_MS;
    uint64_t next = 0;      // index of the next frame
    bool last = false;      // the frame at exactly DEMO_END_MS is done
    double busy_ms = 0;     // time spent in frames, without the browser's
    double startup_ms = 0;
    PageRender render = PAGE_RENDER_AS_MADE;
};
// The frames before DEMO_END_MS and the one at it.
constexpr uint64_t BENCH_FRAMES = (uint64_t(DEMO_END_MS) * BENCH_FPS + 999) / 1000 + 1;

bool job_step(Bench& b) {
    uint32_t t = frame_time(b.next, BENCH_FPS);
    if (t >= DEMO_END_MS) {
        t = DEMO_END_MS;
        b.last = true;
    }
    run_frame_at(b.demo, t);
    ++b.next;
    return !b.last;
}

void job_progress(const Bench& b) { show_progress("bench", b.next, BENCH_FRAMES, "frames"); }

void job_finish(Bench& b) {
    demo_shutdown(b.demo);
    const double fps = double(b.next) * 1000.0 / b.busy_ms;
    char line[128];
    std::snprintf(line, sizeof line, "bench: %llu frames in %.0f ms (%.1f fps), start-up %.0f ms%s",
                  (unsigned long long)b.next, b.busy_ms, fps, b.startup_ms, size_text(b.render).text);
    std::printf("%s\n", line);
    web_js_status(line);
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", fps);
    set_title("bench %s fps", text);
    delete &b;
}

// ---- ?frame=MS&fps=N&render=WxH: every frame before MS, then the one at MS.
struct FrameJob {
    Demo demo;
    double slice_ms = SLICE_MS;
    double busy_ms = 0;
    uint32_t ms = 0, fps = 0;
    uint64_t next = 0;      // index of the next frame before MS
    uint64_t before = 0;    // frames before MS: i * 1000 / fps < ms
    PageRender render = PAGE_RENDER_AS_MADE;
};

bool job_step(FrameJob& f) {
    if (f.next < f.before) {
        run_frame_at(f.demo, frame_time(f.next++, f.fps));
        return true;
    }
    run_frame_at(f.demo, f.ms);
    ++f.next;
    return false;
}

void job_progress(const FrameJob& f) {
    char what[32];
    std::snprintf(what, sizeof what, "frame %u", f.ms);
    show_progress(what, f.next, f.before + 1, "frames");
}

void job_finish(FrameJob& f) {
    // What --frame writes is the screen after that frame, also past the end of
    // the show, where the frame loop renders without presenting.
    web_surface_offline(false);
    const DemoState& s = f.demo.state;
    present_scaled(f.demo.presenter, s.scaled, s.screen, s.render_width, s.render_height);
    demo_shutdown(f.demo);
    char text[16];
    std::snprintf(text, sizeof text, "%u", f.ms);
    set_title("frame %s", text);
    char line[128];
    std::snprintf(line, sizeof line, "frame %u at %u fps%s: %llu frames computed", f.ms, f.fps,
                  size_text(f.render).text, (unsigned long long)f.next);
    web_js_status(line);
    delete &f;
}

// ---- ?song=S: SHA-256 of S seconds of the music as the page plays it.
struct SongJob {
    AudioOutput out;
    Module* module = nullptr;
    Sha256 hash;
    double slice_ms = SLICE_MS;
    double busy_ms = 0;
    uint32_t seconds = 0;
    uint32_t frames = 0, done = 0;
};

bool job_step(SongJob& s) {
    const uint32_t n = s.frames - s.done < WEB_PULL_FRAMES ? s.frames - s.done : WEB_PULL_FRAMES;
    // The same order as the audio callback: take what is due, then refill the
    // blocks it freed.
    sha256_update(s.hash, web_sound_pull(n), size_t(n) * 4);
    mix_due_blocks(s.out);
    s.done += n;
    return s.done < s.frames;
}

void job_progress(const SongJob& s) {
    show_progress("song", s.done / uint32_t(OUTPUT_RATE), s.seconds, "seconds");
}

void stop_song(SongJob& s) {
    music_free(s.out, s.module);
    music_stop(s.out);
    web_sound_detach(false);
    delete &s;
}

void job_finish(SongJob& s) {
    char hex[65];
    sha256_hex(s.hash, hex);
    set_title("song %s", hex);
    char line[128];
    std::snprintf(line, sizeof line, "SHA-256 of %u s of the music: %s", s.seconds, hex);
    web_js_status(line);
    stop_song(s);
}

}  // namespace

bool page_offline_startup(Demo& demo, PageRender render) {
    web_use_virtual_clock(true);
    web_set_virtual_time(0);
    web_surface_offline(true);
    // The surface at the render size: the frames go to it unscaled.
    OfflineStartup how;
    how.width = how.render_width = render.width;
    how.height = how.render_height = render.height;
    if (demo_startup_offline(demo, how)) return true;
    web_js_message("The picture could not be opened.");
    return false;
}

void page_run_frame(uint32_t ms, uint32_t fps, PageRender render) {
    FrameJob* job = new FrameJob();
    if (!page_offline_startup(job->demo, render)) {
        delete job;
        return;
    }
    job->ms = ms;
    job->fps = fps;
    job->render = render;
    job->before = (uint64_t(ms) * fps + 999) / 1000;
    run_in_slices(job);
}

void page_run_song(uint32_t seconds) {
    web_sound_detach(true);
    SongJob* job = new SongJob();
    audio_init(job->out);
    job->out.use_thread = false;
    job->module = music_start(job->out, find_song_resource(SONG_RESOURCE));
    if (!job->module) {
        stop_song(*job);
        return;
    }
    sha256_init(job->hash);
    job->seconds = seconds;
    job->frames = seconds * uint32_t(OUTPUT_RATE);
    if (job->frames == 0) {
        job_finish(*job);
        return;
    }
    run_in_slices(job);
}

void page_run_bench(PageRender render) {
    Bench* job = new Bench();
    const double start = emscripten_get_now();
    if (!page_offline_startup(job->demo, render)) {
        delete job;
        return;
    }
    job->startup_ms = emscripten_get_now() - start;
    job->render = render;
    run_in_slices(job);
}
