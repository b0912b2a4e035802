// Copies whose destination is not read back soon (the surface, the scaled
// output): stores that bypass the cache, so a row costs one write to memory
// instead of a line fill and a write-back. Video memory is write-combined,
// where such stores are the fast way in. Internal to video/.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

inline void copy_streaming(uint8_t* d, const uint8_t* s, size_t bytes) {
    size_t i = 0;
#if defined(__SSE2__)
    // Streaming stores need 16-byte aligned destinations: the bytes before the
    // first aligned address go one by one.
    size_t head = (16 - (reinterpret_cast<uintptr_t>(d) & 15)) & 15;
    if (head > bytes) head = bytes;
    for (; i < head; ++i) d[i] = s[i];
    for (; i + 64 <= bytes; i += 64) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 32));
        const __m128i e = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 48));
        _mm_stream_si128(reinterpret_cast<__m128i*>(d + i), a);
        _mm_stream_si128(reinterpret_cast<__m128i*>(d + i + 16), b);
        _mm_stream_si128(reinterpret_cast<__m128i*>(d + i + 32), c);
        _mm_stream_si128(reinterpret_cast<__m128i*>(d + i + 48), e);
    }
    for (; i + 16 <= bytes; i += 16)
        _mm_stream_si128(reinterpret_cast<__m128i*>(d + i),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)));
#else
    // Fixed 64-byte copies compile to plain moves; a library memcpy of a whole
    // row may take a string-move path that is slow on some CPUs.
    for (; i + 64 <= bytes; i += 64) std::memcpy(d + i, s + i, 64);
#endif
    for (; i < bytes; ++i) d[i] = s[i];
}

// Orders the streamed stores before whatever follows (unlocking the surface).
inline void finish_streaming() {
#if defined(__SSE2__)
    _mm_sfence();
#endif
}
