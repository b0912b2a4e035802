// The window procedure's keys as the show's Key. Windows hands WM_KEYDOWN a
// virtual-key code in wParam, of which the presenter reads the low byte alone:
// VK_ESCAPE is 27 whatever the bits above.
#include <windows.h>

#include "platform/win32/win32_internal.h"

namespace {

struct KeyMap {
    uint32_t vk;
    Key key;
};
const KeyMap KEYS[] = {
    {VK_ESCAPE, KEY_ESCAPE}, {VK_TAB, KEY_TAB},   {VK_SPACE, KEY_SPACE}, {VK_PRIOR, KEY_PAGE_UP},
    {VK_NEXT, KEY_PAGE_DOWN}, {VK_HOME, KEY_HOME}, {VK_LEFT, KEY_LEFT},   {VK_RIGHT, KEY_RIGHT},
};

}  // namespace

Key win32_key(uint32_t wparam) {
    const uint32_t vk = wparam & 0xFF;
    for (const KeyMap& k : KEYS)
        if (k.vk == vk) return k.key;
    return KEY_NONE;
}
