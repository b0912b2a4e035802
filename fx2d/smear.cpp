// The radial smear: every pixel is averaged with one a fraction of the way
// towards a centre, in place, so streaks grow outwards over the frames.
#include <cassert>

#include "common/types.h"
#include "fx2d/channels.h"
#include "fx2d/channels_sse2.h"
#include "fx2d/fx2d.h"
#include "fx2d/portable.h"

namespace {

// The source column of every x; the same on every row.
void source_columns(int32_t* source_x, int32_t centre_x, int32_t shift) {
    for (int32_t x = 0; x < FRAME_WIDTH; ++x) {
        source_x[x] = x - ((x - centre_x) >> shift);
        assert(source_x[x] >= 0 && source_x[x] < FRAME_WIDTH);
    }
}

// The source row is computed from y - 1 rather than y; the show's look
// depends on it. Arithmetic shifts round towards minus infinity.
int32_t source_row(int32_t i, int32_t centre_y, int32_t shift) {
    const int32_t row = i - ((i - centre_y) >> shift);
    assert(row >= 0 && row < FRAME_HEIGHT);
    return row;
}

void smear_pixels(uint32_t* row, const uint32_t* source, const int32_t* source_x, int32_t from,
                  int32_t to) {
    for (int32_t x = from; x < to; ++x) row[x] = fx2d::half_average(source[source_x[x]], row[x]);
}

}  // namespace

void radial_smear_portable(uint32_t* frame, int32_t centre_x, int32_t centre_y, int32_t shift) {
    // In place: a source pixel already rewritten in this pass is read with its
    // new value.
    int32_t source_x[FRAME_WIDTH];
    source_columns(source_x, centre_x, shift);
    for (int32_t i = 0; i < FRAME_HEIGHT - 1; ++i) {
        const int32_t y = i + 1;
        smear_pixels(frame + y * FRAME_WIDTH, frame + source_row(i, centre_y, shift) * FRAME_WIDTH,
                     source_x, 0, FRAME_WIDTH);
    }
}

#if defined(__SSE2__)

namespace {

constexpr int32_t GROUPS = FRAME_WIDTH / 4;
static_assert(FRAME_WIDTH % 16 == 0, "rows of whole four-pixel groups, four at a time");

// Four pixels at a time, all read before any is written. That is the pixel
// walk whenever the source row is another row: it was either rewritten
// completely before this one or not at all. Where the source row is the row
// itself, a group may be done at once only if none of its pixels reads a
// column that the group writes before it; the others go pixel by pixel.
struct SmearColumns {
    int32_t source_x[FRAME_WIDTH];
    bool consecutive[GROUPS];     // the group's source columns are four in a row
    bool in_place_safe[GROUPS];   // no pixel reads a column the group wrote before it
    bool all_consecutive = true;

    SmearColumns(int32_t centre_x, int32_t shift) {
        source_columns(source_x, centre_x, shift);
        for (int32_t g = 0; g < GROUPS; ++g) {
            const int32_t x = 4 * g;
            consecutive[g] = source_x[x + 3] == source_x[x] + 3 &&
                             source_x[x + 1] == source_x[x] + 1 &&
                             source_x[x + 2] == source_x[x] + 2;
            all_consecutive = all_consecutive && consecutive[g];
            in_place_safe[g] = true;
            for (int32_t j = 1; j < 4; ++j)
                if (source_x[x + j] >= x && source_x[x + j] < x + j) in_place_safe[g] = false;
        }
    }

    __m128i sources(const uint32_t* source, int32_t g) const {
        const int32_t* sx = source_x + 4 * g;
        if (consecutive[g]) return fx2d::load4(source + sx[0]);
        return _mm_set_epi32(int32_t(source[sx[3]]), int32_t(source[sx[2]]),
                             int32_t(source[sx[1]]), int32_t(source[sx[0]]));
    }
};

}  // namespace

void radial_smear(uint32_t* frame, int32_t centre_x, int32_t centre_y, int32_t shift) {
    const SmearColumns columns(centre_x, shift);
    for (int32_t i = 0; i < FRAME_HEIGHT - 1; ++i) {
        const int32_t y = i + 1;
        const int32_t sr = source_row(i, centre_y, shift);
        uint32_t* row = frame + y * FRAME_WIDTH;
        const uint32_t* source = frame + sr * FRAME_WIDTH;
        if (sr != y && columns.all_consecutive) {
            // The common case: four source columns in a row for every group.
            // Sixteen pixels a step, all loads before the stores (which ran
            // faster than a store after every load).
            for (int32_t x = 0; x < FRAME_WIDTH; x += 16) {
                const int32_t* sx = columns.source_x + x;
                const __m128i a = fx2d::half_average(fx2d::load4(source + sx[0]),
                                                     fx2d::load4(row + x));
                const __m128i b = fx2d::half_average(fx2d::load4(source + sx[4]),
                                                     fx2d::load4(row + x + 4));
                const __m128i c = fx2d::half_average(fx2d::load4(source + sx[8]),
                                                     fx2d::load4(row + x + 8));
                const __m128i d = fx2d::half_average(fx2d::load4(source + sx[12]),
                                                     fx2d::load4(row + x + 12));
                fx2d::store4(row + x, a);
                fx2d::store4(row + x + 4, b);
                fx2d::store4(row + x + 8, c);
                fx2d::store4(row + x + 12, d);
            }
            continue;
        }
        for (int32_t g = 0; g < GROUPS; ++g) {
            if (sr == y && !columns.in_place_safe[g]) {
                smear_pixels(row, source, columns.source_x, 4 * g, 4 * g + 4);
                continue;
            }
            const __m128i pixels = fx2d::load4(row + 4 * g);
            fx2d::store4(row + 4 * g, fx2d::half_average(columns.sources(source, g), pixels));
        }
    }
}

#else

void radial_smear(uint32_t* frame, int32_t centre_x, int32_t centre_y, int32_t shift) {
    radial_smear_portable(frame, centre_x, centre_y, shift);
}

#endif
