// Every record and buffer of the show starts zero-filled and is given back with
// the size it was obtained with. Running out of memory is not detected.
#pragma once

#include <cstddef>

void* alloc_zeroed(size_t bytes);
void release(void* block, size_t bytes);

template <typename T>
T* alloc_array(size_t count) {
    return static_cast<T*>(alloc_zeroed(count * sizeof(T)));
}
template <typename T>
void release_array(T* block, size_t count) {
    release(block, count * sizeof(T));
}
