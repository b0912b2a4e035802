// The SDL setup dialog's pieces: its text (a TrueType font or built-in glyphs),
// its layout in pixels scaled from the template's dialog units, and drawing.
// Shared by sdl_dialog*.cpp only; main thread.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>

// ---- Text (sdl_dialog_text.cpp) ---------------------------------------------
struct DialogText {
    TTF_Font* ttf;     // null: the built-in glyphs
    bool ttf_started;  // TTF_Init succeeded and needs its TTF_Quit
    int scale;         // built-in glyphs: pixels per glyph dot
};

// Opens DejaVu Sans at the template's 8 points (96 dpi), or falls back to the
// built-in glyphs when SDL_ttf or the font file is missing. TESSARYL_DIALOG_FONT
// names another font file ("none" forces the built-in glyphs).
DialogText dialog_text_open();
void dialog_text_close(DialogText& text);
// Height of a line: the font's ascent plus descent.
int text_height(const DialogText& text);
int text_width(const DialogText& text, const char* s);
// The font's average character width as the dialog manager measures it, the
// horizontal dialog base unit.
int text_average_width(const DialogText& text);
// Text in colour rgb (0xRRGGBB), its line's top-left corner at (x, y), clipped to
// the surface.
void draw_text(SDL_Surface* surface, const DialogText& text, int x, int y, const char* s,
               Uint32 rgb);

// ---- Layout (sdl_dialog_draw.cpp) -------------------------------------------
struct DialogRect {
    int x, y, w, h;
};

inline bool rect_contains(const DialogRect& r, int x, int y) {
    return x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h;
}

// Window coordinates in pixels. The template's dialog units become pixels the
// way the dialog manager scales them: x * base_x / 4 and y * base_y / 8, rounded.
struct DialogLayout {
    int width, height;   // the window, with its border and sunken client edge
    DialogRect demo, die, combo, check, resolution, title;
    DialogRect native;   // the "native resolution" box, below the buttons; empty without it
    int check_box;       // side of the check box's square
    int arrow_width;     // the combo's drop button and the list's scroll bar
    int item_height;     // one line of the drop-down list
    int list_height;     // room the template gives the dropped list below the field
};
// With `native` the dialog grows by a row below the buttons for the "native
// resolution" check box; the template's controls stay where they are.
DialogLayout dialog_layout(const DialogText& text, bool native);

// The dropped list of modes: rows shown, first row shown, highlighted row.
struct DialogList {
    int width, height;   // its own window
    int rows;
    bool scroll_bar;
    DialogRect up, down, track;   // scroll bar parts, list window coordinates
};
DialogList list_layout(const DialogLayout& layout, uint32_t count);

// The controls that take the keyboard, in the template's order, which is the
// order Tab goes round them; the "native resolution" box, where there is one,
// comes last.
enum DialogItem { ITEM_NONE, ITEM_DEMO, ITEM_DIE, ITEM_COMBO, ITEM_CHECK, ITEM_NATIVE };
constexpr int DIALOG_TAB_STOPS = 4;   // ITEM_DEMO .. ITEM_CHECK, and ITEM_NATIVE when offered

// What the user has done so far.
struct DialogView {
    const char* const* texts;
    uint32_t count;
    int32_t selection;    // -1 only for an empty list
    bool windowed;
    bool offers_native;   // the "native resolution" box is there
    bool native;
    bool list_open;
    int32_t list_top;     // first row shown in the dropped list
    int32_t list_hot;     // row under the pointer or the keyboard, -1 none
    DialogItem pressed;   // control held down by the mouse
    bool pressed_inside;  // ... and the pointer is still over it
    DialogItem focus;     // the control that has the keyboard: "Demo" at first
    int32_t selection_before_list;   // put back when Escape closes the list
};

void draw_dialog(SDL_Surface* surface, const DialogLayout& layout, const DialogText& text,
                 const DialogView& view);
void draw_list(SDL_Surface* surface, const DialogLayout& layout, const DialogList& list,
               const DialogText& text, const DialogView& view);
// The thumb of the list's scroll bar, list window coordinates.
DialogRect list_thumb(const DialogList& list, const DialogView& view);
