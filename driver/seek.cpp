// Seeks: the show rebuilt at a time (see controls.h), and the segment starts
// the keys go to.
#include <cstring>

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

// The 320x240 trails a replay above 320x240 drew, enlarged into `work` by
// nearest neighbour (the presenter's mapping).
void enlarge_trails(DemoState& s, const uint32_t* trails) {
    const size_t w = size_t(s.render_width), h = size_t(s.render_height);
    for (size_t y = 0; y < h; ++y) {
        const uint32_t* row = trails + y * FRAME_HEIGHT / h * FRAME_WIDTH;
        uint32_t* out = s.work + y * w;
        for (size_t x = 0; x < w; ++x) out[x] = row[x * FRAME_WIDTH / w];
    }
}

// The show at 320x240 drawing into `trails` and nobody's screen, for the
// older replayed frames above 320x240: only its `work` is kept. The pictures
// it adds to its screen are the scratch frame itself (whatever it holds).
DemoState small_state(const DemoState& s, DemoControls& c) {
    DemoState small = s;
    small.render_width = FRAME_WIDTH;
    small.render_height = FRAME_HEIGHT;
    small.layer = &c.trail_layer;
    small.screen = c.scratch_frame;
    small.work = c.trail_work;
    for (int k = 0; k < PICTURE_COUNT; ++k) small.pictures[k] = c.scratch_frame;
    small.final_picture = c.scratch_frame;
    small.greeting_window = nullptr;
    small.outlines = nullptr;   // the greetings as at 320x240: turned pages
    return small;
}

// Runs the grid frames before t: drawn for the last SEEK_REPLAY_FRAMES of them
// that draw into `work` and for the very last, posed for every other. Above
// 320x240 all but the last SIZED_REPLAY_FRAMES of those are drawn at 320x240.
void replay_before(Demo& demo, uint32_t t) {
    DemoState& s = demo.state;
    DemoControls& c = *demo.controls;
    if (t == 0) return;
    uint32_t last = 0;   // the last grid frame before t
    while (grid_time(last + 1) < t) ++last;
    uint32_t first_drawn = 0, first_sized = 0, counted = 0;
    for (uint32_t i = last + 1; i-- > 0 && counted < SEEK_REPLAY_FRAMES;)
        if (draws_into_work(grid_time(i))) {
            first_drawn = i;
            if (++counted == SIZED_REPLAY_FRAMES) first_sized = i;
        }
    if (counted < SEEK_REPLAY_FRAMES) first_drawn = 0;
    // From the finale on, which draws no scene into `work`, the trails are
    // never shown again.
    if (t > opening_bound(Segment::FINALE)) first_drawn = last + 1;
    const bool exact = exact_size(s);
    if (exact) first_sized = first_drawn;
    // A segment's last frame is drawn for the occluder alone, into scratch at
    // 320x240: drawn into `work` it would leave there trails that the frames
    // skipped after it would have worn away. Above 320x240 the tracer context
    // is not used (every tile starts a fresh one): those frames are posed.
    DemoState aside = s;
    aside.screen = aside.work = c.scratch_frame;
    DemoState small = small_state(s, c);
    if (!exact) std::memset(c.trail_work, 0, FRAME_PIXELS * sizeof(uint32_t));
    bool small_drawn = false;
    for (uint32_t i = 0; i <= last; ++i) {
        s.time_ms = aside.time_ms = small.time_ms = grid_time(i);
        const bool trail = i >= first_drawn && draws_into_work(s.time_ms);
        if (i == last || (trail && i >= first_sized)) {
            if (small_drawn) enlarge_trails(s, c.trail_work);
            small_drawn = false;
            run_timeline(s, *demo.tracer);
        } else if (trail) {
            run_timeline(small, *demo.tracer);
            small_drawn = true;
        } else if (exact && ends_segment(i)) {
            run_timeline(aside, *demo.tracer);
        } else {
            pose_timeline(s);
        }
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
