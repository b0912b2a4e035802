// The radial smear at k. radial_smear walks the frame in place, row after
// row, so that a pixel may read a source that the walk has already
// rewritten: below the centre every source row lies above its row, and the
// smear runs along chains of sources. Here a pixel is worked out by following
// its chain through a copy of the frame, so that any band of rows can be done
// by any worker in any order:
// - the rows whose source row is the row itself are walked first, each on
//   its own, exactly as the walk does them;
// - every other row follows its chain of rewritten source rows through the
//   copy until a source was not yet rewritten (it is read from the copy), or
//   is on one of those rows (read as just walked), or SIZED_SMEAR_DEPTH + 1
//   links were followed (read from the copy: what that leaves out weighs less
//   than 1/128 of the pixel).
// The fast form builds a row link by link, four pixels at a time along the
// runs over which a link's source columns are one translation; both forms
// give the same bytes.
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
// y - 1 row) are thus the exact smear's, scaled.
//
// At half-integer k, k times an odd displacement ends in a half pixel: it is
// rounded down on even and up on odd `position`s (the row of a column's
// source, the 320x240 row of a row's), so that it is exact on average.
// Rounding one way moved every source half a pixel the same way at every
// pass, and the title's trails drifted (bench_fx2d_look title at 1440x1080:
// worst 6.9/255 with floors, 6.3 rounding to even, 3.0 so).
int32_t scaled_shift(const SizedLayer& layer, int32_t shift, int32_t position) {
    const int32_t halves = layer.half_k * shift;
    const int32_t down = halves >= 0 ? halves / 2 : -((-halves + 1) / 2);   // floor
    return halves % 2 == 0 ? down : down + (position & 1);
}

// The 320x240 column or row that pixel v of the render size lies in.
int32_t exact_position(const SizedLayer& layer, int32_t v) { return 2 * v / layer.half_k; }

// The source column of column x on row `row`.
int32_t source_column(const SizedLayer& layer, int32_t x, int32_t row) {
    const int32_t column = exact_position(layer, x);
    return x - scaled_shift(layer, (column - FRAME_WIDTH / 2) >> SHIFT, row);
}

// The source row of written row y (y >= edge): radial_smear computes it from
// the row above, i = y - 1, as i - ((i - 120) >> 5).
int32_t source_row(const SizedLayer& layer, int32_t y) {
    const int32_t i = exact_position(layer, y) - 1;
    return y - scaled_shift(layer, 1 + ((i - FRAME_HEIGHT / 2) >> SHIFT), i + 1);
}

bool walked_alone(const SizedLayer& layer, int32_t y) {
    return y >= layer.edge && source_row(layer, y) == y;
}

// The chain of row y: its pixels p_0 = (x, y), p_1, ..., p_last are folded
// with the source of p_last, which lies on row `rows[last + 1]` and is read
// from the frame (a row walked alone) when `walked`, else from the copy.
struct RowChain {
    int32_t last;
    int32_t rows[LEVELS + 1];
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

// The runs of source columns of a row of parity p.
const SizedSmearRun* base_runs(const SizedLayer& layer, int32_t p) {
    return layer.smear_base_runs + size_t(p & 1) * layer.width;
}

void walk_row(const SizedLayer& layer, uint32_t* frame, int32_t y) {
    uint32_t* row = frame + size_t(y) * layer.width;
    const SizedSmearRun* runs = base_runs(layer, y);
    for (int32_t r = 0; r < layer.smear_base_counts[y & 1]; ++r)
        for (int32_t x = runs[r].first; x < runs[r].end; ++x)
            row[x] = half_average(row[x + runs[r].offset], row[x]);
}

// Two passes in bands on the pool: the rows walked alone (which read only
// themselves) and the rows above `edge` (never written) go from `old` to
// `out`, then the other rows are built into `out` from `old`. In place (`out`
// the frame, `old` the layer's scratch) the first pass makes the copy.
// `other_rows(worker, y, chain)` does a row that is not walked alone.
template <typename OtherRows>
void smear_passes(SizedLayer& layer, uint32_t* out, const uint32_t* old, bool in_place,
                  OtherRows other_rows) {
    const size_t w = size_t(layer.width);
    auto copy = [&](int, int32_t first, int32_t end) {
        if (in_place) {
            std::memcpy(layer.scratch + first * w, out + first * w,
                        (end - first) * w * sizeof(uint32_t));
        }
        for (int32_t y = first; y < end; ++y) {
            const bool alone = walked_alone(layer, y);
            if (!in_place && (alone || y < layer.edge))
                std::memcpy(out + y * w, old + y * w, w * sizeof(uint32_t));
            if (alone) walk_row(layer, out, y);
        }
    };
    run_sized_bands(layer, layer.height, copy);
    auto others = [&](int worker, int32_t first, int32_t end) {
        if (first < layer.edge) first = layer.edge;
        for (int32_t y = first; y < end; ++y)
            if (!walked_alone(layer, y)) other_rows(worker, y, row_chain(layer, y));
    };
    run_sized_bands(layer, layer.height, others);
}

}  // namespace

void prepare_smear_tables(SizedLayer& layer) {
    for (int32_t p = 0; p < 2; ++p) {
        SizedSmearRun* runs = layer.smear_base_runs + size_t(p) * layer.width;
        int32_t count = 0;
        for (int32_t x = 0; x < layer.width; ++x) {
            const int32_t offset = source_column(layer, x, p) - x;
            if (count > 0 && runs[count - 1].offset == offset)
                runs[count - 1].end = x + 1;
            else
                runs[count++] = SizedSmearRun{x, x + 1, offset};
            layer.smear_base_of[size_t(p) * layer.width + x] = count - 1;
        }
        layer.smear_base_counts[p] = count;
    }
}

void radial_smear_sized_walk(const SizedLayer& layer, uint32_t* frame) {
    const int32_t w = layer.width;
    for (int32_t y = layer.edge; y < layer.height; ++y) {
        const int32_t sr = source_row(layer, y);
        for (int32_t x = 0; x < w; ++x) {
            uint32_t& p = frame[size_t(y) * w + x];
            p = half_average(frame[size_t(sr) * w + source_column(layer, x, y)], p);
        }
    }
}

void radial_smear_sized_plain(SizedLayer& layer, uint32_t* frame) {
    if (sized_is_exact(layer)) return radial_smear(frame, 160, 120, SHIFT);
    const int32_t w = layer.width;
    const uint32_t* old = layer.scratch;
    smear_passes(layer, frame, old, true, [&](int, int32_t y, const RowChain& chain) {
        for (int32_t x = 0; x < w; ++x) {
            int32_t columns[LEVELS + 1];
            columns[0] = x;
            for (int32_t m = 0; m <= chain.last; ++m)
                columns[m + 1] = source_column(layer, columns[m], chain.rows[m]);
            const uint32_t* source = chain.walked ? frame : old;
            uint32_t value = source[size_t(chain.rows[chain.last + 1]) * w + columns[chain.last + 1]];
            for (int32_t m = chain.last; m >= 0; --m)
                value = half_average(value, old[size_t(chain.rows[m]) * w + columns[m]]);
            frame[size_t(y) * w + x] = value;
        }
    });
}

namespace {

// The runs of a chain's columns after one link more: `base` (the source
// columns of the link's row) after `in` (the columns after the links before).
// Both are translations over runs, so their composite is too, broken where
// either breaks. Returns the number of runs written to `out`.
int32_t compose_runs(const SizedSmearRun* in, int32_t in_count, const SizedSmearRun* base,
                     const int32_t* base_of, SizedSmearRun* out) {
    int32_t count = 0;
    for (int32_t r = 0; r < in_count; ++r) {
        // Columns [first, end) read the columns [first, end) + offset, which
        // lie on the base runs from the one holding first + offset on.
        int32_t x = in[r].first;
        const int32_t offset = in[r].offset;
        for (int32_t b = base_of[x + offset]; x < in[r].end; ++b) {
            const int32_t end = base[b].end - offset < in[r].end ? base[b].end - offset : in[r].end;
            const int32_t combined = offset + base[b].offset;
            if (count > 0 && out[count - 1].end == x && out[count - 1].offset == combined)
                out[count - 1].end = end;
            else
                out[count++] = SizedSmearRun{x, end, combined};
            x = end;
        }
    }
    return count;
}

struct LevelRuns {
    const SizedSmearRun* runs;
    int32_t count;
};

// The runs of every level of a row's chain (level 0: the row itself), in the
// worker's run buffers.
void chain_runs(const SizedLayer& layer, int worker, const RowChain& chain, LevelRuns* levels,
                SizedSmearRun& whole) {
    const size_t w = size_t(layer.width);
    SizedSmearRun* buffer = layer.smear_chain_runs + size_t(worker) * LEVELS * w;
    whole = SizedSmearRun{0, layer.width, 0};
    levels[0] = LevelRuns{&whole, 1};
    for (int32_t m = 0; m <= chain.last; ++m) {
        SizedSmearRun* out = buffer + size_t(m) * w;
        const int32_t p = chain.rows[m] & 1;
        levels[m + 1] = LevelRuns{out, compose_runs(levels[m].runs, levels[m].count,
                                                    base_runs(layer, p),
                                                    layer.smear_base_of + size_t(p) * w, out)};
    }
}

// out[x] = half_average(out[x], row[x + offset]) along the runs.
void fold_level(uint32_t* out, const uint32_t* row, const LevelRuns& level) {
    for (int32_t r = 0; r < level.count; ++r) {
        const SizedSmearRun run = level.runs[r];
        const uint32_t* from = row + run.offset;
        int32_t x = run.first;
#if defined(__SSE2__)
        for (; x + 4 <= run.end; x += 4)
            fx2d::store4(out + x, fx2d::half_average(fx2d::load4(out + x), fx2d::load4(from + x)));
#endif
        for (; x < run.end; ++x) out[x] = half_average(out[x], from[x]);
    }
}

// out[x] = row[x + offset] along the runs.
void copy_level(uint32_t* out, const uint32_t* row, const LevelRuns& level) {
    for (int32_t r = 0; r < level.count; ++r)
        std::memcpy(out + level.runs[r].first, row + level.runs[r].first + level.runs[r].offset,
                    size_t(level.runs[r].end - level.runs[r].first) * sizeof(uint32_t));
}

// The fast form, from `old` into `out`; in place (`out` the frame, `old` the
// layer's scratch, filled by the first pass) when `in_place`.
void smear_fast(SizedLayer& layer, uint32_t* out, const uint32_t* old, bool in_place) {
    const size_t w = size_t(layer.width);
    smear_passes(layer, out, old, in_place, [&](int worker, int32_t y, const RowChain& chain) {
        // The row is built in place from its chain's far end: the source of
        // the last link, then each link's pixels folded in.
        LevelRuns levels[LEVELS + 1];
        SizedSmearRun whole;
        chain_runs(layer, worker, chain, levels, whole);
        uint32_t* row = out + size_t(y) * w;
        const uint32_t* source = (chain.walked ? out : old) + chain.rows[chain.last + 1] * w;
        copy_level(row, source, levels[chain.last + 1]);
        for (int32_t m = chain.last; m >= 0; --m) fold_level(row, old + chain.rows[m] * w, levels[m]);
    });
}

}  // namespace

void radial_smear_sized(SizedLayer& layer, uint32_t* frame) {
    if (sized_is_exact(layer)) return radial_smear(frame, 160, 120, SHIFT);
    smear_fast(layer, frame, layer.scratch, true);
}

void radial_smear_sized_into(SizedLayer& layer, uint32_t* out, const uint32_t* frame) {
    smear_fast(layer, out, frame, false);
}
