// The Windows program. It reads no command line, file, registry key or
// environment variable: the setup dialog is its only configuration.
//
// A GUI-subsystem program of mingw-w64 enters through main() when it defines
// one (the C runtime's WinMain shim is then unused), so the front end needs no
// Windows header; the backend's win32.h gives it the table and the exit.
#include "driver/demo.h"
#include "platform/win32/win32.h"

int main() {
    platform_select(win32_backend());
    Demo demo = {};
    // Exit code 0 after the show or a cancelled dialog, 1 when the display
    // could not be opened (run_demo returns at once then, releasing nothing).
    const int code = demo_setup(demo) ? run_demo(demo) : 0;
    win32_exit_process(uint32_t(code));
}
