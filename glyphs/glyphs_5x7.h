// A small bitmap font of 5x7 glyphs for text drawn outside the show's frame
// (the Linux setup dialog without its TrueType font, the time overlay).
#pragma once

constexpr int GLYPH_W = 5, GLYPH_H = 7;

struct Glyph5x7 {
    char c;
    const char* rows[GLYPH_H];   // GLYPH_W characters each, '#' is ink
};

// The glyph of c; a box for a character without one.
const Glyph5x7& glyph_5x7(char c);
