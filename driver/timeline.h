// The show's timeline: ten segments of open intervals in milliseconds, in the
// order they run. Segments are counted from 0, in code and in comments, by
// their Segment value; only the viewer's time overlay shows them from 1.
// Internal to the driver, and for tests.
#pragma once

#include <cstdint>

struct DemoState;
struct TracerContext;

enum class Segment : uint32_t {
    TITLE,       // the title sphere, smeared and blurred in `work`
    FLOOR,       // the boxes on the floor, straight into `screen`
    CREDIT_0,    // CREDIT_0 .. CREDIT_4: a credit picture over its blurred scene
    CREDIT_1,
    CREDIT_2,
    CREDIT_3,
    CREDIT_4,
    SLAB,        // the boxes on the slab, straight into `screen`
    GREETINGS,   // the camera flight with the greeting pages
    FINALE,      // the intro text as particles, then the closing picture
};
constexpr uint32_t SEGMENT_COUNT = uint32_t(Segment::FINALE) + 1;
constexpr uint32_t CREDIT_COUNT = uint32_t(Segment::CREDIT_4) - uint32_t(Segment::CREDIT_0) + 1;

// Segment k draws at the times strictly between TIMELINE_BOUNDS[k] and
// TIMELINE_BOUNDS[k + 1]; the bounds themselves, and times past the last,
// touch nothing.
constexpr uint32_t TIMELINE_BOUNDS[SEGMENT_COUNT + 1] = {0,     8000,  29000, 34000,  39000, 44000,
                                                         49000, 54000, 79000, 124000, 180000};

constexpr uint32_t opening_bound(Segment k) { return TIMELINE_BOUNDS[uint32_t(k)]; }

// The segment that draws at t: true with *segment set when t lies inside one
// segment's open interval, false at a bound and from the last bound on.
bool drawing_segment(uint32_t t, Segment* segment);

// Whether the segment renders into `work`, which then carries trails to the
// next frame; the others redraw `screen` alone.
constexpr bool draws_into_work(Segment k) {
    return k != Segment::FLOOR && k != Segment::SLAB && k != Segment::FINALE;
}

// Renders the frame for state.time_ms into screen, at the state's render size
// (state.layer: the 2D layer and the pool that traces above 320x240); the
// tracer context is the show's, which renders at 320x240.
void run_timeline(DemoState& state, TracerContext& tracer);
// What run_timeline sets for state.time_ms without drawing: the rotations, the
// radius and the camera values it writes, the scene's tracks at the render
// time and the particles' moved points. Touches no frame and no tracer.
void pose_timeline(DemoState& state);
