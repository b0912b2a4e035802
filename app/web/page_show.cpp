// The show on the page, started from the gate: for "native" first the choice
// of the render size (page_native.h), then start-up one piece per animation
// frame while a piece shows a new loading bar, then the frame loop from
// requestAnimationFrame. Without threads the mixing step runs here: in
// every frame and after every pull of the audio callback, so the ring is
// refilled even while frames are slow.
#include <emscripten.h>
#include <emscripten/html5.h>

#include "app/web/page.h"
#include "app/web/page_native.h"
#include "driver/demo.h"
#include "music/audio_output.h"
#include "platform/platform.h"
#include "platform/web/web.h"
#include "platform/web/web_js.h"

namespace {

struct PageShow {
    Demo demo;
    ViewerOptions viewer = {};   // the query's, with the keys
    bool running = false;      // from web_play to the end of shut-down
    bool choosing = false;     // native: timing frames before start-up
    bool loading = false;
    uint32_t next_step = 0;
    NativeChoice native = {};
};
PageShow show;

// No pause of either kind: the page's and the viewer's.
void release_pauses() {
    web_set_paused(false);
    platform_sound_pause(false);
}

void end_show() {
    demo_shutdown(show.demo);
    show.running = false;
    release_pauses();
    web_js_show_ended();
}

// Runs start-up pieces until one has shown a frame, so that every bar is on
// screen for at least one animation frame. False when the canvas could not
// be opened.
bool load_some() {
    const uint32_t shown = web_frames_shown();
    while (show.next_step < DEMO_STARTUP_STEPS) {
        if (!demo_startup_step(show.demo, show.next_step++)) return false;
        if (web_frames_shown() != shown) return true;
    }
    show.loading = false;
    return true;
}

// The show at `width` x `height`: the canvas takes the frame at that size
// (the page scales it), so the display is the render size.
void set_render_size(int32_t width, int32_t height) {
    DemoSettings& d = show.demo.settings;
    d.render_width = d.width = width;
    d.render_height = d.height = height;
}

EM_BOOL animation_frame(double, void*) {
    if (show.choosing) {
        if (native_choice_step(show.native)) return EM_TRUE;
        show.choosing = false;
        const int32_t w = show.native.search.sustained;
        set_render_size(w, w / 4 * 3);
        show.demo.settings.native = true;
        return EM_TRUE;
    }
    if (show.loading) {
        if (load_some()) return EM_TRUE;
        show.running = false;
        web_js_message("The picture could not be opened.");
        return EM_FALSE;
    }
    if (web_paused()) return EM_TRUE;
    if (show.demo.audio) mix_due_blocks(*show.demo.audio);
    if (demo_frame(show.demo)) return EM_TRUE;
    end_show();
    return EM_FALSE;
}

}  // namespace

void page_show_options(uint32_t start_ms, bool loop, PageRender render) {
    show.viewer.keys = true;   // the page has the viewer's keys
    show.viewer.start_ms = start_ms;
    show.viewer.loop = loop;
    web_js_render_choice(render.width, render.height);
}

extern "C" {

// The start gate was passed (a click or a key): the show starts, or starts
// again after it ended, at the gate's choice of the picture: `width` x
// `height`, or native (0 x 0), chosen for the picture's rectangle as the page
// lays it out now (in full screen once the screen is taken).
EMSCRIPTEN_KEEPALIVE void web_play(int32_t width, int32_t height) {
    if (show.running) return;
    web_use_virtual_clock(false);
    release_pauses();
    show.demo = Demo{};
    show.demo.viewer = show.viewer;
    show.demo.settings.windowed = true;
    show.demo.mix_without_thread = true;
    show.running = show.loading = true;
    show.next_step = 0;
    show.choosing = width == 0;
    if (show.choosing) {
        int32_t rect[2];
        web_js_picture_rect(rect);
        native_choice_begin(show.native, rect[0], rect[1]);
    } else {
        set_render_size(width, height);
    }
    emscripten_request_animation_frame_loop(animation_frame, nullptr);
}

// A key pressed on the page, as the browser's key code; 1 when the show took
// it, so that the browser does not act on it too.
// While native is being chosen there is no show to take a key yet (the
// surface open then is the timed show's, whose frames a key must not end).
EMSCRIPTEN_KEEPALIVE int web_key(uint32_t dom_key_code) {
    if (show.choosing) return 0;
    return web_queue_key(dom_key_code) ? 1 : 0;
}

// The page is hidden or shown again: the page's reason of its one pause (the
// viewer's Space is the other, through the driver).
EMSCRIPTEN_KEEPALIVE void web_pause(int paused) { web_set_paused(paused != 0); }

// Whether the viewer paused the show (Space), for the page's tests.
EMSCRIPTEN_KEEPALIVE int web_show_paused() { return demo_paused(show.demo) ? 1 : 0; }

// The audio callback: `frames` frames of 16-bit stereo for Web Audio (null
// while nothing plays). The blocks the pull has freed are refilled at once.
EMSCRIPTEN_KEEPALIVE const int16_t* web_audio_process(uint32_t frames) {
    if (!web_sound_playing()) return nullptr;
    const int16_t* samples = web_sound_pull(frames);
    if (show.running && show.demo.audio) mix_due_blocks(*show.demo.audio);
    return samples;
}

// What the page's status and its tests read: the show time of the last
// frame, the sound device's position in bytes, the frames shown.
EMSCRIPTEN_KEEPALIVE uint32_t web_show_time() { return show.demo.state.time_ms; }
EMSCRIPTEN_KEEPALIVE uint32_t web_sound_bytes() { return platform_sound_position(); }
EMSCRIPTEN_KEEPALIVE uint32_t web_frame_count() { return web_frames_shown(); }
EMSCRIPTEN_KEEPALIVE int web_running() { return show.running ? 1 : 0; }
// The size the show draws at (native: once chosen).
EMSCRIPTEN_KEEPALIVE int32_t web_render_width() { return show.demo.state.render_width; }
EMSCRIPTEN_KEEPALIVE int32_t web_render_height() { return show.demo.state.render_height; }
}
