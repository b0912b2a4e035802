// The page's offline modes. ?frame and ?bench run the show's frame loop on a
// virtual clock as `tessaryl --frame MS --fps N` does: frame i is the frame
// for show time floor(i * 1000 / N), every frame up to MS is computed (each
// frame's trails are the remains of the ones before). ?song takes the music
// from the page's own sound path: the audio output without a thread, the
// device's ring and its pull, only with nobody listening.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>

#include "common/types.h"
#include "driver/demo.h"
#include "music/audio_output.h"
#include "app/web/page.h"
#include "app/web/sha256.h"
#include "platform/web/web.h"
#include "platform/web/web_js.h"

namespace {

constexpr uint32_t BENCH_FPS = 60;
constexpr double BENCH_SLICE_MS = 200;   // frames per animation frame, by time

uint32_t frame_time(uint64_t index, uint32_t fps) { return uint32_t(index * 1000u / fps); }

bool run_frame_at(Demo& demo, uint32_t t) {
    web_set_virtual_time(demo.state.clock_start + t);
    return demo_frame(demo);
}

void set_title(const char* format, const char* text) {
    char title[96];
    std::snprintf(title, sizeof title, format, text);
    web_js_set_title(title);
}

struct Bench {
    Demo demo;
    uint64_t next = 0;      // index of the next frame
    bool last = false;      // the frame at exactly DEMO_END_MS is done
    uint64_t frames = 0;
    double busy_ms = 0;     // time spent in frames, without the browser's
    double startup_ms = 0;
};
Bench* bench = nullptr;

EM_BOOL bench_slice(double, void*) {
    Bench& b = *bench;
    const double start = emscripten_get_now();
    while (emscripten_get_now() - start < BENCH_SLICE_MS && !b.last) {
        uint32_t t = frame_time(b.next, BENCH_FPS);
        if (t >= DEMO_END_MS) {
            t = DEMO_END_MS;
            b.last = true;
        }
        run_frame_at(b.demo, t);
        ++b.next;
        ++b.frames;
    }
    b.busy_ms += emscripten_get_now() - start;
    if (!b.last) return EM_TRUE;
    demo_shutdown(b.demo);
    const double fps = double(b.frames) * 1000.0 / b.busy_ms;
    std::printf("bench: %llu frames in %.0f ms (%.1f fps), start-up %.0f ms\n",
                (unsigned long long)b.frames, b.busy_ms, fps, b.startup_ms);
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", fps);
    set_title("bench %s fps", text);
    delete bench;
    bench = nullptr;
    return EM_FALSE;
}

}  // namespace

bool page_offline_startup(Demo& demo) {
    web_use_virtual_clock(true);
    web_set_virtual_time(0);
    web_surface_offline(true);
    demo = Demo{};
    demo.settings.width = FRAME_WIDTH;
    demo.settings.height = FRAME_HEIGHT;
    demo.settings.windowed = true;
    demo.without_music = true;
    if (demo_startup(demo)) return true;
    web_js_message("The picture could not be opened.");
    return false;
}

void page_run_frame(uint32_t ms, uint32_t fps) {
    Demo* demo = new Demo();
    if (!page_offline_startup(*demo)) return;
    for (uint64_t i = 0; frame_time(i, fps) < ms; ++i) run_frame_at(*demo, frame_time(i, fps));
    run_frame_at(*demo, ms);
    // What --frame writes is the screen after that frame, also past the end of
    // the show, where the frame loop renders without presenting.
    web_surface_offline(false);
    present_scaled(demo->presenter, demo->state.scaled, demo->state.screen);
    demo_shutdown(*demo);
    delete demo;
    char text[16];
    std::snprintf(text, sizeof text, "%u", ms);
    set_title("frame %s", text);
}

void page_run_song(uint32_t seconds) {
    web_sound_detach(true);
    AudioOutput* out = new AudioOutput();
    audio_init(*out);
    out->use_thread = false;
    Module* module = music_start(*out, find_song_resource(SONG_RESOURCE));
    if (module) {
        Sha256 hash;
        sha256_init(hash);
        const uint32_t frames = seconds * AUDIO_RATE;
        for (uint32_t done = 0; done < frames;) {
            const uint32_t n = frames - done < WEB_PULL_FRAMES ? frames - done : WEB_PULL_FRAMES;
            // The same order as the audio callback: take what is due, then
            // refill the blocks it freed.
            sha256_update(hash, web_sound_pull(n), size_t(n) * 4);
            mix_due_blocks(*out);
            done += n;
        }
        char hex[65];
        sha256_hex(hash, hex);
        set_title("song %s", hex);
    }
    music_free(*out, module);
    music_stop(*out);
    delete out;
    web_sound_detach(false);
}

void page_run_bench() {
    bench = new Bench();
    const double start = emscripten_get_now();
    if (!page_offline_startup(bench->demo)) return;
    bench->startup_ms = emscripten_get_now() - start;
    emscripten_request_animation_frame_loop(bench_slice, nullptr);
}
