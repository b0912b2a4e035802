// The viewer's controls: pause, seeks, the loop and the time overlay, on top of
// the frame loop. Internal to the driver, and for tests. Main thread only.
//
// How a seek to show time T rebuilds the show (as `tessaryl --frame T --fps 60`
// leaves it, frame for frame at 0, 1000/60, 2000/60... ms up to T):
// - Everything is put back as at the show's first start: scene records,
//   objects, cameras, the tracer context and the particles as start-up left
//   them (kept then), the frames cleared as the frame loop finds them.
// - Exactly: the grid frames before T are posed again (pose_timeline): the
//   rotations, radius and camera values the timeline writes and the scenes'
//   tracks, so a track that has run out keeps the value of its last grid
//   frame; and the particles' moved points, which keep an earlier frame's
//   place when pulled past the centre.
// - Bounded: what the 2D buffers carry from frame to frame (the trails in
//   `work`) comes from drawing again the last SEEK_REPLAY_FRAMES grid frames
//   that draw into `work`, and the last grid frame before T (the screen of a
//   time between segments). Older trails are missing: tests/seek_test.cpp
//   holds what that leaves. From 124000 ms on no trail is shown again.
// - Exactly, the tracer's remembered occluder: it is what the last shadow ray
//   left, which may be many segments back (a scene without shadows keeps it),
//   so the last frame of every segment before T is drawn, aside.
// - Above 320x240 the trails are drawn at 320x240 for all but the last
//   SIZED_REPLAY_FRAMES of those frames and enlarged into `work`, where the
//   last ones are drawn at the render size: the older trails have been
//   blurred by then as much as any enlargement (and a frame at 1440x1080 costs
//   some thirty times one at 320x240). The tracer's occluder is not used
//   there (every tile traces with a fresh context), so the segments' last
//   frames are posed only.
// - The music: the first 884-frame block at or after T (music/audio_seek.h).
// The loop is a seek to 0. A pause holds the show clock and the sound device
// together and moves the clock on by the time held when it ends.
#pragma once

#include <cstdint>

#include "driver/demo.h"
#include "driver/timeline.h"
#include "music/audio_seek.h"
#include "video/overlay.h"

constexpr uint32_t SEEK_REPLAY_FRAMES = 60;   // one second at 60 frames per second
constexpr uint32_t SIZED_REPLAY_FRAMES = 12;  // of them, drawn at a render size above 320x240
constexpr uint32_t SEEK_JUMP_MS = 10000;      // Left and Right

struct DemoStart;

struct DemoControls {
    DemoStart* start;          // the show as at its first start
    uint32_t* scratch_frame;   // a frame the replay draws into and nobody shows
    uint32_t* trail_work;      // 320x240: the trails a replay above 320x240 draws small
    SizedLayer trail_layer;    // 320x240, for those frames
    SongSnapshots songs;       // empty when no music plays
    bool paused;
    bool over;                 // a start past the end: the show ends at the first pass
    uint32_t pause_tick;       // platform tick of the pause (or of a seek while paused)
    Overlay overlay;
    uint32_t fps_mark;         // tick where the frames counted since began
    uint32_t fps_frames;
    uint32_t fps;              // frames shown per second over the last full second
};

// Start-up, in this order, each doing nothing without a viewer option:
// before the music, the controls are obtained; between loading the song and
// playing it, the song is played once into scratch memory for its snapshots
// (about 0.15 s; before the device plays, so nothing has to be held); after
// the last start-up step, the show's start is kept, the overlay opened and
// the show seeked to viewer.start_ms.
void open_controls(Demo& demo);
void keep_song_snapshots(Demo& demo);
void start_controls(Demo& demo);
void release_controls(Demo& demo);
// The frame loop's pass with the controls: keys, then the frame (or, paused,
// the held frame again). False when the loop ends.
bool controlled_frame(Demo& demo);

// The show at T as described above; the clock then reads T. Paused, the show
// stays paused and holds the frame of T.
void seek_demo(Demo& demo, uint32_t ms);
void pause_demo(Demo& demo, bool paused);

// Segment k first draws at segment_start(k), the millisecond after its opening
// bound (k counts as Segment does, a k past the last is the last). The segment
// showing at t: the last one started at or before t (TITLE before the first).
uint32_t segment_start(uint32_t k);
uint32_t segment_at(uint32_t ms);
// Page Down: the next segment's start, or past the end (DEMO_END_MS + 1) from
// the last. Page Up: the current segment's start, or the previous one's within
// the first second of a segment.
uint32_t next_segment_target(uint32_t ms);
uint32_t previous_segment_target(uint32_t ms);

// The show's start, kept and put back (demo_start.cpp).
DemoStart* keep_demo_start(const Demo& demo);
void restore_demo_start(Demo& demo, const DemoStart& start);
void release_demo_start(DemoStart* start);
