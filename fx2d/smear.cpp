// The radial smear: every pixel is averaged with one a fraction of the way
// towards a centre, in place, so streaks grow outwards over the frames.
#include <cassert>

#include "common/types.h"
#include "fx2d/channels.h"
#include "fx2d/fx2d.h"

using fx2d::half_average;

void radial_smear(uint32_t* frame, int32_t centre_x, int32_t centre_y, int32_t shift) {
    // In place: a source pixel already rewritten in this pass is read with its
    // new value. The source column of every x is the same on every row.
    int32_t source_x[FRAME_WIDTH];
    for (int32_t x = 0; x < FRAME_WIDTH; ++x) {
        source_x[x] = x - ((x - centre_x) >> shift);
        assert(source_x[x] >= 0 && source_x[x] < FRAME_WIDTH);
    }
    // The source row is computed from y - 1 rather than y; the show's look
    // depends on it. Arithmetic shifts round towards minus infinity.
    for (int32_t i = 0; i < FRAME_HEIGHT - 1; ++i) {
        const int32_t y = i + 1;
        const int32_t source_row = i - ((i - centre_y) >> shift);
        assert(source_row >= 0 && source_row < FRAME_HEIGHT);
        uint32_t* row = frame + y * FRAME_WIDTH;
        const uint32_t* source = frame + source_row * FRAME_WIDTH;
        for (int32_t x = 0; x < FRAME_WIDTH; ++x)
            row[x] = half_average(source[source_x[x]], row[x]);
    }
}
