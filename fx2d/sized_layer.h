// The 2D layer at a render size of W x H (W a multiple of 160 from 320 on,
// H = 3W / 4; k = W / 320, a multiple of 0.5, carried exactly as half_k =
// W / 160). Every operation is the show's operation of fx2d.h defined at k, so
// that the picture is the same show, finer: spreads, reaches, centres and
// sprites scale by k. At 320x240 each one calls the operation of fx2d.h
// itself, so the exact show goes through this header unchanged.
//
// Above 320x240 the whole-frame operations run on the WorkerPool in bands of
// SIZED_BAND_ROWS rows (or columns), a layout that does not depend on the
// number of workers: every band reads what the step before it left and writes
// only its own pixels, so 1 and 15 workers give the same bytes. Everything an
// operation needs is obtained by sized_layer_open, before the frame loop;
// nothing is allocated per call. One thread at a time uses a layer.
#pragma once

#include <cstdint>

#include "common/worker_pool.h"
#include "fx2d/fx2d.h"

constexpr int32_t SIZED_BAND_ROWS = 8;      // rows (or columns) of one pool task
constexpr int32_t SIZED_BLUR_BAND = 32;     // lines of one task of the blur's passes
constexpr int32_t SIZED_BLUR_BOXES = 2;     // running-sum boxes a blur axis holds at most
constexpr int32_t SIZED_SMEAR_DEPTH = 6;    // links of the smear's in-place chain followed

// One axis of the sized blur: a 3-tap kernel (weights at offsets -1, 0, +1,
// summing to 1 << fraction_bits), then up to SIZED_BLUR_BOXES running-sum
// boxes, each the floor of its mean, kept at fraction_bits below the 8-bit
// point. Box b sums the values at offsets first .. first + width - 1; its mean
// is taken as (sum * reciprocal) >> (16 + shift), with reciprocal =
// ceil(2^(16 + shift) / width) < 65536, exact on flat runs. `bias` is added
// to blue, green and red before the last shift back to 8 bits, `top_bias` to
// the top byte (which rounds to nearest: it has no decay to match). Offsets
// are those a pixel reads from (a tap at -1 reads its left or upper
// neighbour).
struct SizedBlurBox {
    int32_t first, width;
    uint32_t reciprocal;
    int32_t shift;
};
struct SizedBlurAxis {
    int32_t taps[3];
    int32_t fraction_bits;
    int32_t box_count;
    SizedBlurBox boxes[SIZED_BLUR_BOXES];
    int32_t bias, top_bias;
    int32_t reach;       // no output reads further than this from itself
    double mean, variance;   // of the kernel as designed (content moves by -mean)
};

// Per worker: two line buffers of 16-bit channels for four lines side by
// side, long enough for a row or a column with the blur's reach on both sides.
struct SizedWorkerLines {
    uint16_t* line[2];
};

// Columns first .. end - 1 whose source column (after one or more links of
// the smear's chains) is the column + offset.
struct SizedSmearRun {
    int32_t first, end, offset;
};

struct SizedLayer {
    int32_t width, height;
    int32_t half_k;              // width / 160
    int32_t edge;                // k rounded half up: the rows and columns "0" and "H - 1" at k
    WorkerPool* pool;            // borrowed; null runs every band on the caller
    int32_t worker_count;        // the pool's, at open: one set of lines each
    uint32_t* scratch;           // width * scratch_pitch pixels, 64-byte aligned
    int32_t scratch_pitch;       // height rounded up to 16 (the blur keeps the frame transposed there)
    uint32_t* scratch_block;     // what was obtained for the scratch
    int32_t line_pixels;         // pixels of one worker line (with the blur's margins)
    int32_t line_margin;         // pixels before pixel 0 of a line
    SizedWorkerLines* lines;     // worker_count of them
    uint16_t* lines_block;       // what was obtained for all the lines
    SizedBlurAxis blur_x, blur_y;
    SizedSmearRun* smear_base_runs;      // 2 rows of width: a link's runs on even and odd rows
    int32_t smear_base_counts[2];
    int32_t* smear_base_of;              // 2 rows of width: the base run holding each column
    SizedSmearRun* smear_chain_runs;     // per worker, SIZED_SMEAR_DEPTH + 1 rows of width
};

// True for the sizes the tracer draws (render_size_supported). Obtains every
// scratch buffer (and designs the blur for k); false leaves nothing to close.
bool sized_layer_open(SizedLayer& layer, int32_t width, int32_t height, WorkerPool* pool);
void sized_layer_close(SizedLayer& layer);

// The blur with decay at k: a separable filter whose spread (mean shift and
// variance per axis) is the in-place walk's scaled by k, the same decay of 1
// per colour channel and the same average loss to rounding (3/8 a channel).
// The first and last `edge` rows end black.
void blur_decay_sized(SizedLayer& layer, uint32_t* frame);
// The plain form of blur_decay_sized, one pixel and one channel at a time, on
// the caller's thread; the same bytes. For tests and the tuning tool.
void blur_decay_sized_plain(SizedLayer& layer, uint32_t* frame);

// The timeline's radial smear at k (centre (160, 120) k, reach 1/32): every
// pixel averaged with the one k times as far as radial_smear's source is from
// the 320x240 pixel it lies in. What the in-place walk would give at this
// size, but for the walk's chains of sources beyond SIZED_SMEAR_DEPTH + 1
// links (less than 1/128 of a pixel; see sized_smear.cpp). Rows 0 .. edge - 1
// are never written.
void radial_smear_sized(SizedLayer& layer, uint32_t* frame);
void radial_smear_sized_plain(SizedLayer& layer, uint32_t* frame);
// The walk itself at k, pixel after pixel, in place: what radial_smear_sized
// stands for, for tests. Not for the frame loop.
void radial_smear_sized_walk(const SizedLayer& layer, uint32_t* frame);

// Whole frames of width x height: destination += source; destination +=
// grey * 0x010101 (8-bit pictures at large sizes); frame = 0.
void add_frame_sized(SizedLayer& layer, uint32_t* destination, const uint32_t* source);
void add_grey_sized(SizedLayer& layer, uint32_t* destination, const uint8_t* grey);
void clear_sized(SizedLayer& layer, uint32_t* frame);

// destination = source, on the pool: what clearing the destination and
// add_frame_sized give, in one pass over it.
void copy_frame_sized(SizedLayer& layer, uint32_t* destination, const uint32_t* source);

// The title's layers on `work`: blur_decay_sized, radial_smear_sized three
// times, blur_decay_sized; then screen = work (what the timeline's cleared
// screen and add_frame_sized give, so the screen needs no clearing first).
// The second and third smears go frame to scratch and back, without the copy
// of the frame each smear makes alone. The plain form is those calls one
// after the other; the same bytes in both frames.
void title_layers_sized(SizedLayer& layer, uint32_t* screen, uint32_t* work);
void title_layers_sized_plain(SizedLayer& layer, uint32_t* screen, uint32_t* work);

// ---- The greetings window ---------------------------------------------------
// The greetings are drawn into a window, the central 320x240 window of the
// page at k. At 320x240 the window is today's 512x512 scratch page (of which
// the operations touch the central window only); above it, width x height
// pixels. sized_window_pixels says how many pixels to obtain.
int32_t sized_window_pixels(const SizedLayer& layer);
void clear_window_sized(SizedLayer& layer, uint32_t* window);
// window += the 512x512 page turned by angle and scaled by 1/zoom about the
// page centre, sampled (nearest page pixel) at the window pixels' centres;
// draws only while 0 < zoom < 5. The page's dark tiles are not read.
void rotate_add_window_sized(SizedLayer& layer, uint32_t* window, const uint32_t* page,
                             const PageTiles& tiles, float angle, float zoom);
void rotate_add_window_sized_plain(SizedLayer& layer, uint32_t* window, const uint32_t* page,
                                   const PageTiles& tiles, float angle, float zoom);
// Every window pixel -= value.
void fade_window_sized(SizedLayer& layer, uint32_t* window, uint32_t value);
// frame += window.
void add_window_sized(SizedLayer& layer, uint32_t* frame, const uint32_t* window);

// Where window pixel (x, y) sits on the unturned page, in page pixels (pixel
// (i, j) of the page covers [i, i + 1) x [j, j + 1)): its centre mapped back
// from k to the 320x240 window at (96, 136), so that the window pixels that
// make up one 320x240 pixel average to that pixel's position. At 320x240 it is
// (96 + x, 136 + y), today's window.
struct PagePoint {
    double x, y;
};
PagePoint window_pixel_on_page(const SizedLayer& layer, int32_t x, int32_t y);
// The page position that rotate_add samples for page position p: (256, 256) +
// zoom R(angle) (p - (256, 256)), with rotate_add's sine (single precision) and
// cosine (double).
PagePoint rotated_page_point(PagePoint p, float angle, float zoom);

// ---- Particles ----------------------------------------------------------------
// The sprite at k is sized_sprite_side(layer) pixels square (SPRITE_SIZE k).
int32_t sized_sprite_side(const SizedLayer& layer);
// Sets moved (in pixels of the render size) from home (the 320x240 capture):
// home * k pushed by amount * k the way move_particles pushes, rounded to
// the render size's pixels; a point never crosses the centre.
void move_particles_sized(const SizedLayer& layer, TextParticles& particles, float amount);
// Adds the sprite centred on every moved point at least `edge` inside the left
// and top and inside the frame; rows and columns 0 .. edge - 1 are never
// written. At 320x240 draw_particles (with the 16x16 sprite).
void draw_particles_sized(SizedLayer& layer, uint32_t* frame, const uint32_t* sprite,
                          const TextParticles& particles);
// Blurs `render` (the title scene at width x height) three times with
// blur_decay_sized and samples the sprite from around its centre: pixel (j, i)
// at (87 k + 9 j, 47 k + 9 i), softened with the 5-tap of build_particle_sprite
// with neighbours `edge` pixels away (one pixel of 320x240).
void build_particle_sprite_sized(SizedLayer& layer, uint32_t* sprite, uint32_t* render);
