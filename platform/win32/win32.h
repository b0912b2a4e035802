// The Win32 backend as the Windows program uses it: its table of platform calls
// and the way out of the process. No Windows header leaks from here, so the
// program's front end stays portable C++.
#pragma once

#include <cstdint>

#include "platform/backend.h"

const PlatformBackend* win32_backend();
// Ends the process at once with `code` (ExitProcess): no static destructors
// and no CRT shut-down run after the show has released what it obtained.
[[noreturn]] void win32_exit_process(uint32_t code);
