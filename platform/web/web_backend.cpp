// The web backend's table, its clock and its messages. Resources are the
// embedded table, as in the Linux build. There are no display modes and no
// setup dialog: the page's start gate takes the dialog's place.
#include <emscripten.h>

#include <cmath>

#include "platform/resource_table.h"
#include "platform/web/web_internal.h"
#include "platform/web/web_js.h"

namespace {

struct Clock {
    bool virtual_clock = false;
    uint32_t virtual_ms = 0;
    // The page's one pause has two reasons, each set and cleared by itself:
    // the page is hidden (web_set_paused) and the viewer paused the show (the
    // driver's pause reaches the backend as platform_sound_pause). Either
    // holds the clock and the sound device; only when neither stands do both
    // go on, so showing the page again cannot end the viewer's pause.
    bool hidden = false;
    bool held = false;
    bool paused = false;       // hidden || held
    double paused_at = 0;      // performance.now() when the pause began
    double paused_total = 0;   // milliseconds spent paused before
};
Clock clock_state;

uint32_t tick_count() {
    const Clock& c = clock_state;
    if (c.virtual_clock) return c.virtual_ms;
    const double now = c.paused ? c.paused_at : emscripten_get_now();
    // Whole milliseconds, wrapping at 2^32 like the system tick count.
    return uint32_t(uint64_t(std::floor(now - c.paused_total)));
}

void message_box(const char* text) { web_js_message(text); }

void apply_pause() {
    Clock& c = clock_state;
    const bool paused = c.hidden || c.held;
    if (paused == c.paused) return;
    const double now = emscripten_get_now();
    if (paused)
        c.paused_at = now;
    else
        c.paused_total += now - c.paused_at;
    c.paused = paused;
    web_js_audio_pause(paused ? 1 : 0);
}

// While held the show's clock stands still too, so the driver, which moves
// its clock on by the time a pause lasted, moves it by nothing: picture and
// music stand and go on together, hidden or not.
void sound_pause(bool paused) {
    clock_state.held = paused;
    apply_pause();
}

PlatformBackend make_table() {
    PlatformBackend b = {};
    b.name = "web";
    b.load_resource = embedded_resource;
    b.tick_count = tick_count;
    b.sleep = backend_no_sleep;   // the page never blocks
    b.message_box = message_box;
    b.display_device = backend_no_display_device;
    b.display_mode = backend_no_display_mode;
    b.surface_open = web_surface_open;
    b.surface_pump = web_surface_pump;
    b.surface_lock = web_surface_lock;
    b.surface_unlock = web_surface_unlock;
    b.surface_show = web_surface_show;
    b.surface_close = web_surface_close;
    b.sound_open = web_sound_open;
    b.sound_play_loop = web_sound_play_loop;
    b.sound_published = web_sound_published;
    b.sound_position = web_sound_position;
    b.sound_reset = web_sound_reset;
    b.sound_close = web_sound_close;
    b.raise_thread_priority = backend_no_raise_thread_priority;
    b.setup_dialog = backend_no_setup_dialog;   // the page's start gate takes its place
    b.sound_pause = sound_pause;
    return b;
}
const PlatformBackend backend_table = make_table();

}  // namespace

const PlatformBackend* web_backend() { return &backend_table; }

void web_use_virtual_clock(bool on) { clock_state.virtual_clock = on; }
void web_set_virtual_time(uint32_t ms) { clock_state.virtual_ms = ms; }

void web_set_paused(bool paused) {
    clock_state.hidden = paused;
    apply_pause();
}

bool web_paused() { return clock_state.hidden; }
