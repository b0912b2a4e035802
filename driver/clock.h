// DemoClock: the show's time in milliseconds, from the system tick count.
// Unsigned 32-bit arithmetic, so a wrap of the tick counter is harmless.
#pragma once

#include <cstdint>

uint32_t clock_mark();
uint32_t clock_elapsed(uint32_t start);
