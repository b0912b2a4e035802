/*
 * Elapsed time is a wrapping difference: start 0xFFFFFFFE, now 3 gives 5.
 */
#include "driver/clock.h"

#include "platform/platform.h"

uint32_t clock_mark() { return platform_tick_count(); }

uint32_t clock_elapsed(uint32_t start) { return platform_tick_count() - start; }
