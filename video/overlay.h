// The viewer's overlay: one line of 5x7 text on a black box at the top left of
// the display-size picture. The presenter lays it over each output row after
// scaling and before conversion, so it never enters the 320x240 frame (nor a
// capture or a golden). Main thread only.
#pragma once

#include <cstdint>

constexpr int OVERLAY_TEXT = 64;

struct Overlay {
    bool visible;
    char text[OVERLAY_TEXT];   // NUL-terminated; characters without a glyph show as boxes
    int32_t scale;             // display pixels per glyph dot
    int32_t width;             // display width
    uint32_t* row;             // `width` pixels of scratch, from overlay_open to overlay_close
};

// For a display of width x height: the scale grows with the display (2 at 640x480).
void overlay_open(Overlay& overlay, int32_t width, int32_t height);
void overlay_close(Overlay& overlay);
// The box's height in display rows (for the text of the moment).
int32_t overlay_height(const Overlay& overlay);
// The pixels to convert for output row y: `pixels` itself where the overlay is
// hidden or misses the row, else the scratch row holding a copy with the
// overlay laid over it. `pixels` is left as it is.
const uint32_t* overlay_row(Overlay& overlay, int32_t y, const uint32_t* pixels);
