/*
 * Wraps calloc and free; a request for zero bytes still allocates one.
 */
#include "common/memory.h"

#include <cstdlib>

void* alloc_zeroed(size_t bytes) { return std::calloc(bytes ? bytes : 1, 1); }

void release(void* block, size_t) { std::free(block); }
