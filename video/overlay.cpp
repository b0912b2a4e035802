/*
 * Builds the overlay one display row at a time. overlay_open fixes the scale and allocates the
 * scratch row that overlay_row composes into, until overlay_close releases it. Each composed row
 * overwrites the one before, so a returned scratch row must be used before the next call.
 */
#include "video/overlay.h"

#include <cstring>

#include "common/memory.h"
#include "glyphs/glyphs_5x7.h"

namespace {

constexpr uint32_t INK = 0xFFFFFF;
constexpr uint32_t BOX = 0x000000;
constexpr int32_t MARGIN = 4;     // glyph dots from the display's corner to the box
constexpr int32_t PADDING = 2;    // glyph dots from the box's edge to the text
constexpr int32_t ADVANCE = GLYPH_W + 1;

int32_t text_length(const Overlay& o) {
    int32_t n = 0;
    while (n < OVERLAY_TEXT && o.text[n]) ++n;
    return n;
}

}  // namespace

void overlay_open(Overlay& o, int32_t width, int32_t height) {
    o.visible = false;
    o.text[0] = '\0';
    o.width = width > 0 ? width : 0;
    // The smaller whole ratio wins: 1920x1080 gives 6 and 4, so the scale is 4.
    const int32_t by_width = width / 320, by_height = height / 240;
    o.scale = by_width < by_height ? by_width : by_height;
    if (o.scale < 1) o.scale = 1;
    o.row = alloc_array<uint32_t>(size_t(o.width));
}

void overlay_close(Overlay& o) {
    // The count must match the allocation, so width may not change while the overlay is open.
    release_array(o.row, size_t(o.width));
    o.row = nullptr;
}

int32_t overlay_height(const Overlay& o) { return (GLYPH_H + 2 * PADDING) * o.scale; }

const uint32_t* overlay_row(Overlay& o, int32_t y, const uint32_t* pixels) {
    if (!o.visible || !o.row) return pixels;
    const int32_t s = o.scale;
    const int32_t top = MARGIN * s, left = MARGIN * s;
    const int32_t line = y - top;
    if (line < 0 || line >= overlay_height(o)) return pixels;
    const int32_t n = text_length(o);
    // The last glyph has no gap after it, hence the - 1. Empty text still leaves a box 3 dots
    // wide.
    int32_t right = left + (n * ADVANCE - 1 + 2 * PADDING) * s;
    if (right > o.width) right = o.width;
    if (left >= right) return pixels;
    std::memcpy(o.row, pixels, size_t(o.width) * sizeof(uint32_t));
    for (int32_t x = left; x < right; ++x) o.row[x] = BOX;
    const int32_t glyph_row = line / s - PADDING;
    if (glyph_row < 0 || glyph_row >= GLYPH_H) return o.row;
    for (int32_t i = 0; i < n; ++i) {
        const char* dots = glyph_5x7(o.text[i]).rows[glyph_row];
        if (o.text[i] == ' ') continue;
        const int32_t x0 = left + (PADDING + i * ADVANCE) * s;
        for (int32_t col = 0; col < GLYPH_W; ++col) {
            if (dots[col] != '#') continue;
            for (int32_t k = 0; k < s; ++k) {
                const int32_t x = x0 + col * s + k;
                if (x < right) o.row[x] = INK;
            }
        }
    }
    return o.row;
}
