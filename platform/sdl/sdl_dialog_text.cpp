// The dialog's text: DejaVu Sans through SDL_ttf, or, without the font, a small
// set of built-in 5x7 glyphs that covers every text the dialog can show (its
// labels and the mode texts "  WxH").
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

#include "platform/sdl/sdl_dialog.h"
#include "glyphs/glyphs_5x7.h"

namespace {

// Where Debian's fonts-dejavu-core and other distributions put the font.
const char* const FONT_PATHS[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/TTF/DejaVuSans.ttf",
    "/usr/share/fonts/dejavu-sans-fonts/DejaVuSans.ttf",
};
// "MS Shell Dlg" 8 point at the 96 dpi the template's layout assumes.
constexpr int FONT_POINTS = 8;
constexpr unsigned FONT_DPI = 96;

constexpr int GLYPH_ADVANCE = GLYPH_W + 1;
constexpr int GLYPH_LINE = GLYPH_H + 3;   // room above and below, like a font's ascent/descent
constexpr int GLYPH_TOP = 1;              // rows above the glyph in its line
constexpr int GLYPH_SCALE = 2;

bool file_exists(const char* path) {
    struct stat st;
    return stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

const char* font_path() {
    const char* chosen = std::getenv("TESSARYL_DIALOG_FONT");
    if (chosen && *chosen) return file_exists(chosen) ? chosen : nullptr;
    for (const char* p : FONT_PATHS)
        if (file_exists(p)) return p;
    return nullptr;
}

void draw_glyphs(SDL_Surface* surface, int scale, int x, int y, const char* s, Uint32 colour) {
    for (; *s; ++s, x += GLYPH_ADVANCE * scale) {
        if (*s == ' ') continue;
        const Glyph5x7& g = glyph_5x7(*s);
        for (int row = 0; row < GLYPH_H; ++row)
            for (int col = 0; col < GLYPH_W; ++col)
                if (g.rows[row][col] == '#') {
                    SDL_Rect dot = {x + col * scale, y + (GLYPH_TOP + row) * scale, scale, scale};
                    SDL_FillRect(surface, &dot, colour);
                }
    }
}

}  // namespace

DialogText dialog_text_open() {
    DialogText text = {nullptr, false, GLYPH_SCALE};
    const char* path = font_path();
    if (!path) return text;
    if (!TTF_WasInit()) {
        if (TTF_Init() != 0) return text;
        text.ttf_started = true;
    }
    text.ttf = TTF_OpenFontDPI(path, FONT_POINTS, FONT_DPI, FONT_DPI);
    if (!text.ttf && text.ttf_started) {
        TTF_Quit();
        text.ttf_started = false;
    }
    return text;
}

void dialog_text_close(DialogText& text) {
    if (text.ttf) TTF_CloseFont(text.ttf);
    if (text.ttf_started) TTF_Quit();
    text = DialogText{nullptr, false, GLYPH_SCALE};
}

int text_height(const DialogText& text) {
    return text.ttf ? TTF_FontHeight(text.ttf) : GLYPH_LINE * text.scale;
}

int text_width(const DialogText& text, const char* s) {
    if (!text.ttf) return int(std::strlen(s)) * GLYPH_ADVANCE * text.scale;
    int w = 0, h = 0;
    return TTF_SizeUTF8(text.ttf, s, &w, &h) == 0 ? w : 0;
}

int text_average_width(const DialogText& text) {
    // The dialog manager's measure: the width of the 52 Latin letters, halved
    // to the average of one letter, rounded.
    const char* letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    return (text_width(text, letters) / 26 + 1) / 2;
}

void draw_text(SDL_Surface* surface, const DialogText& text, int x, int y, const char* s,
               Uint32 rgb) {
    if (!*s) return;
    Uint32 mapped = SDL_MapRGB(surface->format, Uint8(rgb >> 16), Uint8(rgb >> 8), Uint8(rgb));
    if (!text.ttf) {
        draw_glyphs(surface, text.scale, x, y, s, mapped);
        return;
    }
    SDL_Color colour = {Uint8(rgb >> 16), Uint8(rgb >> 8), Uint8(rgb), 255};
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(text.ttf, s, colour);
    if (!rendered) return;
    SDL_Rect at = {x, y, rendered->w, rendered->h};
    SDL_BlitSurface(rendered, nullptr, surface, &at);
    SDL_FreeSurface(rendered);
}
