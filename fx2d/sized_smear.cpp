// The radial smear at k. radial_smear walks the frame in place, row after
// row, so that below the centre (and, on the rows whose source row is the row
// itself, right of it) a pixel reads a source that the walk has already
// rewritten: the smear runs along chains of sources. Here every pixel is
// worked out from a copy of the frame by following its chain through the copy
// (up to SIZED_SMEAR_DEPTH links; the walk's longer chains weigh less than
// 1/64 beyond that), so any band of rows can be done by any worker in any
// order and the bytes stay the same.
#include <cstring>

#include "common/types.h"
#include "fx2d/channels.h"
#include "fx2d/sized_bands.h"

using fx2d::half_average;

namespace {

constexpr int32_t SHIFT = 5;   // the source is 1/32 of the way to the centre

int32_t centre_x(const SizedLayer& layer) { return FRAME_WIDTH / 4 * layer.half_k; }
int32_t centre_y(const SizedLayer& layer) { return FRAME_HEIGHT / 4 * layer.half_k; }

int32_t source_column(const SizedLayer& layer, int32_t x) {
    return x - ((x - centre_x(layer)) >> SHIFT);
}

// The source row of written row y (y >= edge): computed from y - edge, as
// radial_smear computes it from y - 1.
int32_t source_row(const SizedLayer& layer, int32_t y) {
    const int32_t i = y - layer.edge;
    return i - ((i - centre_y(layer)) >> SHIFT);
}

// Whether the walk has rewritten (sx, sr) before it reaches (x, y).
bool rewritten_before(const SizedLayer& layer, int32_t sx, int32_t sr, int32_t x, int32_t y) {
    return sr >= layer.edge && (sr < y || (sr == y && sx < x));
}

uint32_t smeared_pixel(const SizedLayer& layer, const uint32_t* old, int32_t x, int32_t y) {
    const int32_t w = layer.width;
    int32_t chain_x[SIZED_SMEAR_DEPTH + 2], chain_y[SIZED_SMEAR_DEPTH + 2];
    chain_x[0] = x;
    chain_y[0] = y;
    int32_t links = 0;
    for (;;) {
        const int32_t sx = source_column(layer, chain_x[links]);
        const int32_t sr = source_row(layer, chain_y[links]);
        const bool follow = links < SIZED_SMEAR_DEPTH &&
                            rewritten_before(layer, sx, sr, chain_x[links], chain_y[links]);
        chain_x[links + 1] = sx;
        chain_y[links + 1] = sr;
        if (!follow) break;
        ++links;
    }
    uint32_t value = old[size_t(chain_y[links + 1]) * w + chain_x[links + 1]];
    for (int32_t m = links; m >= 0; --m)
        value = half_average(value, old[size_t(chain_y[m]) * w + chain_x[m]]);
    return value;
}

}  // namespace

void prepare_smear_tables(SizedLayer& layer) {
    for (int32_t x = 0; x < layer.width; ++x) {
        int32_t c = x;
        for (int32_t m = 0; m < SIZED_SMEAR_DEPTH; ++m)
            layer.smear_columns[size_t(m) * layer.width + x] = c = source_column(layer, c);
    }
    for (int32_t y = 0; y < layer.height; ++y) {
        int32_t r = y;
        for (int32_t m = 0; m < SIZED_SMEAR_DEPTH; ++m) {
            if (r >= layer.edge) r = source_row(layer, r);
            layer.smear_rows[size_t(m) * layer.height + y] = r;
        }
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
    const size_t pixels = size_t(layer.width) * layer.height;
    std::memcpy(layer.scratch, frame, pixels * sizeof(uint32_t));
    for (int32_t y = layer.edge; y < layer.height; ++y)
        for (int32_t x = 0; x < layer.width; ++x)
            frame[size_t(y) * layer.width + x] = smeared_pixel(layer, layer.scratch, x, y);
}

void radial_smear_sized(SizedLayer& layer, uint32_t* frame) {
    radial_smear_sized_plain(layer, frame);
}
