// The clock, sleeping and the error message box.
#include <windows.h>

#include "platform/win32/win32_internal.h"

uint32_t win32_tick_count() { return GetTickCount(); }

void win32_sleep(uint32_t ms) { Sleep(ms); }

void win32_message_box(const char* text) { MessageBoxA(nullptr, text, "Error", MB_OK); }

void win32_exit_process(uint32_t code) { ExitProcess(UINT(code)); }
