// The credit pictures and the closing picture drawn from outlines at the
// render size: the items of the picture as the artwork placed them, scaled
// by k, filled into 8-bit coverage.
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "fx2d/outline_draw.h"
#include "fx2d/outline_raster.h"
#include "fx2d/outlines.h"

namespace {

struct PictureTarget {
    uint8_t* grey;
    int32_t width;
    // Striped ink: a target row keeps (2 - the halves of it under stripe
    // rows) / 2 of its coverage. Picture row s is target rows s half_k / 2 ..
    // (s + 1) half_k / 2, half_k = width / 160.
    const uint16_t* stripes;
    int32_t stripe_count;
    int32_t half_k;
};

void max_row(void* target, int32_t row, int32_t first, int32_t end, const uint8_t* coverage) {
    const PictureTarget& t = *static_cast<const PictureTarget*>(target);
    uint8_t* out = t.grey + size_t(row) * size_t(t.width);
    for (int32_t c = first; c < end; ++c)
        if (coverage[c] > out[c]) out[c] = coverage[c];
}

// Halves of target row `row` (0, 1 or 2) under a stripe row, in units of half
// a target pixel: the row is 2 row .. 2 row + 2, stripe s is s half_k ..
// (s + 1) half_k.
int32_t striped_halves(const PictureTarget& t, int32_t row) {
    int32_t covered = 0;
    for (int32_t i = 0; i < t.stripe_count; ++i) {
        const int32_t lo = t.stripes[i] * t.half_k, hi = lo + t.half_k;
        const int32_t a = lo > 2 * row ? lo : 2 * row;
        const int32_t b = hi < 2 * row + 2 ? hi : 2 * row + 2;
        if (b > a) covered += b - a;
    }
    return covered > 2 ? 2 : covered;
}

void striped_max_row(void* target, int32_t row, int32_t first, int32_t end,
                     const uint8_t* coverage) {
    const PictureTarget& t = *static_cast<const PictureTarget*>(target);
    const int32_t keep = 2 - striped_halves(t, row);
    if (keep == 0) return;
    uint8_t* out = t.grey + size_t(row) * size_t(t.width);
    for (int32_t c = first; c < end; ++c) {
        const uint8_t v = uint8_t((coverage[c] * keep + 1) >> 1);   // half rounds up
        if (v > out[c]) out[c] = v;
    }
}

void draw_picture(const OutlineArt& art, uint8_t* grey, int32_t width, int32_t height,
                  int picture) {
    if (!art.loaded || !outline_size_supported(width, height)) return;
    std::memset(grey, 0, size_t(width) * size_t(height));
    const OutlinePicture& p = art.pictures[picture];
    PictureTarget target = {grey, width, art.stripes + p.first_stripe, p.stripe_count,
                            width / 160};
    const double scale = double(width) / 320.0;   // exact: a multiple of 0.5
    // Plain ink first, in one path (so the emblem's hole takes away from its
    // ring alone), then the striped lettering.
    for (const bool striped : {false, true}) {
        RasterPath path;
        begin_art_path(path, art, width, height);
        for (int i = 0; i < p.item_count; ++i) {
            const OutlinePlacement& item = art.items[p.first_item + i];
            if (item.striped == striped)
                trace_outline(path, art, item.outline, placement_transform(item, scale));
        }
        fill_art_path(path, art, nullptr, striped ? striped_max_row : max_row, &target);
    }
}

}  // namespace

void draw_credit_picture_sized(const OutlineArt& art, uint8_t* grey, int32_t width,
                               int32_t height, int picture) {
    if (picture < 0 || picture >= OUTLINE_CREDIT_PICTURES) return;
    draw_picture(art, grey, width, height, picture);
}

void draw_closing_picture_sized(const OutlineArt& art, uint8_t* grey, int32_t width,
                                int32_t height) {
    draw_picture(art, grey, width, height, OUTLINE_CLOSING_PICTURE);
}
