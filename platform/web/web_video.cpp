// The surface on the page's canvas. The converter the presenter picks for
// this format (32 bits, red mask 0xFF, blue 0xFF0000) writes R, G, B, 0 in
// memory; a canvas shows alpha 0 as transparent even when opened without
// alpha, so the fourth byte of every pixel becomes 255 on the way to it.
#include <cstring>
#include <vector>

#include "platform/web/web_internal.h"
#include "platform/web/web_js.h"

namespace {

constexpr uint32_t KEY_QUEUE = 16;

struct Surface {
    bool open = false;
    int32_t width = 0, height = 0;
    std::vector<uint8_t> memory;   // width * height * 4 bytes, obtained at open
    Key keys[KEY_QUEUE] = {};
    uint32_t key_count = 0;
    uint32_t frames_shown = 0;
    bool offline = false;
};
Surface surface;

// The browser's key codes (KeyboardEvent.keyCode) of the keys the show knows.
struct KeyMap {
    uint32_t dom;
    Key key;
};
const KeyMap KEYS[] = {
    {27, KEY_ESCAPE},    {9, KEY_TAB},   {32, KEY_SPACE}, {33, KEY_PAGE_UP}, {34, KEY_PAGE_DOWN},
    {36, KEY_HOME},      {37, KEY_LEFT}, {39, KEY_RIGHT},
};

Key show_key(uint32_t dom_key_code) {
    for (const KeyMap& k : KEYS)
        if (k.dom == dom_key_code) return k.key;
    return KEY_NONE;
}

}  // namespace

bool web_surface_open(const char*, int32_t width, int32_t height, bool, SurfaceFormat* format) {
    if (width <= 0 || height <= 0) return false;
    surface.width = width;
    surface.height = height;
    surface.memory.assign(size_t(width) * size_t(height) * 4, 0);
    surface.key_count = 0;
    surface.open = true;
    *format = SurfaceFormat{32, 0xFF, 0xFF00, 0xFF0000};
    return true;
}

// A key beyond a full queue is dropped: sixteen keys between two frames are
// more than a person types.
bool web_queue_key(uint32_t dom_key_code) {
    const Key key = show_key(dom_key_code);
    if (key == KEY_NONE) return false;
    if (surface.open && surface.key_count < KEY_QUEUE) surface.keys[surface.key_count++] = key;
    return true;
}

void web_surface_pump(WindowEventSink sink, void* user) {
    const uint32_t n = surface.key_count;
    surface.key_count = 0;
    for (uint32_t i = 0; i < n; ++i) sink(WINDOW_KEY_DOWN, surface.keys[i], user);
}

bool web_surface_lock(SurfaceLock* lock) {
    if (!surface.open) return false;
    lock->memory = surface.memory.data();
    lock->pitch = surface.width * 4;
    return true;
}

void web_surface_unlock() {}

void web_surface_show() {
    if (!surface.open) return;
    ++surface.frames_shown;
    if (surface.offline) return;
    uint8_t* p = surface.memory.data();
    const size_t pixels = size_t(surface.width) * size_t(surface.height);
    for (size_t i = 0; i < pixels; ++i) p[i * 4 + 3] = 255;
    web_js_present(p, surface.width, surface.height);
}

void web_surface_offline(bool offline) { surface.offline = offline; }

void web_surface_close() {
    surface.open = false;
    surface.key_count = 0;
    surface.memory.clear();
    surface.memory.shrink_to_fit();
}

uint32_t web_frames_shown() { return surface.frames_shown; }
