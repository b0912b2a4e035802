// Seeks: the show rebuilt at a time (see controls.h), and the segment starts
// the keys go to.
#include "common/types.h"
#include "driver/clock.h"
#include "driver/controls.h"
#include "driver/timeline.h"
#include "platform/platform.h"

namespace {

constexpr uint32_t REPLAY_FPS = 60;
constexpr uint32_t SECOND_MS = 1000;

uint32_t grid_time(uint32_t i) { return frame_time(i, REPLAY_FPS); }

// Whether the timeline draws into `work` at t, which carries it to the next
// frame.
bool draws_into_work(uint32_t t) {
    Segment k;
    return drawing_segment(t, &k) && draws_into_work(k);
}

// The last frame of a segment leaves the tracer's remembered occluder to the
// segments after it, which may never replace it (a scene without shadows).
bool ends_segment(uint32_t i) {
    Segment here, next;
    return drawing_segment(grid_time(i), &here) &&
           (!drawing_segment(grid_time(i + 1), &next) || next != here);
}

// Runs the grid frames before t: drawn for the last SEEK_REPLAY_FRAMES of them
// that draw into `work` and for the very last, posed for every other.
void replay_before(Demo& demo, uint32_t t) {
    DemoState& s = demo.state;
    if (t == 0) return;
    uint32_t last = 0;   // the last grid frame before t
    while (grid_time(last + 1) < t) ++last;
    uint32_t first_drawn = 0, counted = 0;
    for (uint32_t i = last + 1; i-- > 0 && counted < SEEK_REPLAY_FRAMES;)
        if (draws_into_work(grid_time(i))) {
            first_drawn = i;
            ++counted;
        }
    if (counted < SEEK_REPLAY_FRAMES) first_drawn = 0;
    // From the finale on, which draws no scene into `work`, the trails are
    // never shown again.
    if (t > opening_bound(Segment::FINALE)) first_drawn = last + 1;
    // A segment's last frame is drawn for the occluder alone, into scratch at
    // 320x240: drawn into `work` it would leave there trails that the frames
    // skipped after it would have worn away. Above 320x240 the tracer context
    // is not used (every tile starts a fresh one): those frames are posed.
    const bool occluder_matters = s.render_width == FRAME_WIDTH;
    DemoState aside = s;
    aside.screen = aside.work = demo.controls->scratch_frame;
    for (uint32_t i = 0; i <= last; ++i) {
        s.time_ms = aside.time_ms = grid_time(i);
        if (i == last || (i >= first_drawn && draws_into_work(s.time_ms)))
            run_timeline(s, *demo.tracer);
        else if (occluder_matters && ends_segment(i))
            run_timeline(aside, *demo.tracer);
        else
            pose_timeline(s);
    }
}

}  // namespace

uint32_t segment_start(uint32_t k) { return TIMELINE_BOUNDS[k < SEGMENT_COUNT ? k : SEGMENT_COUNT - 1] + 1; }

uint32_t segment_at(uint32_t ms) {
    uint32_t k = 0;
    while (k + 1 < SEGMENT_COUNT && segment_start(k + 1) <= ms) ++k;
    return k;
}

uint32_t next_segment_target(uint32_t ms) {
    for (uint32_t k = 0; k < SEGMENT_COUNT; ++k)
        if (segment_start(k) > ms) return segment_start(k);
    return DEMO_END_MS + 1;
}

uint32_t previous_segment_target(uint32_t ms) {
    const uint32_t k = segment_at(ms);
    if (ms < segment_start(k) + SECOND_MS && k > 0) return segment_start(k - 1);
    return segment_start(k);
}

void seek_demo(Demo& demo, uint32_t ms) {
    DemoControls& c = *demo.controls;
    DemoState& s = demo.state;
    restore_demo_start(demo, *c.start);
    replay_before(demo, ms);
    if (demo.audio && demo.music)
        audio_seek(*demo.audio, c.songs, first_block_at(ms, demo.audio->rate, demo.audio->block_frames));
    // As at the first start: the music has just started when the clock is taken.
    s.clock_start = clock_mark() - ms;
    s.time_ms = ms;
    if (c.paused) {
        // Held at ms: the frame of ms is the one to hold, and the clock goes on
        // from ms when the pause ends.
        c.pause_tick = platform_tick_count();
        run_timeline(s, *demo.tracer);
    }
}
