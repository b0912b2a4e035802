// The frame loop with the viewer's controls: keys taken from the presenter
// after each present, pause, the loop and the time overlay.
#include <cstdio>

#include "driver/clock.h"
#include "common/memory.h"
#include "common/types.h"
#include "driver/controls.h"
#include "driver/steps.h"
#include "driver/timeline.h"
#include "platform/platform.h"
#include "video/overlay.h"

namespace {

// Paused, the held frame is shown again at about this pace.
constexpr uint32_t PAUSED_FRAME_MS = 10;
constexpr uint32_t FPS_PERIOD_MS = 1000;

bool any_option(const ViewerOptions& v) { return v.keys || v.loop || v.start_ms != 0; }

// "mm:ss.t  seg N  F fps  WxH" (the render size), and "paused" while paused.
// N counts segments from 1, as a viewer does.
void write_overlay_text(DemoControls& c, const DemoState& s) {
    const uint32_t tenths = s.time_ms / 100;
    std::snprintf(c.overlay.text, OVERLAY_TEXT, "%02u:%02u.%u  seg %u  %u fps  %dx%d%s",
                  tenths / 600, tenths / 10 % 60, tenths % 10, segment_at(s.time_ms) + 1, c.fps,
                  int(s.render_width), int(s.render_height), c.paused ? "  paused" : "");
}

void count_frame(DemoControls& c) {
    ++c.fps_frames;
    const uint32_t now = platform_tick_count();
    const uint32_t elapsed = now - c.fps_mark;
    if (elapsed < FPS_PERIOD_MS) return;
    c.fps = uint32_t(uint64_t(c.fps_frames) * 1000u / elapsed);
    c.fps_frames = 0;
    c.fps_mark = now;
}

// Past the end: the loop starts again, or the show ends (false).
bool seek_or_end(Demo& demo, uint32_t ms) {
    if (ms > DEMO_END_MS) {
        if (!demo.viewer.loop) return false;
        ms = 0;
    }
    seek_demo(demo, ms);
    return true;
}

// The keys pressed since the last pass, in order. Seek keys count from the
// target of the ones before them, and the show is rebuilt once, at the end.
bool take_keys(Demo& demo) {
    Presenter& p = demo.presenter;
    DemoControls& c = *demo.controls;
    const uint32_t count = p.key_count;
    p.key_count = 0;
    if (!demo.viewer.keys) return true;
    bool seek = false;
    uint64_t target = demo.state.time_ms;
    for (uint32_t i = 0; i < count; ++i) {
        switch (p.keys[i]) {
        case KEY_SPACE: pause_demo(demo, !c.paused); break;
        case KEY_TAB: c.overlay.visible = !c.overlay.visible; break;
        case KEY_LEFT: target = target > SEEK_JUMP_MS ? target - SEEK_JUMP_MS : 0; seek = true; break;
        case KEY_RIGHT: target += SEEK_JUMP_MS; seek = true; break;
        case KEY_PAGE_DOWN: target = next_segment_target(uint32_t(target)); seek = true; break;
        case KEY_PAGE_UP: target = previous_segment_target(uint32_t(target)); seek = true; break;
        case KEY_HOME: target = 0; seek = true; break;
        default: break;
        }
        // Past the end a loop starts again from 0, and the keys after count
        // from there, as they would one pass apart.
        if (target > DEMO_END_MS) target = demo.viewer.loop ? 0 : DEMO_END_MS + 1;
    }
    return !seek || seek_or_end(demo, uint32_t(target));
}

void present(Demo& demo) {
    DemoControls& c = *demo.controls;
    if (c.overlay.visible) write_overlay_text(c, demo.state);
    present_frame(demo);
}

}  // namespace

void open_controls(Demo& demo) {
    demo.controls = any_option(demo.viewer) ? alloc_array<DemoControls>(1) : nullptr;
}

void keep_song_snapshots(Demo& demo) {
    if (!demo.controls || !demo.music || !demo.audio) return;
    const AudioOutput& out = *demo.audio;
    build_song_snapshots(demo.controls->songs, *demo.music, out.rate, out.block_frames,
                         first_block_at(DEMO_END_MS, out.rate, out.block_frames));
}

void start_controls(Demo& demo) {
    DemoControls* c = demo.controls;
    if (!c) return;
    c->start = keep_demo_start(demo);
    c->scratch_frame = alloc_array<uint32_t>(FRAME_PIXELS);
    c->trail_work = alloc_array<uint32_t>(FRAME_PIXELS);
    sized_layer_open(c->trail_layer, FRAME_WIDTH, FRAME_HEIGHT, nullptr);
    overlay_open(c->overlay, demo.settings.width, demo.settings.height);
    demo.presenter.overlay = &c->overlay;
    c->fps_mark = platform_tick_count();
    // A start past the end without the loop: the first pass ends the show.
    if (demo.viewer.start_ms != 0) c->over = !seek_or_end(demo, demo.viewer.start_ms);
}

void release_controls(Demo& demo) {
    DemoControls* c = demo.controls;
    if (!c) return;
    demo.presenter.overlay = nullptr;
    overlay_close(c->overlay);
    if (c->songs.contexts) release_song_snapshots(c->songs);
    release_demo_start(c->start);
    release_array(c->scratch_frame, FRAME_PIXELS);
    release_array(c->trail_work, FRAME_PIXELS);
    sized_layer_close(c->trail_layer);
    release_array(c, 1);
    demo.controls = nullptr;
}

void pause_demo(Demo& demo, bool paused) {
    DemoControls& c = *demo.controls;
    if (paused == c.paused) return;
    const uint32_t now = platform_tick_count();
    platform_sound_pause(paused);
    if (paused) {
        c.pause_tick = now;
    } else {
        demo.state.clock_start += now - c.pause_tick;   // the clock goes on where it stood
        // The frames per second count the frames shown since the pause ended.
        c.fps_mark = now;
        c.fps_frames = 0;
    }
    c.paused = paused;
}

bool demo_paused(const Demo& demo) { return demo.controls && demo.controls->paused; }

bool controlled_frame(Demo& demo) {
    DemoState& s = demo.state;
    DemoControls& c = *demo.controls;
    if (c.over || !take_keys(demo)) return false;
    if (c.paused) {
        // The timeline does not run again for the held time: it would apply
        // the trails' filters once more.
        present(demo);
        platform_sleep(PAUSED_FRAME_MS);
        return true;
    }
    s.time_ms = clock_elapsed(s.clock_start);
    run_timeline(s, *demo.tracer);
    if (s.time_ms > DEMO_END_MS) return seek_or_end(demo, DEMO_END_MS + 1);
    count_frame(c);
    present(demo);
    return true;
}
