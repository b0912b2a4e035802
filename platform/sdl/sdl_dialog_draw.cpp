// The dialog's layout and look: the six controls of the setup dialog template
// at their positions, drawn in the classic three-dimensional style that the
// template's DS_3DLOOK asks for.
#include <algorithm>

#include "platform/sdl/sdl_dialog.h"

namespace {

// The template: a 119 x 62 client area inside a one-pixel border and a sunken
// client edge; controls in dialog units (x, y, w, h).
constexpr int BORDER = 1, CLIENT_EDGE = 2, FRAME = BORDER + CLIENT_EDGE;
constexpr int DIALOG_W = 119, DIALOG_H = 62;
// The row the "native resolution" box adds below the buttons.
constexpr int NATIVE_ROW_H = 12;
struct Template {
    int x, y, w, h;
};
constexpr Template DEMO = {3, 45, 34, 13}, DIE = {80, 45, 34, 13}, COMBO = {48, 17, 66, 66},
                   CHECK = {34, 33, 49, 10}, RESOLUTION = {3, 19, 34, 8},
                   TITLE = {3, 3, 111, 12}, NATIVE = {34, 60, 80, 10};

// Classic system colours, 0xRRGGBB.
constexpr Uint32 FACE = 0xD4D0C8, HIGHLIGHT = 0xFFFFFF, SHADOW = 0x808080,
                 DARK_SHADOW = 0x404040, WINDOW = 0xFFFFFF, FRAME_COLOUR = 0x000000,
                 TEXT = 0x000000, SELECTION = 0x0A246A, SELECTION_TEXT = 0xFFFFFF,
                 TRACK = 0xE8E6E2;

// The dialog manager's MulDiv: rounded to nearest.
int to_pixels_x(int units, int base_x) { return (units * base_x + 2) / 4; }
// Adding half the divisor rounds to nearest for the non-negative sizes used here: 13 units at base
// 15 give 199 / 8 = 24.
int to_pixels_y(int units, int base_y) { return (units * base_y + 4) / 8; }

// Template positions count from the client area, so FRAME shifts them into window coordinates.
// Sizes are scaled on their own, without the shift.
DialogRect place(const Template& t, int base_x, int base_y) {
    return {FRAME + to_pixels_x(t.x, base_x), FRAME + to_pixels_y(t.y, base_y),
            to_pixels_x(t.w, base_x), to_pixels_y(t.h, base_y)};
}

// A small r can come out with a zero or negative size; fill skips such rectangles.
DialogRect inset(const DialogRect& r, int d) {
    return {r.x + d, r.y + d, r.w - 2 * d, r.h - 2 * d};
}

Uint32 map(SDL_Surface* s, Uint32 rgb) {
    return SDL_MapRGB(s->format, Uint8(rgb >> 16), Uint8(rgb >> 8), Uint8(rgb));
}

// SDL_FillRect also respects the surface's clip rectangle, so a clip left set would cut off later
// fills.
void fill(SDL_Surface* s, const DialogRect& r, Uint32 rgb) {
    if (r.w <= 0 || r.h <= 0) return;
    SDL_Rect sr = {r.x, r.y, r.w, r.h};
    SDL_FillRect(s, &sr, map(s, rgb));
}

// One-pixel outline: top and left in one colour, bottom and right in another.
void outline(SDL_Surface* s, const DialogRect& r, Uint32 top_left, Uint32 bottom_right) {
    fill(s, {r.x, r.y, r.w, 1}, top_left);
    fill(s, {r.x, r.y, 1, r.h}, top_left);
    // Drawn after the top and left lines, these two own the top-right and bottom-left corner
    // pixels.
    fill(s, {r.x, r.y + r.h - 1, r.w, 1}, bottom_right);
    fill(s, {r.x + r.w - 1, r.y, 1, r.h}, bottom_right);
}

// The edge is two pixels thick, which is why callers inset by 2 to reach the area inside it.
void sunken_edge(SDL_Surface* s, const DialogRect& r) {
    outline(s, r, SHADOW, HIGHLIGHT);
    outline(s, inset(r, 1), DARK_SHADOW, FACE);
}

void raised_edge(SDL_Surface* s, const DialogRect& r) {
    outline(s, r, HIGHLIGHT, DARK_SHADOW);
    outline(s, inset(r, 1), FACE, SHADOW);
}

// A push button's face; `pressed` draws it held down (its content one pixel
// lower right, returned as the offset to use).
int button_face(SDL_Surface* s, const DialogRect& r, bool framed, bool pressed) {
    fill(s, r, FACE);
    DialogRect inner = r;
    // The black frame takes the outermost pixel and moves the bevel inwards. A pressed button gets
    // it even when `framed` is false.
    if (framed || pressed) {
        outline(s, r, FRAME_COLOUR, FRAME_COLOUR);
        inner = inset(r, 1);
    }
    if (pressed) {
        outline(s, inner, SHADOW, SHADOW);
        return 1;
    }
    raised_edge(s, inner);
    return 0;
}

// Text larger than r gives a negative margin and starts outside r; no clip is set here, so it is
// cut only at the surface's edge.
void centred_text(SDL_Surface* s, const DialogText& text, const DialogRect& r, const char* t,
                  int offset) {
    int x = r.x + (r.w - text_width(text, t)) / 2, y = r.y + (r.h - text_height(text)) / 2;
    draw_text(s, text, x + offset, y + offset, t, TEXT);
}

// A solid triangle seven dots wide and four high, pointing up or down, centred
// in r and scaled with it.
void arrow(SDL_Surface* s, const DialogRect& r, bool down, int offset) {
    // One dot is one pixel up to a width of 33 and two from 34 on; the minimum of 1 keeps the
    // arrow visible in a narrower button.
    int k = std::max(1, r.w / 17);
    int x0 = r.x + (r.w - 7 * k) / 2 + offset, y0 = r.y + (r.h - 4 * k) / 2 + offset;
    for (int i = 0; i < 4; ++i) {
        // The rows are 7, 5, 3 and 1 dots wide. Pointing down, the widest is on top; pointing up,
        // the order is mirrored.
        int row = down ? i : 3 - i;   // i = 0 is the widest row
        fill(s, {x0 + i * k, y0 + row * k, (7 - 2 * i) * k, k}, TEXT);
    }
}

// The classic 7 x 7 check mark.
const char* const CHECK_MARK[7] = {"......#", ".....##", "#...###", "##.###.",
                                   "#####..", ".###...", "..#...."};

void check_mark(SDL_Surface* s, const DialogRect& r) {
    // Dividing by 9 rather than 7 leaves about a dot of margin on each side: a 9-pixel square
    // gives k = 1 and starts the mark one pixel in.
    int k = std::max(1, r.w / 9);
    int x0 = r.x + (r.w - 7 * k) / 2, y0 = r.y + (r.h - 7 * k) / 2;
    for (int row = 0; row < 7; ++row)
        for (int col = 0; col < 7; ++col)
            if (CHECK_MARK[row][col] == '#') fill(s, {x0 + col * k, y0 + row * k, k, k}, TEXT);
}

// A control dragged off while the button is down looks released but stays `pressed`, so it sinks
// again when the pointer returns.
bool held(const DialogView& v, DialogItem item) { return v.pressed == item && v.pressed_inside; }

// The focus mark: a dotted rectangle, every other pixel of its outline, in
// the colour of the text it surrounds.
void focus_mark(SDL_Surface* s, const DialogRect& r, Uint32 rgb = TEXT) {
    for (int x = r.x; x < r.x + r.w; x += 2) {
        fill(s, {x, r.y, 1, 1}, rgb);
        fill(s, {x, r.y + r.h - 1, 1, 1}, rgb);
    }
    for (int y = r.y; y < r.y + r.h; y += 2) {
        fill(s, {r.x, y, 1, 1}, rgb);
        fill(s, {r.x + r.w - 1, y, 1, 1}, rgb);
    }
}

// The push button Enter presses, drawn with the default frame: the focused
// one, or "Demo" while the focus is elsewhere.
DialogItem default_button(const DialogView& v) { return v.focus == ITEM_DIE ? ITEM_DIE : ITEM_DEMO; }

void draw_button(SDL_Surface* s, const DialogText& text, const DialogRect& r, const char* label,
                 DialogItem item, const DialogView& v) {
    const int offset = button_face(s, r, default_button(v) == item, held(v, item));
    centred_text(s, text, r, label, offset);
    if (v.focus == item) focus_mark(s, {r.x + 4 + offset, r.y + 4 + offset, r.w - 8, r.h - 8});
}

void draw_combo(SDL_Surface* s, const DialogLayout& l, const DialogText& text,
                const DialogView& v) {
    const DialogRect& c = l.combo;
    sunken_edge(s, c);
    DialogRect inner = inset(c, 2);
    fill(s, inner, WINDOW);
    DialogRect drop = {inner.x + inner.w - l.arrow_width, inner.y, l.arrow_width, inner.h};
    arrow(s, drop, true, button_face(s, drop, false, v.list_open));
    const DialogRect field = {inner.x, inner.y, inner.w - l.arrow_width, inner.h};
    // Focused and closed, the field shows its mode highlighted inside the mark.
    const bool focused = v.focus == ITEM_COMBO && !v.list_open;
    if (focused) fill(s, inset(field, 1), SELECTION);
    if (v.selection >= 0 && uint32_t(v.selection) < v.count) {
        SDL_Rect clip = {field.x, field.y, field.w, field.h};
        SDL_SetClipRect(s, &clip);
        draw_text(s, text, field.x + 2, field.y + (field.h - text_height(text)) / 2,
                  v.texts[v.selection], focused ? SELECTION_TEXT : TEXT);
        SDL_SetClipRect(s, nullptr);
    }
    if (focused) focus_mark(s, inset(field, 1), SELECTION_TEXT);
}

void draw_check(SDL_Surface* s, const DialogLayout& l, const DialogText& text,
                const DialogView& v, const DialogRect& c, DialogItem item, bool checked,
                const char* label) {
    DialogRect box = {c.x, c.y + (c.h - l.check_box) / 2, l.check_box, l.check_box};
    sunken_edge(s, box);
    // Held down, the box turns grey as a push button would.
    fill(s, inset(box, 2), held(v, item) ? FACE : WINDOW);
    if (checked) check_mark(s, inset(box, 2));
    const int label_x = box.x + box.w + 4, label_y = c.y + (c.h - text_height(text)) / 2;
    draw_text(s, text, label_x, label_y, label, TEXT);
    if (v.focus == item)
        focus_mark(s, {label_x - 2, label_y - 1, text_width(text, label) + 4,
                       text_height(text) + 2});
}

}  // namespace

DialogLayout dialog_layout(const DialogText& text, bool native) {
    const int base_x = std::max(1, text_average_width(text)), base_y = text_height(text);
    DialogLayout l;
    l.width = 2 * FRAME + to_pixels_x(DIALOG_W, base_x);
    l.height = 2 * FRAME + to_pixels_y(DIALOG_H + (native ? NATIVE_ROW_H : 0), base_y);
    l.native = native ? place(NATIVE, base_x, base_y) : DialogRect{0, 0, 0, 0};
    l.demo = place(DEMO, base_x, base_y);
    l.die = place(DIE, base_x, base_y);
    l.check = place(CHECK, base_x, base_y);
    l.resolution = place(RESOLUTION, base_x, base_y);
    l.title = place(TITLE, base_x, base_y);
    // A drop-down list's template height is the field and its dropped list
    // together; the field itself is as high as its font needs.
    DialogRect combo = place(COMBO, base_x, base_y);
    l.combo = {combo.x, combo.y, combo.w, base_y + 8};
    l.list_height = combo.h - l.combo.h;
    l.check_box = std::min(l.check.h, base_y);
    l.arrow_width = base_y + 4;
    l.item_height = base_y + 2;
    return l;
}

DialogList list_layout(const DialogLayout& l, uint32_t count) {
    DialogList list;
    // The 2 is the list's one-pixel border above and below. With 101 pixels of room and 17-pixel
    // items, (101 - 2) / 17 gives 5 rows.
    const int most = std::max(1, (l.list_height - 2) / l.item_height);
    // An empty list still gets one blank row. The limits are applied while the count is unsigned,
    // so a huge one cannot turn negative in the conversion to int.
    list.rows = int(std::min<uint32_t>(std::max<uint32_t>(count, 1), uint32_t(most)));
    list.scroll_bar = count > uint32_t(most);
    list.width = l.combo.w;
    list.height = list.rows * l.item_height + 2;
    const int bar_x = list.width - 1 - l.arrow_width;
    // Capping each arrow at a third of the inner height leaves the track at least the last third,
    // even in a list of one row. The parts are computed without a scroll bar too; scroll_bar says
    // whether they count.
    const int arrow_h = std::min(l.arrow_width, (list.height - 2) / 3);
    list.up = {bar_x, 1, l.arrow_width, arrow_h};
    list.down = {bar_x, list.height - 1 - arrow_h, l.arrow_width, arrow_h};
    list.track = {bar_x, 1 + arrow_h, l.arrow_width, list.height - 2 - 2 * arrow_h};
    return list;
}

// Drawing and the mouse's page scrolling both use this rectangle, so a click above or below the
// visible thumb pages the right way.
DialogRect list_thumb(const DialogList& list, const DialogView& v) {
    const int rows = list.rows, hidden = int(v.count) - rows;
    // With nothing hidden the thumb fills the track; returning here also avoids dividing by zero
    // below.
    if (!list.scroll_bar || hidden <= 0) return list.track;
    // The thumb's share of the track is that of the visible rows, but at least half the bar's
    // width so it can still be seen. For 5 of 20 rows on a 47-pixel track, 19 wide, it is max(9,
    // 11) = 11 high.
    int h = std::max(list.track.w / 2, list.track.h * rows / int(v.count));
    // Multiplying before dividing keeps the precision. At the last position, list_top equals
    // hidden and the thumb ends flush with the track: 36 * 15 / 15 = 36, and 36 + 11 = 47.
    int y = list.track.y + (list.track.h - h) * v.list_top / hidden;
    return {list.track.x, y, list.track.w, h};
}

void draw_dialog(SDL_Surface* s, const DialogLayout& l, const DialogText& text,
                 const DialogView& v) {
    fill(s, {0, 0, l.width, l.height}, FACE);
    outline(s, {0, 0, l.width, l.height}, FRAME_COLOUR, FRAME_COLOUR);
    sunken_edge(s, {BORDER, BORDER, l.width - 2 * BORDER, l.height - 2 * BORDER});

    // The title line: centred, at the top of its own sunken edge.
    sunken_edge(s, l.title);
    DialogRect title = inset(l.title, 2);
    draw_text(s, text, title.x + (title.w - text_width(text, "Quorvane/Tessaryl")) / 2, title.y,
              "Quorvane/Tessaryl", TEXT);
    draw_text(s, text, l.resolution.x, l.resolution.y, "Resolution", TEXT);
    draw_combo(s, l, text, v);
    draw_check(s, l, text, v, l.check, ITEM_CHECK, v.windowed, "Windowed");
    if (v.offers_native)
        draw_check(s, l, text, v, l.native, ITEM_NATIVE, v.native, "native resolution");
    draw_button(s, text, l.demo, "Demo", ITEM_DEMO, v);
    draw_button(s, text, l.die, "Die", ITEM_DIE, v);
}

void draw_list(SDL_Surface* s, const DialogLayout& l, const DialogList& list,
               const DialogText& text, const DialogView& v) {
    fill(s, {0, 0, list.width, list.height}, WINDOW);
    outline(s, {0, 0, list.width, list.height}, FRAME_COLOUR, FRAME_COLOUR);
    const int text_w = list.width - 2 - (list.scroll_bar ? l.arrow_width : 0);
    for (int row = 0; row < list.rows; ++row) {
        int32_t i = v.list_top + row;
        // Only an empty list gets here with a row to spare; it stays blank.
        if (i < 0 || uint32_t(i) >= v.count) break;
        DialogRect r = {1, 1 + row * l.item_height, text_w, l.item_height};
        bool hot = i == v.list_hot;
        if (hot) fill(s, r, SELECTION);
        // Long texts are cut at the row's edge, before the border or the scroll bar.
        SDL_Rect clip = {r.x, r.y, r.w, r.h};
        SDL_SetClipRect(s, &clip);
        draw_text(s, text, r.x + 2, r.y + (r.h - text_height(text)) / 2, v.texts[i],
                  hot ? SELECTION_TEXT : TEXT);
        SDL_SetClipRect(s, nullptr);
    }
    if (!list.scroll_bar) return;
    fill(s, list.track, TRACK);
    arrow(s, list.up, false, button_face(s, list.up, false, false));
    arrow(s, list.down, true, button_face(s, list.down, false, false));
    // Drawn last so that it covers the track. It has no content to shift, so the returned offset
    // is dropped.
    button_face(s, list_thumb(list, v), false, false);
}
