// The Linux program's frame loop on SDL. The driver renders the frame for the
// show clock's time and presents it; this loop adds what a viewer expects
// around it: presents paced to the display (the SDL backend's), no frames
// computed while the window is out of sight, none presented while paused
// unless the window needs it, picture and music in step after the process
// stood still, a window that fits the screen, and the counts of --stats.
// --start, --loop and the keys are the driver's. SIGINT and SIGTERM end it
// between two loading steps or two frames.
#include "app/linux/play_loop.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/linux/native_render.h"
#include "app/linux/play_stats.h"
#include "app/linux/tools.h"
#include "driver/clock.h"
#include "driver/demo.h"
#include "music/audio_output.h"
#include "music/music.h"
#include "platform/platform.h"
#include "platform/sdl/sdl.h"
#include "platform/sdl/sdl_letterbox.h"

namespace {

// How often a hidden window looks at the clock: the show still ends on time.
constexpr uint32_t HIDDEN_WAKE_MS = 100;
// Paused, the loop sleeps in the event queue: a key or a window event wakes
// it at once; the timeout only bounds how late a signal is seen.
constexpr uint32_t PAUSED_WAKE_MS = 100;

// A stall: the frame loop did not come round for this long, far longer than
// any frame or wait of its own (the process was stopped by SIGSTOP or Ctrl-Z,
// the machine was suspended).
constexpr int64_t STALL_NS = 250 * 1000000LL;
constexpr uint32_t SOUND_FRAME_BYTES = 4;   // 16-bit stereo

// What the last pass of the frame loop began with, to tell a stall.
struct StallWatch {
    bool playing;           // the last pass began with the show playing
    int64_t pass_ns;        // when it began
    uint32_t clock_start;   // the show clock's start then: another after a seek or a pause
    uint32_t sound_bytes;   // the sound device's position then
};

bool music_playing(const Demo& demo) {
    return demo.music && demo.audio && demo.audio->device_open && demo.audio->rate > 0;
}

// After a stall the show clock has run on by the whole stall, while the sound
// device, stopped with the process, stands where it was: the show clock is
// moved on by the stall less what the device played in it, so that picture
// and music resume together as after a pause. A stall of this thread alone
// (the device played on) moves nothing: the picture catches up with the
// music. Without music, a stall is a pause of the picture.
void follow_stalls(Demo& demo, StallWatch& w) {
    const int64_t now = sdl_now_ns();
    const uint32_t sound_bytes = platform_sound_position();
    const bool playing = !demo_paused(demo);
    if (playing && w.playing && w.clock_start == demo.state.clock_start && now - w.pass_ns > STALL_NS) {
        uint64_t held_ms = uint64_t(now - w.pass_ns) / 1000000;
        if (music_playing(demo)) {
            const uint64_t heard_ms =
                uint64_t(sound_bytes - w.sound_bytes) / SOUND_FRAME_BYTES * 1000 / demo.audio->rate;
            held_ms = heard_ms < held_ms ? held_ms - heard_ms : 0;
        }
        demo.state.clock_start += uint32_t(held_ms);
    }
    w = StallWatch{playing, now, demo.state.clock_start, sound_bytes};
}

// Paused, a pass would present the held frame again: it is run only when
// that changes what the window shows (a key: the overlay, a seek, the pause's
// end) or the window lost its picture.
bool pass_wanted(const Demo& demo) {
    return !demo_paused(demo) || demo.presenter.key_count > 0 || sdl_window_needs_present();
}

void to_presenter(WindowEvent event, uint32_t param, void* user) {
    presenter_window_event(*static_cast<Presenter*>(user), event, param);
}

// A window larger than the usable screen would be cropped and cost memory and
// time for pixels nobody sees: it shrinks to the largest 4:3 size that fits.
void fit_window(DemoSettings& settings) {
    int32_t usable_w = 0, usable_h = 0;
    if (!settings.windowed || !sdl_usable_screen(&usable_w, &usable_h)) return;
    const int32_t w = settings.width, h = settings.height;
    if (fit_window_size(&settings.width, &settings.height, usable_w, usable_h))
        std::fprintf(stderr,
                     "tessaryl: a %dx%d window does not fit the usable screen %dx%d; "
                     "playing in %dx%d\n",
                     w, h, usable_w, usable_h, settings.width, settings.height);
}

// Full screen shows the surface scaled to the desktop's picture: a render
// size above the surface's would be thrown away, so the surface grows to it.
// --render native in full screen draws up to the desktop's picture itself.
// In a window the surface is the window, whatever the render size.
void fit_surface_to_render(DemoSettings& settings) {
    if (settings.windowed) return;
    int32_t w = settings.render_width, h = settings.render_height;
    if (settings.native) {
        int32_t desktop_w = 0, desktop_h = 0;
        if (!sdl_desktop_size(&desktop_w, &desktop_h)) return;
        const LetterboxRect picture = letterbox_rect(desktop_w, desktop_h);
        const RenderSize largest = largest_render_size(picture.w, picture.h);
        w = largest.width;
        h = largest.height;
    }
    if (w > settings.width || h > settings.height) {
        settings.width = w;
        settings.height = h;
    }
}

// What --render native may draw at now: the largest size that fits the
// window's picture, no larger than the surface it is scaled into (more
// would be lost there) nor than what the machine sustains.
RenderSize native_limit(const Demo& demo, RenderSize sustained) {
    int32_t w = demo.settings.width, h = demo.settings.height;
    int32_t drawable_w = 0, drawable_h = 0;
    if (sdl_drawable_size(&drawable_w, &drawable_h)) {
        const LetterboxRect picture = letterbox_rect(drawable_w, drawable_h);
        if (picture.w < w) w = picture.w;
        if (picture.h < h) h = picture.h;
    }
    if (sustained.width < w) w = sustained.width;
    if (sustained.height < h) h = sustained.height;
    return largest_render_size(w, h);
}

// --render native follows the window: a drawable of another size may change
// the render size (which rebuilds the show at the time it stands at). With
// --stats a change is one line on stderr.
struct NativeWatch {
    RenderSize sustained;            // measured while loading
    int32_t drawable_w, drawable_h;  // the drawable last looked at
    bool report;
};

void follow_resizes(Demo& demo, NativeWatch& w) {
    int32_t dw = 0, dh = 0;
    if (!sdl_drawable_size(&dw, &dh) || (dw == w.drawable_w && dh == w.drawable_h)) return;
    w.drawable_w = dw;
    w.drawable_h = dh;
    const RenderSize size = native_limit(demo, w.sustained);
    if (size.width == demo.state.render_width) return;
    demo_set_render_size(demo, size.width, size.height);
    if (w.report)
        std::fprintf(stderr, "tessaryl: the window is %dx%d; drawn at %dx%d (native)\n", dw, dh,
                     demo.state.render_width, demo.state.render_height);
}

void report_display(const DemoSettings& settings, const DemoState& state) {
    const PresentInfo i = sdl_present_info();
    std::fprintf(stderr,
                 "tessaryl: renderer %s, vsync %s (renderer flag %s), refresh %d Hz, "
                 "pacing to %d Hz; drawn at %dx%d%s; %dx%d %s\n",
                 i.renderer, i.vsync_asked ? "asked" : "off", i.vsync_flag ? "set" : "not set",
                 i.refresh_hz, i.rate_hz, state.render_width, state.render_height,
                 settings.native ? " (native)" : "", settings.width, settings.height,
                 settings.windowed ? "in a window" : "full screen");
}

// Music that cannot play: the show goes on at once, silent, after one line
// (a message box would hold it until someone clicks).
void report_music_failure(const ModuleName* song, const char* reason) {
    const char* const GOES_ON = "the show goes on without music";
    if (!song) {
        const char* why = *sdl_sound_error() ? sdl_sound_error() : "SDL gives no reason";
        std::fprintf(stderr, "tessaryl: cannot open the sound device: %s; %s\n", why, GOES_ON);
        return;
    }
    if (!reason || !*reason) reason = "it does not load";
    if (song->path) std::fprintf(stderr, "tessaryl: cannot use song %s: %s; %s\n", song->path, reason, GOES_ON);
    else std::fprintf(stderr, "tessaryl: cannot use SONG %d: %s; %s\n", song->resource_id, reason, GOES_ON);
}

// What the lenient loader let through, one line each.
void report_load_notes(const Demo& demo) {
    if (!demo.music || !demo.music->load_notes) return;
    const std::string prefix =
        std::string("tessaryl: ") + (demo.song_path ? demo.song_path : "SONG 120") + ": ";
    print_load_notes(stderr, *demo.music, prefix.c_str());
}

// Start-up one loading step at a time: a signal ends it after the step it
// came in (false, everything released). The steps are short, so the show
// ends soon.
bool start_up(Demo& demo, int* code) {
    for (uint32_t step = 0; step < DEMO_STARTUP_STEPS; ++step) {
        if (!demo_startup_step(demo, step)) {
            *code = 1;
            return false;
        }
        if (sdl_stop_signal()) {
            demo_shutdown(demo);
            return false;
        }
    }
    return true;
}

}  // namespace

int play_paced(Demo& demo, const PlaybackOptions& options) {
    fit_window(demo.settings);
    fit_surface_to_render(demo.settings);
    demo.music_failure = report_music_failure;
    int code = 0;
    if (!start_up(demo, &code)) return code;
    NativeWatch native = {};
    native.report = options.stats;
    if (demo.settings.native) {
        // Up to what fits the window now; the window may grow later, so the
        // machine is measured up to the surface.
        const RenderSize surface = largest_render_size(demo.settings.width, demo.settings.height);
        native.sustained = measure_native_size(
            demo, surface,
            native_frame_budget_ns(sdl_present_info().rate_hz, std::getenv("TESSARYL_NATIVE_MS")),
            sdl_now_ns);
        sdl_drawable_size(&native.drawable_w, &native.drawable_h);
        const RenderSize fits = native_limit(demo, native.sustained);
        demo_set_render_size(demo, fits.width, fits.height);
    }
    if (options.stats) report_display(demo.settings, demo.state);
    report_load_notes(demo);

    PlaybackStats stats = {};
    StallWatch stalls = {};
    sdl_pacing_restart();
    stats.start_ns = sdl_now_ns();
    for (;;) {
        if (demo.presenter.quit_requested || sdl_stop_signal()) break;
        if (demo.settings.native) follow_resizes(demo, native);
        follow_stalls(demo, stalls);
        if (!pass_wanted(demo)) {
            sdl_wait_for_event(PAUSED_WAKE_MS);
            platform_surface_pump(to_presenter, &demo.presenter);
            continue;
        }
        if (sdl_window_hidden()) {
            // Out of sight: the clock runs on (held while paused), nothing is
            // computed until the end, where the driver ends the show or loops.
            if (!demo_paused(demo) && clock_elapsed(demo.state.clock_start) > DEMO_END_MS) {
                if (!demo_frame(demo)) break;
                continue;
            }
            sdl_wait_for_event(HIDDEN_WAKE_MS);
            platform_surface_pump(to_presenter, &demo.presenter);
            continue;
        }
        const int64_t begin = sdl_now_ns();
        const uint64_t presents = sdl_present_count();
        const bool more = demo_frame(demo);
        const bool presented = sdl_present_count() != presents;
        // Paused, the pass showed the held frame again: a present, no frame.
        if (demo_paused(demo)) stats.presented += presented ? 1 : 0;
        else stats_frame(stats, (presented ? sdl_last_show_ns() : sdl_now_ns()) - begin, presented);
        if (!more) break;
    }
    stats.end_ns = sdl_now_ns();
    if (options.stats) {
        const PresentInfo i = sdl_present_info();
        if (i.sleeping) std::fprintf(stderr, "tessaryl: vsync did not pace the presents; slept\n");
        char line[200];
        stats_line(stats, line, sizeof line);
        std::printf("%s\n", line);
        std::fflush(stdout);
    }
    demo_shutdown(demo);
    return 0;
}

int play_show_exit_code(int code) {
    const int signal = sdl_stop_signal();
    return code == 0 && signal ? 128 + signal : code;
}
