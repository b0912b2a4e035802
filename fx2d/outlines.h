// The show's texts and pictures drawn from outlines at the render size, so
// that they stay smooth however large the frame and however far the greeting
// pages are zoomed: the glyph outlines and shapes of the OUTLINE resource
// (made by tools/artwork/outlines.py from the fonts and the code that drew
// the 1-bit artwork, so that at 320x240 they land on its pixels), filled by
// the coverage rasteriser of fx2d/outline_raster.h.
//
// Sizes are the render sizes of the show: width a multiple of 160 from 320 to
// 3840, height 3/4 of it; k = width / 320 picture pixels a pixel. The
// Windows program does not carry the resource; the Linux program and the page
// do. Output is the same bytes on every target and for every worker count.
#pragma once

#include <cstdint>

#include "fx2d/outline_raster.h"

struct SizedLayer;
struct WorkerPool;

constexpr int OUTLINE_RESOURCE = 160;             // type OUTLINE_RESOURCE_TYPE
constexpr const char* OUTLINE_RESOURCE_TYPE = "OUTLINE";
constexpr int OUTLINE_CREDIT_PICTURES = 5;        // `pictures` order: IMAGE 151, 150, 152, 154, 153
constexpr int OUTLINE_CLOSING_PICTURE = 5;        // IMAGE 188, after the credits
constexpr int OUTLINE_PICTURE_COUNT = 6;
constexpr int OUTLINE_MAX_OUTLINES = 256;
constexpr int OUTLINE_MAX_CONTOURS = 1024;
constexpr int OUTLINE_MAX_POINTS = 8192;
constexpr int OUTLINE_MAX_ITEMS = 256;            // placements of all pictures
constexpr int OUTLINE_MAX_STRIPES = 512;          // stripe rows of all pictures
constexpr int OUTLINE_SHEET_CODES = 128;
constexpr int OUTLINE_SCRATCH_WORKERS = 64;       // MAX_POOL_WORKERS

// A point of an outline in its own units (font units, y up, for glyphs;
// 1/64 picture pixel, y down, for shapes), TrueType style: between two
// off-curve points lies an implied on-curve point halfway.
struct OutlinePoint {
    int32_t x, y;
    bool on_curve;
};
struct OutlineContour {
    uint16_t first_point, point_count;   // a closed contour
};
struct Outline {
    uint16_t first_contour, contour_count;
    int32_t min_x, min_y, max_x, max_y;  // box of its points, own units
};
// An outline placed in a picture (or in a font-sheet cell): point (X, Y) lands
// at (sx X + tx, sy Y + ty) picture pixels, pixel (c, r) being the square
// c..c+1, r..r+1.
struct OutlinePlacement {
    uint16_t outline;
    bool striped;   // loses the picture's stripe rows (the fading foot of large lettering)
    float sx, sy, tx, ty;
};
struct OutlinePicture {
    uint16_t first_item, item_count;
    uint16_t first_stripe, stripe_count;   // picture rows r..r+1 black in striped ink
};

// The OUTLINE resource parsed, and the rasteriser's memory. The tables are
// filled by outline_art_load; `memory` and scratch[0] are obtained there too,
// the scratch of further workers by outline_art_prepare_workers, all given
// back by outline_art_release. Read-only while drawing but for that memory:
// one drawing at a time.
struct OutlineArt {
    bool loaded;
    uint16_t outline_count, contour_count, point_count, item_count, stripe_count;
    Outline outlines[OUTLINE_MAX_OUTLINES];
    OutlineContour contours[OUTLINE_MAX_CONTOURS];
    OutlinePoint points[OUTLINE_MAX_POINTS];
    OutlinePlacement items[OUTLINE_MAX_ITEMS];
    uint16_t stripes[OUTLINE_MAX_STRIPES];
    OutlinePicture pictures[OUTLINE_PICTURE_COUNT];
    // The font sheet's glyphs: cell transform of character code ch, or
    // `sheet_has[ch]` false for a code the show does not draw (and the space).
    bool sheet_has[OUTLINE_SHEET_CODES];
    OutlinePlacement sheet[OUTLINE_SHEET_CODES];
    RasterMemory memory;
    RasterScratch scratch[OUTLINE_SCRATCH_WORKERS];
    int scratch_count;   // workers that have scratch: 0 .. scratch_count - 1
};

// Parses `size` bytes of the OUTLINE resource (the bytes may go afterwards)
// and obtains the drawing memory. False, with nothing obtained and `loaded`
// false, when the bytes are not a well-formed resource within the limits
// above.
bool outline_art_load(OutlineArt& art, const uint8_t* bytes, uint32_t size);
void outline_art_release(OutlineArt& art);
// Obtains scratch for workers up to worker_count - 1 (the size of the pool the
// drawings will be given), before the frame loop. A drawing on a pool with
// more workers than that runs on the calling thread alone (same bytes).
void outline_art_prepare_workers(OutlineArt& art, int worker_count);

// True for the sizes above.
bool outline_size_supported(int32_t width, int32_t height);

// Credit picture `picture` (0 .. 4 in `pictures` order) drawn over all of
// `grey` (width x height coverage bytes, 0 black .. 255 white), as the 1-bit
// artwork lays it out scaled by k. Nothing is drawn for an unsupported size,
// an unloaded art or another picture number.
void draw_credit_picture_sized(const OutlineArt& art, uint8_t* grey, int32_t width,
                               int32_t height, int picture);
// The closing picture (IMAGE 188) alike.
void draw_closing_picture_sized(const OutlineArt& art, uint8_t* grey, int32_t width,
                                int32_t height);

// What rotate_add_window_sized of greeting page `page` (0 .. 4) with this
// angle and zoom adds to the width x height window: the page's four names
// (GREETING_NAMES 4 page .. 4 page + 3, each turned by its angle about the
// page centre as build_greeting_pages draws them) turned by `angle` and
// scaled by 1 / zoom about the page centre, the page's central window of
// 320x240 page pixels spread over the window (k pixels a page pixel), each
// pixel += coverage * 0x010101 (saturating per byte). Drawn from the
// outlines at this zoom: smooth at any magnification, with the font's own
// softening (blur_font's) at the page's scale, never the page's squares. Only
// glyphs whose box meets the window are filled. Draws nothing unless 0 <
// zoom < 5 (as the page rotation), for an unsupported size or an unloaded art.
void add_greeting_page_window(const OutlineArt& art, uint32_t* window, int32_t width,
                              int32_t height, WorkerPool* pool, int page, float angle, float zoom);
// The same on the layer's window size and pool.
void add_greeting_page_sized(const OutlineArt& art, SizedLayer& layer, uint32_t* window, int page,
                             float angle, float zoom);
