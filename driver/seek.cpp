// Seeks: the show rebuilt at a time (see controls.h), and the segment starts
// the keys go to.
#include "driver/clock.h"
#include "driver/controls.h"
#include "driver/steps.h"
#include "platform/platform.h"

namespace {

constexpr uint32_t REPLAY_FPS = 60;
constexpr uint32_t SECOND_MS = 1000;

uint32_t grid_time(uint32_t i) { return uint32_t(uint64_t(i) * SECOND_MS / REPLAY_FPS); }

// Whether the timeline draws at t: inside a segment's open interval.
bool draws_at(uint32_t t) {
    for (uint32_t k = 0; k < SEGMENT_COUNT; ++k)
        if (TIMELINE_BOUNDS[k] < t && t < TIMELINE_BOUNDS[k + 1]) return true;
    return false;
}

// Segments 1, 3 to 7 and 9 render into `work` and carry it to the next frame;
// 2, 8 and 10 redraw the screen alone.
bool draws_into_work(uint32_t t) {
    const uint32_t k = segment_at(t);
    return draws_at(t) && k != 1 && k != 7 && k != 9;
}

// The last frame of a segment leaves the tracer's remembered occluder to the
// segments after it, which may never replace it (a scene without shadows).
bool ends_segment(uint32_t i) {
    const uint32_t t = grid_time(i), next = grid_time(i + 1);
    return draws_at(t) && (!draws_at(next) || segment_at(next) != segment_at(t));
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
    // From the last segment on that draws into `work`, the trails are never shown.
    if (t > TIMELINE_BOUNDS[SEGMENT_COUNT - 1]) first_drawn = last + 1;
    // A segment's last frame is drawn for the occluder alone, into scratch:
    // drawn into `work` it would leave there trails that the frames skipped
    // after it would have worn away.
    DemoState aside = s;
    aside.screen = aside.work = demo.controls->scratch_frame;
    for (uint32_t i = 0; i <= last; ++i) {
        s.time_ms = aside.time_ms = grid_time(i);
        if (i == last || (i >= first_drawn && draws_into_work(s.time_ms)))
            run_timeline(s, s.final_picture, *demo.tracer);
        else if (ends_segment(i))
            run_timeline(aside, s.final_picture, *demo.tracer);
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

void seek_show(Demo& demo, uint32_t ms) {
    ShowControls& c = *demo.controls;
    DemoState& s = demo.state;
    restore_show_start(demo, *c.start);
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
        run_timeline(s, s.final_picture, *demo.tracer);
    }
}
