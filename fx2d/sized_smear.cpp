// The radial smear at k. radial_smear walks the frame in place, row after
// row, so that a pixel may read a source that the walk has already
// rewritten: below the centre every source row lies above its row, and the
// smear runs along chains of sources. Here a pixel is worked out by following
// its chain through a copy of the frame, so that any band of rows can be done
// by any worker in any order:
// - the rows whose source row is the row itself (32 rows of the render size,
//   about 31 k above the centre) are walked first, each on its own, exactly
//   as the walk does them;
// - every other row follows its chain of rewritten source rows through the
//   copy until a source was not yet rewritten (it is read from the copy), or
//   is on one of those rows (read as just walked), or SIZED_SMEAR_DEPTH + 1
//   links were followed (read from the copy: what that leaves out weighs less
//   than 1/128 of the pixel).
// The fast form steps four pixels at a time through tables of the chains'
// columns; both forms give the same bytes.
#include <cstring>

#include "common/types.h"
#include "fx2d/channels.h"
#include "fx2d/channels_sse2.h"
#include "fx2d/sized_bands.h"

using fx2d::half_average;

namespace {

constexpr int32_t SHIFT = 5;   // the source is 1/32 of the way to the centre
constexpr int32_t LEVELS = SIZED_SMEAR_DEPTH + 1;

// The smear at k moves every pixel by k times what radial_smear moves the
// 320x240 pixel it lies in: radial_smear's displacements are whole pixels,
// constant over runs of 32 columns (and rows), so the source of a pixel at k
// is the same translation, k times as far, of its run of 32 k. The smear's
// rounding, the rows whose source row is the row itself (rows 89 to 120 at
// 320x240) and the point it holds still (about (176, 105): its floors and the
// y - 1 row) are thus the exact smear's, scaled. k times a displacement is
// taken in half pixels and floored at half-integer k.
int32_t scaled_shift(const SizedLayer& layer, int32_t shift) {
    const int32_t halves = layer.half_k * shift;
    return halves >= 0 ? halves / 2 : -((-halves + 1) / 2);
}

// The 320x240 column or row that pixel v of the render size lies in.
int32_t exact_position(const SizedLayer& layer, int32_t v) { return 2 * v / layer.half_k; }

int32_t source_column(const SizedLayer& layer, int32_t x) {
    const int32_t column = exact_position(layer, x);
    return x - scaled_shift(layer, (column - FRAME_WIDTH / 2) >> SHIFT);
}

// The source row of written row y (y >= edge): radial_smear computes it from
// the row above, i = y - 1, as i - ((i - 120) >> 5).
int32_t source_row(const SizedLayer& layer, int32_t y) {
    const int32_t i = exact_position(layer, y) - 1;
    return y - scaled_shift(layer, 1 + ((i - FRAME_HEIGHT / 2) >> SHIFT));
}

bool walked_alone(const SizedLayer& layer, int32_t y) {
    return y >= layer.edge && source_row(layer, y) == y;
}

// The chain of row y: its pixels p_0 = (x, y), p_1, ..., p_last are folded
// with the source of p_last, which lies on row `source` and is read from the
// frame (a row walked alone) when `walked`, else from the copy.
struct RowChain {
    int32_t last;
    int32_t rows[LEVELS + 1];   // rows of p_0 .. p_last and of the source
    bool walked;
};

RowChain row_chain(const SizedLayer& layer, int32_t y) {
    RowChain chain = {};
    chain.rows[0] = y;
    for (int32_t m = 0;; ++m) {
        const int32_t next = source_row(layer, chain.rows[m]);
        chain.rows[m + 1] = next;
        chain.last = m;
        if (next < layer.edge || next >= chain.rows[m]) return chain;   // not yet rewritten
        if (walked_alone(layer, next)) {
            chain.walked = true;
            return chain;
        }
        if (m == SIZED_SMEAR_DEPTH) return chain;
    }
}

void walk_row(const SizedLayer& layer, uint32_t* frame, int32_t y) {
    uint32_t* row = frame + size_t(y) * layer.width;
    for (int32_t x = 0; x < layer.width; ++x)
        row[x] = half_average(row[source_column(layer, x)], row[x]);
}

// Two passes in bands on the pool: the copy, with the rows walked alone
// (which read only themselves), then the other rows. `other_rows(first,
// end)` does the rows of a band that are not walked alone.
template <typename OtherRows>
void smear_passes(SizedLayer& layer, uint32_t* frame, OtherRows other_rows) {
    const size_t w = size_t(layer.width);
    auto copy = [&](int, int32_t first, int32_t end) {
        std::memcpy(layer.scratch + first * w, frame + first * w, (end - first) * w * sizeof(uint32_t));
        for (int32_t y = first; y < end; ++y)
            if (walked_alone(layer, y)) walk_row(layer, frame, y);
    };
    run_sized_bands(layer, layer.height, copy);
    auto others = [&](int, int32_t first, int32_t end) {
        if (first < layer.edge) first = layer.edge;
        other_rows(first, end);
    };
    run_sized_bands(layer, layer.height, others);
}

}  // namespace

void prepare_smear_tables(SizedLayer& layer) {
    const int32_t w = layer.width;
    for (int32_t x = 0; x < w; ++x) {
        int32_t c = x;
        for (int32_t m = 0; m < LEVELS; ++m)
            layer.smear_columns[size_t(m) * w + x] = c = source_column(layer, c);
    }
    for (int32_t m = 0; m < LEVELS; ++m)
        for (int32_t g = 0; g < w / 4; ++g) {
            const int32_t* c = layer.smear_columns + size_t(m) * w + 4 * g;
            layer.smear_runs[size_t(m) * (w / 4) + g] =
                c[1] == c[0] + 1 && c[2] == c[0] + 2 && c[3] == c[0] + 3;
        }
}

void radial_smear_sized_walk(const SizedLayer& layer, uint32_t* frame) {
    const int32_t w = layer.width;
    for (int32_t y = layer.edge; y < layer.height; ++y) {
        const int32_t sr = source_row(layer, y);
        for (int32_t x = 0; x < w; ++x) {
            uint32_t& p = frame[size_t(y) * w + x];
            p = half_average(frame[size_t(sr) * w + source_column(layer, x)], p);
        }
    }
}

void radial_smear_sized_plain(SizedLayer& layer, uint32_t* frame) {
    if (sized_is_exact(layer)) return radial_smear(frame, 160, 120, SHIFT);
    const int32_t w = layer.width;
    const uint32_t* old = layer.scratch;
    smear_passes(layer, frame, [&](int32_t first, int32_t end) {
        for (int32_t y = first; y < end; ++y) {
            if (walked_alone(layer, y)) continue;
            const RowChain chain = row_chain(layer, y);
            for (int32_t x = 0; x < w; ++x) {
                int32_t columns[LEVELS + 1];
                columns[0] = x;
                for (int32_t m = 0; m <= chain.last; ++m)
                    columns[m + 1] = source_column(layer, columns[m]);
                const uint32_t* source = chain.walked ? frame : old;
                uint32_t value = source[size_t(chain.rows[chain.last + 1]) * w + columns[chain.last + 1]];
                for (int32_t m = chain.last; m >= 0; --m)
                    value = half_average(value, old[size_t(chain.rows[m]) * w + columns[m]]);
                frame[size_t(y) * w + x] = value;
            }
        }
    });
}

#if defined(__SSE2__)

namespace {

// Pixels 4g .. 4g + 3 of `row` at the columns of chain level m (level 0: the
// pixels themselves).
inline __m128i chain_pixels(const SizedLayer& layer, const uint32_t* row, int32_t m, int32_t g) {
    if (m == 0) return fx2d::load4(row + 4 * g);
    const size_t w = size_t(layer.width);
    const int32_t* c = layer.smear_columns + size_t(m - 1) * w + 4 * g;
    if (layer.smear_runs[size_t(m - 1) * (w / 4) + g]) return fx2d::load4(row + c[0]);
    return _mm_set_epi32(int32_t(row[c[3]]), int32_t(row[c[2]]), int32_t(row[c[1]]),
                         int32_t(row[c[0]]));
}

}  // namespace

void radial_smear_sized(SizedLayer& layer, uint32_t* frame) {
    if (sized_is_exact(layer)) return radial_smear(frame, 160, 120, SHIFT);
    const size_t w = size_t(layer.width);
    const uint32_t* old = layer.scratch;
    smear_passes(layer, frame, [&](int32_t first, int32_t end) {
        for (int32_t y = first; y < end; ++y) {
            if (walked_alone(layer, y)) continue;
            const RowChain chain = row_chain(layer, y);
            const uint32_t* rows[LEVELS + 1];
            for (int32_t m = 0; m <= chain.last; ++m) rows[m] = old + chain.rows[m] * w;
            const uint32_t* source = (chain.walked ? frame : old) + chain.rows[chain.last + 1] * w;
            uint32_t* out = frame + size_t(y) * w;
            for (int32_t g = 0; g < int32_t(w / 4); ++g) {
                __m128i value = chain_pixels(layer, source, chain.last + 1, g);
                for (int32_t m = chain.last; m >= 0; --m)
                    value = fx2d::half_average(value, chain_pixels(layer, rows[m], m, g));
                fx2d::store4(out + 4 * g, value);
            }
        }
    });
}

#else

void radial_smear_sized(SizedLayer& layer, uint32_t* frame) { radial_smear_sized_plain(layer, frame); }

#endif
