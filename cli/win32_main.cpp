// The Windows program. It reads no command line, file, registry key or
// environment variable: the setup dialog is its only configuration.
#include <windows.h>

#include "driver/demo.h"
#include "platform/win32/win32.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    platform_select(win32_backend());
    Demo demo = {};
    // Exit code 0 after the show or a cancelled dialog, 1 when the display
    // could not be opened (run_demo returns at once then, releasing nothing).
    const int code = demo_setup(demo) ? run_demo(demo) : 0;
    ExitProcess(UINT(code));
}
