// Text from the 512x256 font sheet: 16 x 8 cells of 32x32 in character-code
// order, codes 0 to 31 left empty. Texts end with '@', which is never drawn.
#include "fx2d/fx2d.h"

#include "common/types.h"

namespace {

constexpr int32_t CELL = 32;
constexpr int32_t CELLS_PER_ROW = FONT_WIDTH / CELL;
constexpr int32_t FIRST_CODE = 32;
constexpr int32_t LAST_CODE = 127;
constexpr int32_t TEXT_LIMIT = 250;   // characters examined at most
constexpr char TERMINATOR = '@';

}  // namespace

void draw_glyph(uint32_t* destination, const uint32_t* font, int32_t x, int32_t y, char ch,
                int32_t pitch) {
    const int32_t code = int32_t(static_cast<unsigned char>(ch));
    if (code < FIRST_CODE || code > LAST_CODE) return;   // no cell on the sheet
    const int32_t cell = code - FIRST_CODE;
    const int32_t top = (cell / CELLS_PER_ROW + FIRST_CODE / CELLS_PER_ROW) * CELL;
    const int32_t left = (cell % CELLS_PER_ROW) * CELL;
    for (int32_t r = 0; r < CELL; ++r) {
        const uint32_t* texels = font + (top + r) * FONT_WIDTH + left;
        uint32_t* out = destination + (y + r) * pitch + x;
        for (int32_t c = 0; c < CELL; ++c)
            if (texels[c] != 0) out[c] = texels[c];
    }
}

void draw_text(uint32_t* destination, const uint32_t* font, int32_t x, int32_t y,
               int32_t advance, const char* text, int32_t pitch) {
    // The right-edge test uses the advance, not the cell width: with an
    // advance below 32 the last glyph may reach past the row's end. A zero
    // byte is no character of a text; stopping there keeps a C string that
    // lacks its '@' from being read past its end.
    for (int32_t i = 0; i < TEXT_LIMIT; ++i, x += advance) {
        if (text[i] == TERMINATOR || text[i] == '\0') return;
        if (x + advance <= pitch && x >= 0) draw_glyph(destination, font, x, y, text[i], pitch);
    }
}
