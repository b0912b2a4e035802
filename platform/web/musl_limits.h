// Included first in every file of the web build (cmake/web.cmake). musl's
// <limits.h>, which emscripten uses, defines PAGE_SIZE as a macro (the memory
// page, 65536) whenever _GNU_SOURCE is set, as it is for C++; the show's own
// PAGE_SIZE (common/types.h) would then be replaced by it. Nothing here uses
// the macro, so it goes, before any other header can bring it in.
#pragma once

#include <limits.h>

#undef PAGE_SIZE
