// What the picture and greeting drawings of fx2d/outlines.h share: placing an
// outline on a target and filling paths with the art's memory. Internal to
// the 2D layer.
#pragma once

#include <cstdint>

#include "fx2d/outline_raster.h"
#include "fx2d/outlines.h"

struct WorkerPool;

// Outline point (X, Y) lands at target pixel position (xx X + xy Y + tx,
// yx X + yy Y + ty), each sum formed left to right in double precision.
struct OutlineTransform {
    double xx, xy, tx, yx, yy, ty;
};

// Picture placement (picture pixels) scaled by `scale` target pixels a picture
// pixel.
OutlineTransform placement_transform(const OutlinePlacement& place, double scale);

// Adds the outline's contours to the path.
void trace_outline(RasterPath& path, const OutlineArt& art, int outline,
                   const OutlineTransform& to_target);
// Whether the outline's box, placed, can meet the width x height target.
bool outline_meets(const OutlineArt& art, int outline, const OutlineTransform& to_target,
                   int32_t width, int32_t height);

// A path over the art's line memory.
void begin_art_path(RasterPath& path, const OutlineArt& art, int32_t width, int32_t height);
// Fills it with the art's scratch on `pool` (on the caller alone when the art
// has no scratch for every worker of the pool).
void fill_art_path(RasterPath& path, const OutlineArt& art, WorkerPool* pool, RasterRowSink sink,
                   void* target);
