// The Win32 backend as the Windows program uses it: its table of platform calls.
#pragma once

#include "platform/backend.h"

const PlatformBackend* win32_backend();
