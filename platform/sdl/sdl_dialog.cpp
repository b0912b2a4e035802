// The setup dialog on SDL: a borderless window centred on the desktop with the
// controls of the dialog template, drawn in software into the window surface.
// The dropped list of modes is a pop-up window of its own below the field, as
// a drop-down list's is.
//
// The Linux program's dialog also has a "native resolution" check box, in a
// row of its own below the buttons (the Windows template has no room for it).
//
// Mouse: the field or its button opens and closes the list, a row picks a mode,
// a click toggles "Windowed" or "native resolution" and presses "Demo" or "Die"
// (on release, over the control that was pressed); a clicked control takes the
// keyboard.
// Keys, as in a standard dialog: the keyboard starts on "Demo"; Tab and
// Shift+Tab go round "Demo", "Die", the mode list, "Windowed" and "native
// resolution" (the focused one drawn with a dotted mark); Up, Down, Left and Right move between them
// too, or, on the mode list, change the mode (also Home, End, Page Up, Page
// Down); Alt+Down, Alt+Up and F4 open and close the list, in which the arrows
// move and Enter keeps the mode; Space presses the focused button or toggles
// the focused check box; Enter presses the focused button, elsewhere "Demo"; Escape
// closes an open list (the mode it had comes back), otherwise it is "Die".
// Closing the window, SIGINT and SIGTERM are "Die".
#include <algorithm>
#include <cstring>

#include "platform/sdl/sdl_dialog.h"
#include "platform/sdl/sdl_internal.h"

namespace {

// The window's name for the window system; the dialog itself has no caption.
const char* const DIALOG_NAME = "Quorvane/Tessaryl";
constexpr int WHEEL_ROWS = 3;
constexpr int IDLE_MS = 10;   // between two looks at the event queue and the signal

struct Dialog {
    DialogText text;
    DialogLayout layout;
    DialogList list;
    DialogView view;
    SDL_Window* window;
    SDL_Window* popup;   // the dropped list while it is open
    bool dirty;
    bool done;
    bool focus_asked;    // the keyboard focus was asked for once the window showed
    DialogResult result;
};

// The dropped list in dialog window coordinates: right below the field.
DialogRect list_rect(const Dialog& d) {
    const DialogRect& c = d.layout.combo;
    return {c.x, c.y + c.h, d.list.width, d.list.height};
}

DialogItem item_at(const DialogLayout& l, int x, int y) {
    if (rect_contains(l.demo, x, y)) return ITEM_DEMO;
    if (rect_contains(l.die, x, y)) return ITEM_DIE;
    if (rect_contains(l.combo, x, y)) return ITEM_COMBO;
    if (rect_contains(l.check, x, y)) return ITEM_CHECK;
    if (rect_contains(l.native, x, y)) return ITEM_NATIVE;
    return ITEM_NONE;
}

int32_t last_top(const Dialog& d) { return std::max(0, int32_t(d.view.count) - d.list.rows); }

void scroll_to(Dialog& d, int32_t top) {
    d.view.list_top = std::min(std::max(top, 0), last_top(d));
    d.dirty = true;
}

void select_mode(Dialog& d, int32_t i) {
    if (d.view.count == 0) return;
    DialogView& v = d.view;
    v.selection = std::min(std::max(i, 0), int32_t(v.count) - 1);
    v.list_hot = v.selection;
    if (v.selection < v.list_top) scroll_to(d, v.selection);
    if (v.selection >= v.list_top + d.list.rows) scroll_to(d, v.selection - d.list.rows + 1);
    d.dirty = true;
}

void close_list(Dialog& d) {
    if (d.popup) {
        SDL_DestroyWindow(d.popup);
        // The keys went to the list while it was open.
        SDL_SetWindowInputFocus(d.window);
    }
    d.popup = nullptr;
    d.view.list_open = false;
    d.dirty = true;
}

void open_list(Dialog& d) {
    d.view.selection_before_list = d.view.selection;
    int wx = 0, wy = 0;
    SDL_GetWindowPosition(d.window, &wx, &wy);
    DialogRect r = list_rect(d);
    d.popup = SDL_CreateWindow("", wx + r.x, wy + r.y, r.w, r.h,
                               SDL_WINDOW_BORDERLESS | SDL_WINDOW_POPUP_MENU |
                                   SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_SKIP_TASKBAR);
    if (!d.popup) return;   // no list, but the keys still change the mode
    d.view.list_open = true;
    select_mode(d, d.view.selection);
    d.dirty = true;
}

void finish(Dialog& d, DialogResult result) {
    d.result = result;
    d.done = true;
}

void activate(Dialog& d, DialogItem item) {
    if (item == ITEM_DEMO) finish(d, DIALOG_DEMO);
    if (item == ITEM_DIE) finish(d, DIALOG_DIE);
    if (item == ITEM_CHECK) {
        d.view.windowed = !d.view.windowed;
        d.dirty = true;
    }
    if (item == ITEM_NATIVE) {
        d.view.native = !d.view.native;
        d.dirty = true;
    }
}

// The next control in Tab order (step 1) or the one before (step -1).
void move_focus(Dialog& d, int step) {
    const int stops = DIALOG_TAB_STOPS + (d.view.offers_native ? 1 : 0);
    const int at = int(d.view.focus) - int(ITEM_DEMO);
    const int next = (at + step + stops) % stops;
    d.view.focus = DialogItem(int(ITEM_DEMO) + next);
    d.dirty = true;
}

// Home, End, Page Up, Page Down and the arrows on the mode list, open or not:
// true when the key was one of them.
bool list_move(Dialog& d, SDL_Keycode key) {
    const int32_t at = d.view.selection, page = std::max(1, d.list.rows - 1);
    switch (key) {
    case SDLK_UP: case SDLK_LEFT: select_mode(d, at - 1); return true;
    case SDLK_DOWN: case SDLK_RIGHT: select_mode(d, at + 1); return true;
    case SDLK_PAGEUP: select_mode(d, at - page); return true;
    case SDLK_PAGEDOWN: select_mode(d, at + page); return true;
    case SDLK_HOME: select_mode(d, 0); return true;
    case SDLK_END: select_mode(d, int32_t(d.view.count) - 1); return true;
    default: return false;
    }
}

// Alt+Down, Alt+Up and F4 open and close a drop-down list.
bool toggles_list(const SDL_Keysym& k) {
    if (k.sym == SDLK_F4) return true;
    return (k.mod & KMOD_ALT) != 0 && (k.sym == SDLK_DOWN || k.sym == SDLK_UP);
}

// Keys while the list is dropped: they move in it, keep or undo the choice.
void on_list_key(Dialog& d, const SDL_KeyboardEvent& k) {
    const SDL_Keycode key = k.keysym.sym;
    if (toggles_list(k.keysym) || key == SDLK_RETURN || key == SDLK_KP_ENTER) {
        close_list(d);
    } else if (key == SDLK_ESCAPE) {
        if (k.repeat) return;   // a held Escape closes the list, and no more
        select_mode(d, d.view.selection_before_list);
        close_list(d);
    } else if (key == SDLK_TAB) {
        close_list(d);
        move_focus(d, (k.keysym.mod & KMOD_SHIFT) ? -1 : 1);
    } else {
        list_move(d, key);
    }
}

void on_key(Dialog& d, const SDL_KeyboardEvent& k) {
    if (d.view.list_open) return on_list_key(d, k);
    const SDL_Keycode key = k.keysym.sym;
    const DialogItem focus = d.view.focus;
    if (focus == ITEM_COMBO) {
        if (toggles_list(k.keysym)) return open_list(d);
        if (list_move(d, key)) return;
    }
    switch (key) {
    case SDLK_TAB:
        move_focus(d, (k.keysym.mod & KMOD_SHIFT) ? -1 : 1);
        break;
    case SDLK_UP:
    case SDLK_LEFT:
        move_focus(d, -1);
        break;
    case SDLK_DOWN:
    case SDLK_RIGHT:
        move_focus(d, 1);
        break;
    case SDLK_SPACE:
        if (!k.repeat && focus != ITEM_COMBO) activate(d, focus);
        break;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        if (!k.repeat) finish(d, focus == ITEM_DIE ? DIALOG_DIE : DIALOG_DEMO);
        break;
    case SDLK_ESCAPE:
        finish(d, DIALOG_DIE);
        break;
    default:
        break;
    }
}

// The list row under (x, y), dialog coordinates; -1 outside the rows.
int32_t row_at(const Dialog& d, int x, int y) {
    DialogRect r = list_rect(d);
    int text_w = r.w - (d.list.scroll_bar ? d.layout.arrow_width : 0);
    if (!d.view.list_open || x < r.x + 1 || x >= r.x + text_w - 1 || y < r.y + 1) return -1;
    int row = (y - r.y - 1) / d.layout.item_height;
    int32_t i = d.view.list_top + row;
    if (row >= d.list.rows || uint32_t(i) >= d.view.count) return -1;
    return i;
}

void on_scroll_bar(Dialog& d, int x, int y) {
    DialogRect r = list_rect(d);
    x -= r.x;
    y -= r.y;
    const DialogList& l = d.list;
    if (rect_contains(l.up, x, y)) scroll_to(d, d.view.list_top - 1);
    if (rect_contains(l.down, x, y)) scroll_to(d, d.view.list_top + 1);
    if (rect_contains(l.track, x, y)) {
        DialogRect thumb = list_thumb(l, d.view);
        if (y < thumb.y) scroll_to(d, d.view.list_top - l.rows);
        if (y >= thumb.y + thumb.h) scroll_to(d, d.view.list_top + l.rows);
    }
}

void on_press(Dialog& d, int x, int y) {
    if (d.view.list_open) {
        // A press outside the list only closes it, as a click elsewhere does.
        if (rect_contains(list_rect(d), x, y)) {
            if (d.list.scroll_bar) on_scroll_bar(d, x, y);
        } else {
            close_list(d);
        }
        return;
    }
    DialogItem item = item_at(d.layout, x, y);
    if (item != ITEM_NONE && item != d.view.focus) {
        d.view.focus = item;
        d.dirty = true;
    }
    if (item == ITEM_COMBO) {
        open_list(d);
    } else if (item != ITEM_NONE) {
        d.view.pressed = item;
        d.view.pressed_inside = true;
        SDL_CaptureMouse(SDL_TRUE);
        d.dirty = true;
    }
}

void on_release(Dialog& d, int x, int y) {
    int32_t row = row_at(d, x, y);
    if (row >= 0) {
        select_mode(d, row);
        close_list(d);
    }
    if (d.view.pressed == ITEM_NONE) return;
    DialogItem item = d.view.pressed;
    bool inside = item_at(d.layout, x, y) == item;
    d.view.pressed = ITEM_NONE;
    SDL_CaptureMouse(SDL_FALSE);
    d.dirty = true;
    if (inside) activate(d, item);
}

void on_motion(Dialog& d, int x, int y) {
    int32_t row = row_at(d, x, y);
    if (row >= 0 && row != d.view.list_hot) {
        d.view.list_hot = row;
        d.dirty = true;
    }
    if (d.view.pressed != ITEM_NONE) {
        bool inside = item_at(d.layout, x, y) == d.view.pressed;
        d.dirty |= inside != d.view.pressed_inside;
        d.view.pressed_inside = inside;
    }
}

// Mouse positions arrive in the coordinates of the window they belong to; the
// dialog works in its own.
void to_dialog(const Dialog& d, Uint32 window_id, int* x, int* y) {
    if (d.popup && window_id == SDL_GetWindowID(d.popup)) {
        DialogRect r = list_rect(d);
        *x += r.x;
        *y += r.y;
    }
}

void handle(Dialog& d, const SDL_Event& e) {
    int x = 0, y = 0;
    switch (e.type) {
    case SDL_QUIT:
        finish(d, DIALOG_DIE);
        break;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE &&
            e.window.windowID == SDL_GetWindowID(d.window))
            finish(d, DIALOG_DIE);
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN)
            d.dirty = true;
        // X answers a focus request for a window that is not viewable yet with
        // BadMatch, which ends the program; under a window manager "shown" can
        // come before the window is viewable. The first exposure proves it is,
        // and without a window manager nobody else gives the focus.
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED && !d.focus_asked && !d.view.list_open &&
            e.window.windowID == SDL_GetWindowID(d.window)) {
            d.focus_asked = true;
            SDL_SetWindowInputFocus(d.window);
        }
        break;
    case SDL_KEYDOWN:
        on_key(d, e.key);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (e.button.button != SDL_BUTTON_LEFT) break;
        x = e.button.x;
        y = e.button.y;
        to_dialog(d, e.button.windowID, &x, &y);
        if (e.type == SDL_MOUSEBUTTONDOWN) on_press(d, x, y);
        else on_release(d, x, y);
        break;
    case SDL_MOUSEMOTION:
        x = e.motion.x;
        y = e.motion.y;
        to_dialog(d, e.motion.windowID, &x, &y);
        on_motion(d, x, y);
        break;
    case SDL_MOUSEWHEEL:
        if (d.view.list_open) scroll_to(d, d.view.list_top - WHEEL_ROWS * e.wheel.y);
        break;
    default:
        break;
    }
}

void redraw(Dialog& d) {
    if (SDL_Surface* s = SDL_GetWindowSurface(d.window)) {
        draw_dialog(s, d.layout, d.text, d.view);
        SDL_UpdateWindowSurface(d.window);
    }
    if (d.popup) {
        if (SDL_Surface* s = SDL_GetWindowSurface(d.popup)) {
            draw_list(s, d.layout, d.list, d.text, d.view);
            SDL_UpdateWindowSurface(d.popup);
        }
    }
    d.dirty = false;
}

bool create_window(Dialog& d) {
    SDL_Rect desktop;
    if (SDL_GetDisplayBounds(0, &desktop) != 0) return false;
    // Centred like the template's DS_CENTER, divisions truncating.
    int x = desktop.x + (desktop.w - d.layout.width) / 2;
    int y = desktop.y + (desktop.h - d.layout.height) / 2;
    d.window = SDL_CreateWindow(DIALOG_NAME, x, y, d.layout.width, d.layout.height,
                                SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP);
    if (!d.window) return false;
    // A window manager gives the focus to a raised window; the explicit
    // request waits for the first exposure (see handle).
    SDL_RaiseWindow(d.window);
    return true;
}

}  // namespace

DialogResult sdl_setup_dialog(const char* const* mode_texts, uint32_t count, int32_t preselected,
                              int32_t* chosen, bool* windowed, bool* native) {
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return DIALOG_UNAVAILABLE;
    // Without a screen nobody could answer: as if the dialog could not be created.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)
        return DIALOG_UNAVAILABLE;
    Dialog d = {};
    d.text = dialog_text_open();
    d.layout = dialog_layout(d.text, native != nullptr);
    d.list = list_layout(d.layout, count);
    d.view.texts = mode_texts;
    d.view.count = count;
    d.view.selection = count == 0 ? -1 : std::min(std::max(preselected, 0), int32_t(count) - 1);
    d.view.list_hot = d.view.selection;
    d.view.focus = ITEM_DEMO;   // the template's first tab stop
    d.view.offers_native = native != nullptr;
    d.view.native = native && *native;
    d.dirty = true;
    // SDL drops a click that comes just after the window gained the keyboard;
    // a dialog takes it, as the first click on a fresh dialog is meant for it.
    SDL_SetHintWithPriority(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1", SDL_HINT_OVERRIDE);
    if (!create_window(d)) {
        SDL_ResetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH);
        dialog_text_close(d.text);
        return DIALOG_UNAVAILABLE;
    }
    while (!d.done) {
        if (d.dirty) redraw(d);
        // The dialog polls instead of waiting. SDL's X11 wait wakes itself
        // with an event sent over a second connection to the newest window,
        // which is the drop-down list while it is open; a click that closes
        // the list can destroy it before the X server has delivered such a
        // wake-up, and the server's BadWindow answer on that connection ends
        // the program. A poll sends no wake-up. It also looks at a signal
        // often enough, which no wait on the X connection would notice.
        SDL_Event e;
        if (SDL_PollEvent(&e)) {
            handle(d, e);
            continue;
        }
        // A signal, or no more events (no more answer from the user): as "Die".
        if (sdl_stop_signal() || SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) < 0)
            finish(d, DIALOG_DIE);
        else
            SDL_Delay(IDLE_MS);
    }
    close_list(d);
    SDL_DestroyWindow(d.window);
    SDL_ResetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH);
    dialog_text_close(d.text);
    // What the user typed or clicked here is not for the show's window.
    SDL_FlushEvents(SDL_KEYDOWN, SDL_MOUSEWHEEL);
    SDL_FlushEvent(SDL_WINDOWEVENT);
    if (d.result == DIALOG_DEMO) {
        *chosen = d.view.selection;
        *windowed = d.view.windowed;
        if (native) *native = d.view.native;
    }
    return d.result;
}
