// The Windows backend's key translation: WM_KEYDOWN's wParam into the show's
// Key, by its low byte.
#include <gtest/gtest.h>

#include <windows.h>

#include "platform/win32/win32_internal.h"

namespace {

TEST(Win32Keys, LowByteOfTheVirtualKey) {
    struct Case {
        uint32_t wparam;
        Key key;
    } cases[] = {
        {VK_ESCAPE, KEY_ESCAPE}, {VK_TAB, KEY_TAB},     {VK_SPACE, KEY_SPACE},
        {VK_PRIOR, KEY_PAGE_UP}, {VK_NEXT, KEY_PAGE_DOWN}, {VK_HOME, KEY_HOME},
        {VK_LEFT, KEY_LEFT},     {VK_RIGHT, KEY_RIGHT},
        // Only the low byte counts: 0x11B is Escape as well.
        {0x11B, KEY_ESCAPE},     {0x120, KEY_SPACE},
        {VK_RETURN, KEY_NONE},   {'A', KEY_NONE},       {VK_END, KEY_NONE},
        {VK_UP, KEY_NONE},       {VK_F11, KEY_NONE},    {0, KEY_NONE},
    };
    for (const Case& c : cases) EXPECT_EQ(win32_key(c.wparam), c.key) << std::hex << c.wparam;
}

}  // namespace
