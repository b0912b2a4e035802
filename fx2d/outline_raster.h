// The coverage rasteriser behind fx2d/outlines.h: paths of lines and
// quadratic curves filled with the non-zero rule, each pixel's coverage the
// area of it the path covers, 8 bits out. Internal to the 2D layer and its
// tests.
//
// Why one of our own rather than a library (FreeType's smooth rasteriser,
// stb_truetype, a vector library): the show's output is fixed to the bit on
// every target, and a library's coverage is only as fixed as its arithmetic
// and its version on each system, which we do not control; this one is a few
// hundred lines that we build with the show's flags everywhere. And the show
// needs little: two faces' glyphs and a few shapes, filled, clipped to a
// window -- no hinting, strokes, gradients or font files.
//
// Geometry and coverage are kept apart:
// - Geometry in double precision: the caller's transform, the subdivision of
//   curves into lines and the clipping of lines to the target rectangle,
//   every step written out in a fixed order (no library function but sqrt,
//   which IEEE rounds exactly; the build has -ffp-contract=off), so every
//   target computes the same doubles. Each clipped line's ends are then
//   rounded to 24.8 fixed point (RASTER_ONE units a pixel, ties to even).
// - Coverage in integers only: each line is cut at every pixel row and
//   column it crosses, the crossing points computed from the line's own ends
//   (never from an earlier cut), and each piece adds its signed height times
//   the share of the cell right of it to its cell and the rest to the next
//   one, as scanline coverage rasterisers do; a running sum along the row
//   gives every pixel its signed covered area, and |area| (capped at one
//   pixel) is the non-zero coverage. Where contours overlap within one pixel
//   this counts covered area once per contour; elsewhere it is exact to the
//   rounding of the ends.
// Only the target rectangle is ever visited: curves wholly outside it are
// replaced by their chords (which change no winding inside), curves that
// reach in are subdivided only where they do, lines left of it become
// vertical lines on its left edge, lines above, below and right of it are
// dropped. So a glyph magnified a few hundred times costs what the pixels it
// covers in the window cost. The cut points of a line do not depend on which
// rows are rasterised together, so a path drawn band by band on any number
// of workers gives the same bytes.
#pragma once

#include <cstdint>

struct WorkerPool;

constexpr int32_t RASTER_SHIFT = 8;
constexpr int32_t RASTER_ONE = 1 << RASTER_SHIFT;   // 24.8 fixed point
constexpr int32_t RASTER_MAX_WIDTH = 3840;          // widest target
constexpr int32_t RASTER_MAX_HEIGHT = 2880;
constexpr int32_t RASTER_BAND_ROWS = 16;            // rows a worker fills at once
constexpr uint32_t RASTER_LINE_CAPACITY = 1u << 18; // lines of one path
constexpr uint32_t RASTER_ORDER_CAPACITY = 2 * RASTER_LINE_CAPACITY;   // band entries

// A line in 24.8 target coordinates, inside 0..width, 0..height.
struct RasterLine {
    int32_t x0, y0, x1, y1;
};

// Memory for one path: its lines (RASTER_LINE_CAPACITY) and, for filling,
// the lines of each band in turn (RASTER_ORDER_CAPACITY entries: a line is
// listed in every band it reaches). Obtained before the frame loop.
struct RasterMemory {
    RasterLine* lines;
    uint32_t* order;
};
void raster_memory_open(RasterMemory& memory);
void raster_memory_close(RasterMemory& memory);

// The lines of one path, clipped to a width x height target; built on one
// thread, then filled, in the caller's memory. Lines past the capacity are
// dropped and `overflowed` set (no path of the show comes near).
struct RasterPath {
    RasterLine* lines;
    uint32_t* order;
    uint32_t count;
    bool overflowed;
    int32_t width, height;
    int32_t top_row, end_row;      // rows top_row .. end_row - 1 hold lines
    double start_x, start_y;       // the open contour's first point
    double last_x, last_y;         // and its current point
    bool open;
    // Coverage is |area| / 2^copies_shift: a path made of 2^copies_shift
    // shifted copies of a shape gives their average, the shape filtered.
    int32_t copies_shift;
};

// One worker's memory for filling: cells of RASTER_BAND_ROWS rows of
// RASTER_MAX_WIDTH + 2 accumulators and one row of coverage. Obtained with
// raster_scratch_open before the frame loop.
struct RasterScratch {
    int32_t* cells;
    uint8_t* coverage;
};
void raster_scratch_open(RasterScratch& scratch);
void raster_scratch_close(RasterScratch& scratch);

// Receives a span of one row's coverage: coverage[c] for columns first ..
// end - 1 of the row; columns outside the spans handed on are not covered.
// Called for rows in increasing order within a band, spans left to right;
// bands may run at the same time on different workers, each with rows of its
// own.
using RasterRowSink = void (*)(void* target, int32_t row, int32_t first, int32_t end,
                               const uint8_t* coverage);

// A target of at most RASTER_MAX_WIDTH x RASTER_MAX_HEIGHT (a larger one is
// cut to that).
void raster_begin(RasterPath& path, const RasterMemory& memory, int32_t width, int32_t height);
// Contours in target pixels (doubles); a contour is closed by the next
// raster_move_to or by raster_fill.
void raster_move_to(RasterPath& path, double x, double y);
void raster_line_to(RasterPath& path, double x, double y);
void raster_quad_to(RasterPath& path, double cx, double cy, double x, double y);
void raster_close(RasterPath& path);
// Fills the path: the rows are cut into bands of RASTER_BAND_ROWS, each band
// filled by one worker of `pool` (null: the caller) with scratch[worker]
// (one per worker of the pool) and handed row by row to sink(target, ...).
// Only the lines that reach a band are visited for it.
void raster_fill(RasterPath& path, const RasterScratch* scratch, WorkerPool* pool, RasterRowSink sink,
                 void* target);
// The plain form of raster_fill, on the caller's thread: every band looks at
// every line and sweeps every cell of its rows from the first one touched on.
// The same coverage; for the tests that hold the two equal.
void raster_fill_plain(RasterPath& path, const RasterScratch& scratch, RasterRowSink sink,
                       void* target);
