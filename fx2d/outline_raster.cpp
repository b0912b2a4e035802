// Paths to lines in doubles, lines to coverage in integers; see
// fx2d/outline_raster.h for the design and why it is ours.
#include "fx2d/outline_raster.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "common/memory.h"
#include "common/worker_pool.h"

namespace {

// A curve is taken as a line once it strays at most 1/32 pixel from its chord
// (the greatest distance of a quadratic from its chord is a quarter of
// |p0 - 2 p1 + p2|); each halving quarters that. 24 halvings are enough for
// any curve of the show at any zoom it is drawn at.
constexpr double FLAT_SQUARED = (4.0 / 32.0) * (4.0 / 32.0);
constexpr int MAX_HALVINGS = 24;

// Twice the area of a whole cell in 24.8 units is 1 << FULL_AREA_SHIFT: a
// piece adds height * (2 * RASTER_ONE - x0 - x1) to its cell, whose
// fractions x0, x1 are 0 .. RASTER_ONE.
constexpr int32_t FULL_AREA_SHIFT = 2 * RASTER_SHIFT + 1;

int32_t fixed_24_8(double value) { return int32_t(std::nearbyint(value * RASTER_ONE)); }

// floor(n / d) for d > 0.
int64_t floor_div(int64_t n, int64_t d) { return n >= 0 ? n / d : -((-n + d - 1) / d); }

void store(RasterPath& path, double ax, double ay, double bx, double by) {
    const int32_t y0 = fixed_24_8(ay), y1 = fixed_24_8(by);
    if (y0 == y1) return;   // no height, no area
    if (path.count == RASTER_LINE_CAPACITY) {
        path.overflowed = true;
        return;
    }
    path.lines[path.count++] = {fixed_24_8(ax), y0, fixed_24_8(bx), y1};
    const int32_t top = (y0 < y1 ? y0 : y1) >> RASTER_SHIFT;
    const int32_t end = ((y0 > y1 ? y0 : y1) + RASTER_ONE - 1) >> RASTER_SHIFT;
    if (top < path.top_row) path.top_row = top;
    if (end > path.end_row) path.end_row = end;
}

// The part of a line within 0 <= x <= width, its parts left of that moved onto
// x = 0 (the winding they give the pixels right of them is their height
// alone), its parts right of it dropped (they are right of every pixel).
void clip_columns(RasterPath& path, double ax, double ay, double bx, double by) {
    const double width = path.width;
    if (ax >= width && bx >= width) return;
    if (ax <= 0.0 && bx <= 0.0) {
        store(path, 0.0, ay, 0.0, by);
        return;
    }
    // Cut where the line crosses x = 0 and x = width, each crossing computed
    // from the two ends.
    double px = ax, py = ay;
    const double qx = bx, qy = by;
    const double dydx = (by - ay) / (bx - ax);   // bx != ax: the line crosses the band
    auto y_at = [&](double x) { return ay + (x - ax) * dydx; };
    if (px < 0.0) {   // enters from the left
        const double y = y_at(0.0);
        store(path, 0.0, py, 0.0, y);
        px = 0.0;
        py = y;
    } else if (px > width) {   // enters from the right
        const double y = y_at(width);
        px = width;
        py = y;
    }
    if (qx < 0.0) {
        const double y = y_at(0.0);
        store(path, px, py, 0.0, y);
        store(path, 0.0, y, 0.0, qy);
    } else if (qx > width) {
        store(path, px, py, width, y_at(width));
    } else {
        store(path, px, py, qx, qy);
    }
}

// The part of a line within 0 <= y <= height.
void add_line(RasterPath& path, double ax, double ay, double bx, double by) {
    if (ay == by) return;
    const double height = path.height;
    if ((ay <= 0.0 && by <= 0.0) || (ay >= height && by >= height)) return;
    const double dxdy = (bx - ax) / (by - ay);
    auto x_at = [&](double y) { return ax + (y - ay) * dxdy; };
    // An end above or below moves along the line onto the nearer bound.
    auto onto_rows = [&](double& x, double& y) {
        if (y < 0.0 || y > height) {
            y = y < 0.0 ? 0.0 : height;
            x = x_at(y);
        }
    };
    double px = ax, py = ay, qx = bx, qy = by;
    onto_rows(px, py);
    onto_rows(qx, qy);
    clip_columns(path, px, py, qx, qy);
}

bool outside(const RasterPath& path, double ax, double ay, double cx, double cy, double bx,
             double by) {
    const double width = path.width, height = path.height;
    return (ax <= 0.0 && cx <= 0.0 && bx <= 0.0) || (ax >= width && cx >= width && bx >= width) ||
           (ay <= 0.0 && cy <= 0.0 && by <= 0.0) ||
           (ay >= height && cy >= height && by >= height);
}

void add_quad(RasterPath& path, double ax, double ay, double cx, double cy, double bx, double by,
              int halvings) {
    const double dx = ax - 2.0 * cx + bx, dy = ay - 2.0 * cy + by;
    // A curve within the hull of its points: wholly on one side of the
    // target, it and its chord enclose no pixel of it.
    if (halvings == MAX_HALVINGS || dx * dx + dy * dy <= FLAT_SQUARED ||
        outside(path, ax, ay, cx, cy, bx, by)) {
        add_line(path, ax, ay, bx, by);
        return;
    }
    const double lx = (ax + cx) * 0.5, ly = (ay + cy) * 0.5;
    const double rx = (cx + bx) * 0.5, ry = (cy + by) * 0.5;
    const double mx = (lx + rx) * 0.5, my = (ly + ry) * 0.5;
    add_quad(path, ax, ay, lx, ly, mx, my, halvings + 1);
    add_quad(path, mx, my, rx, ry, bx, by, halvings + 1);
}

// ---- Coverage ---------------------------------------------------------------

// Adds the piece from (xa, ya) to (xb, yb), ya <= yb, within cell column
// `column` of band row `row` (x fractions 0 .. RASTER_ONE of that column).
// Cells are swept in blocks of 32; a block no piece touched is all zero, and
// where the running sum is 0 before it, it is passed by.
constexpr int32_t BLOCK_SHIFT = 5;
constexpr int32_t MARK_WORDS = ((RASTER_MAX_WIDTH + 2) >> BLOCK_SHIFT) / 64 + 1;

inline void mark(uint64_t* marks, int32_t column) {
    const int32_t block = column >> BLOCK_SHIFT;
    marks[block >> 6] |= uint64_t(1) << (block & 63);
}
inline bool marked(const uint64_t* marks, int32_t block) {
    return (marks[block >> 6] >> (block & 63)) & 1;
}

inline void add_piece(int32_t* row_cells, uint64_t* marks, int32_t column, int32_t xa, int32_t ya,
                      int32_t xb, int32_t yb, int32_t sign) {
    const int32_t height = (yb - ya) * sign;
    const int32_t fa = xa - (column << RASTER_SHIFT), fb = xb - (column << RASTER_SHIFT);
    row_cells[column] += height * (2 * RASTER_ONE - fa - fb);
    row_cells[column + 1] += height * (fa + fb);
    mark(marks, column);
    mark(marks, column + 1);
}

struct BandRows {
    int32_t top, rows, stride;
    int32_t* cells;
    int32_t* first;   // per band row: the first and last cell touched
    int32_t* last;
    uint64_t (*marks)[MARK_WORDS];   // per band row: the blocks touched
};

// Cuts one line at the rows of the band and the columns it crosses. Each
// crossing point is computed from the line's ends, ordered top to bottom.
void add_line_cells(const RasterLine& line, BandRows& band) {
    int32_t xa = line.x0, ya = line.y0, xb = line.x1, yb = line.y1, sign = 1;
    if (ya > yb) {
        xa = line.x1, ya = line.y1, xb = line.x0, yb = line.y0, sign = -1;
    }
    const int64_t dx = int64_t(xb) - xa, dy = int64_t(yb) - ya;
    auto x_at = [&](int32_t y) { return int32_t(xa + floor_div((int64_t(y) - ya) * dx, dy)); };
    auto y_at = [&](int32_t x) {
        const int64_t n = (int64_t(x) - xa) * dy;
        return int32_t(ya + (dx > 0 ? floor_div(n, dx) : floor_div(-n, -dx)));
    };
    int32_t row = ya >> RASTER_SHIFT;
    int32_t last_row = (yb - 1) >> RASTER_SHIFT;
    if (row < band.top) row = band.top;
    if (last_row > band.top + band.rows - 1) last_row = band.top + band.rows - 1;
    for (; row <= last_row; ++row) {
        const int32_t row_top = row << RASTER_SHIFT;
        const int32_t y_top = ya > row_top ? ya : row_top;
        const int32_t y_bottom = yb < row_top + RASTER_ONE ? yb : row_top + RASTER_ONE;
        const int32_t x_top = y_top == ya ? xa : x_at(y_top);
        const int32_t x_bottom = y_bottom == yb ? xb : x_at(y_bottom);
        const int32_t r = row - band.top;
        int32_t* cells = band.cells + r * band.stride;
        uint64_t* marks = band.marks[r];
        int32_t lo = (x_top < x_bottom ? x_top : x_bottom) >> RASTER_SHIFT;
        int32_t hi = ((x_top > x_bottom ? x_top : x_bottom) >> RASTER_SHIFT) + 1;
        if (lo < band.first[r]) band.first[r] = lo;
        if (hi > band.last[r]) band.last[r] = hi;
        int32_t px = x_top, py = y_top;
        if (x_bottom > x_top) {   // rightwards: pieces end on the columns' left edges
            for (int32_t edge = ((x_top >> RASTER_SHIFT) + 1) << RASTER_SHIFT; edge < x_bottom;
                 edge += RASTER_ONE) {
                int32_t y = y_at(edge);
                if (y < py) y = py;
                if (y > y_bottom) y = y_bottom;
                add_piece(cells, marks, (edge >> RASTER_SHIFT) - 1, px, py, edge, y, sign);
                px = edge;
                py = y;
            }
            add_piece(cells, marks, px >> RASTER_SHIFT, px, py, x_bottom, y_bottom, sign);
        } else if (x_bottom < x_top) {   // leftwards: pieces end on the columns' left edges
            for (int32_t edge = ((x_top - 1) >> RASTER_SHIFT) << RASTER_SHIFT; edge > x_bottom;
                 edge -= RASTER_ONE) {
                int32_t y = y_at(edge);
                if (y < py) y = py;
                if (y > y_bottom) y = y_bottom;
                add_piece(cells, marks, edge >> RASTER_SHIFT, px, py, edge, y, sign);
                px = edge;
                py = y;
            }
            add_piece(cells, marks, x_bottom >> RASTER_SHIFT, px, py, x_bottom, y_bottom, sign);
        } else {
            add_piece(cells, marks, x_top >> RASTER_SHIFT, px, py, x_bottom, y_bottom, sign);
        }
    }
}

// 0 .. 255 from a signed area: |area| capped at a whole pixel of every copy
// (1 << shift), rounded half up.
inline uint8_t coverage_of(int32_t area, int32_t shift) {
    const uint32_t full = 1u << shift;
    uint32_t a = uint32_t(area < 0 ? -area : area);
    if (a > full) a = full;
    return uint8_t((a * 255u + full / 2) >> shift);
}

}  // namespace

void raster_scratch_open(RasterScratch& scratch) {
    scratch.cells = alloc_array<int32_t>(size_t(RASTER_MAX_WIDTH + 2) * RASTER_BAND_ROWS);
    scratch.coverage = alloc_array<uint8_t>(RASTER_MAX_WIDTH);
}

void raster_scratch_close(RasterScratch& scratch) {
    release_array(scratch.cells, size_t(RASTER_MAX_WIDTH + 2) * RASTER_BAND_ROWS);
    release_array(scratch.coverage, RASTER_MAX_WIDTH);
    scratch = {};
}

void raster_memory_open(RasterMemory& memory) {
    memory.lines = alloc_array<RasterLine>(RASTER_LINE_CAPACITY);
    memory.order = alloc_array<uint32_t>(RASTER_ORDER_CAPACITY);
}

void raster_memory_close(RasterMemory& memory) {
    release_array(memory.lines, RASTER_LINE_CAPACITY);
    release_array(memory.order, RASTER_ORDER_CAPACITY);
    memory = {};
}

void raster_begin(RasterPath& path, const RasterMemory& memory, int32_t width, int32_t height) {
    path = {};
    path.lines = memory.lines;
    path.order = memory.order;
    path.width = width < RASTER_MAX_WIDTH ? width : RASTER_MAX_WIDTH;
    path.height = height < RASTER_MAX_HEIGHT ? height : RASTER_MAX_HEIGHT;
    path.top_row = path.height;
    path.end_row = 0;
}

void raster_move_to(RasterPath& path, double x, double y) {
    raster_close(path);
    path.start_x = path.last_x = x;
    path.start_y = path.last_y = y;
    path.open = true;
}

void raster_line_to(RasterPath& path, double x, double y) {
    add_line(path, path.last_x, path.last_y, x, y);
    path.last_x = x;
    path.last_y = y;
}

void raster_quad_to(RasterPath& path, double cx, double cy, double x, double y) {
    add_quad(path, path.last_x, path.last_y, cx, cy, x, y, 0);
    path.last_x = x;
    path.last_y = y;
}

void raster_close(RasterPath& path) {
    if (!path.open) return;
    raster_line_to(path, path.start_x, path.start_y);
    path.open = false;
}

namespace {

// Band rows top .. top + rows - 1 from the lines listed in `order` (count of
// them): their pieces added to `cells` (rows of width + 2), swept into
// coverage spans handed to sink; `cells` ends all zero. With `skip_blocks`
// the sweep passes by the untouched blocks where the sum is 0 (and hands on
// the spans between them); without, it sweeps every cell from the first
// touched on: the plain form, the same coverage.
void fill_band(const RasterPath& path, const uint32_t* order, uint32_t count, int32_t top,
               int32_t rows, int32_t* cells, uint8_t* coverage, RasterRowSink sink,
               void* target, bool skip_blocks) {
    int32_t first[RASTER_BAND_ROWS], last[RASTER_BAND_ROWS];
    uint64_t marks[RASTER_BAND_ROWS][MARK_WORDS] = {};
    for (int32_t r = 0; r < rows; ++r) {
        first[r] = path.width;
        last[r] = -1;
    }
    BandRows band = {top, rows, path.width + 2, cells, first, last, marks};
    const int32_t full = FULL_AREA_SHIFT + path.copies_shift;
    const int32_t band_top = top << RASTER_SHIFT, band_end = (top + rows) << RASTER_SHIFT;
    for (uint32_t i = 0; i < count; ++i) {
        const RasterLine& line = path.lines[order[i]];
        const int32_t lo = line.y0 < line.y1 ? line.y0 : line.y1;
        const int32_t hi = line.y0 < line.y1 ? line.y1 : line.y0;
        if (hi <= band_top || lo >= band_end) continue;
        add_line_cells(line, band);
    }
    for (int32_t r = 0; r < rows; ++r) {
        if (last[r] < 0) continue;
        const int32_t row = top + r;
        int32_t* row_cells = cells + r * band.stride;
        // Past the last cell touched the running sum stays as it is: a shape
        // that goes on past the right edge covers the rest of the row alike.
        const int32_t end_touched = last[r] + 1 < path.width ? last[r] + 1 : path.width;
        int32_t area = 0, span = -1;   // the span of coverage not yet handed on
        for (int32_t c = first[r]; c < end_touched;) {
            int32_t block_end = ((c >> BLOCK_SHIFT) + 1) << BLOCK_SHIFT;
            if (block_end > end_touched) block_end = end_touched;
            if (skip_blocks && area == 0 && !marked(marks[r], c >> BLOCK_SHIFT)) {
                if (span >= 0) sink(target, row, span, c, coverage);
                span = -1;
                c = block_end;
                continue;
            }
            if (span < 0) span = c;
            for (; c < block_end; ++c) {
                area += row_cells[c];
                coverage[c] = coverage_of(area, full);
            }
        }
        const uint8_t rest = coverage_of(area, full);
        int32_t end = end_touched;
        if (rest != 0) {
            std::memset(coverage + end, rest, size_t(path.width - end));
            if (span < 0) span = end;
            end = path.width;
        }
        std::memset(row_cells + first[r], 0, sizeof(int32_t) * size_t(last[r] + 1 - first[r]));
        if (span >= 0 && span < end) sink(target, row, span, end, coverage);
    }
}

// The band of a row; band b is rows top_row + RASTER_BAND_ROWS b onwards.
constexpr int32_t MAX_BANDS = RASTER_MAX_HEIGHT / RASTER_BAND_ROWS + 1;

// Lists each line under every band it reaches: order[starts[b] ..
// starts[b + 1] - 1] are band b's. A counting sort, lines in their own order
// within a band (the sums of a cell do not depend on the order anyway).
void sort_into_bands(const RasterPath& path, int32_t bands, uint32_t* starts) {
    for (int32_t b = 0; b <= bands; ++b) starts[b] = 0;
    auto band_range = [&](const RasterLine& line, int32_t& first, int32_t& last) {
        const int32_t lo = line.y0 < line.y1 ? line.y0 : line.y1;
        const int32_t hi = line.y0 < line.y1 ? line.y1 : line.y0;
        first = ((lo >> RASTER_SHIFT) - path.top_row) / RASTER_BAND_ROWS;
        last = (((hi - 1) >> RASTER_SHIFT) - path.top_row) / RASTER_BAND_ROWS;
    };
    for (uint32_t i = 0; i < path.count; ++i) {
        int32_t first, last;
        band_range(path.lines[i], first, last);
        for (int32_t b = first; b <= last; ++b) ++starts[b + 1];
    }
    for (int32_t b = 0; b < bands; ++b) starts[b + 1] += starts[b];
    uint32_t next[MAX_BANDS];
    for (int32_t b = 0; b < bands; ++b) next[b] = starts[b];
    for (uint32_t i = 0; i < path.count; ++i) {
        int32_t first, last;
        band_range(path.lines[i], first, last);
        for (int32_t b = first; b <= last; ++b) path.order[next[b]++] = i;
    }
}

struct FillJob {
    const RasterPath* path;
    const uint32_t* starts;   // null: every band looks at every line, order[i] = i
    const RasterScratch* scratch;
    RasterRowSink sink;
    void* target;
};

void fill_band_task(void* job, int worker, int index) {
    const FillJob& j = *static_cast<const FillJob*>(job);
    const int32_t top = j.path->top_row + index * RASTER_BAND_ROWS;
    int32_t rows = j.path->end_row - top;
    if (rows > RASTER_BAND_ROWS) rows = RASTER_BAND_ROWS;
    const uint32_t first = j.starts ? j.starts[index] : 0;
    const uint32_t count = j.starts ? j.starts[index + 1] - first : j.path->count;
    fill_band(*j.path, j.path->order + first, count, top, rows, j.scratch[worker].cells,
              j.scratch[worker].coverage, j.sink, j.target, true);
}

}  // namespace

void raster_fill(RasterPath& path, const RasterScratch* scratch, WorkerPool* pool,
                 RasterRowSink sink, void* target) {
    raster_close(path);
    if (path.count == 0 || path.end_row <= path.top_row) return;
    const int32_t bands = (path.end_row - path.top_row + RASTER_BAND_ROWS - 1) / RASTER_BAND_ROWS;
    uint32_t starts[MAX_BANDS + 1];
    // Every line listed once per band it reaches: more entries than the
    // order holds only for lines spanning many bands, and then every band
    // looks at every line instead (the same sums).
    uint64_t entries = 0;
    for (uint32_t i = 0; i < path.count; ++i) {
        const RasterLine& line = path.lines[i];
        const int32_t lo = (line.y0 < line.y1 ? line.y0 : line.y1) >> RASTER_SHIFT;
        const int32_t hi = ((line.y0 < line.y1 ? line.y1 : line.y0) - 1) >> RASTER_SHIFT;
        entries += uint64_t((hi - path.top_row) / RASTER_BAND_ROWS -
                            (lo - path.top_row) / RASTER_BAND_ROWS + 1);
    }
    const bool listed = entries <= RASTER_ORDER_CAPACITY;
    if (listed)
        sort_into_bands(path, bands, starts);
    else
        for (uint32_t i = 0; i < path.count; ++i) path.order[i] = i;
    FillJob job = {&path, listed ? starts : nullptr, scratch, sink, target};
    worker_pool_run(pool, fill_band_task, &job, bands);
}

void raster_fill_plain(RasterPath& path, const RasterScratch& scratch, RasterRowSink sink,
                       void* target) {
    raster_close(path);
    for (uint32_t i = 0; i < path.count; ++i) path.order[i] = i;
    for (int32_t top = path.top_row; top < path.end_row; top += RASTER_BAND_ROWS) {
        const int32_t rows = path.end_row - top < RASTER_BAND_ROWS ? path.end_row - top
                                                                   : RASTER_BAND_ROWS;
        fill_band(path, path.order, path.count, top, rows, scratch.cells, scratch.coverage, sink,
                  target, false);
    }
}
