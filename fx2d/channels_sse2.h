// Byte-lane arithmetic with SSE2: a register carries four pixels (sixteen
// independent 8-bit channels). Only for targets with SSE2; the portable lane
// words of channels.h give the same bytes everywhere else.
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>

#include <cstdint>

namespace fx2d {

// Unaligned loads and stores of four adjacent pixels.
inline __m128i load4(const uint32_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void store4(uint32_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// Lanes 0 and 2 of a followed by lanes 0 and 2 of b (the even pixels of eight
// adjacent ones), and the same with lanes 1 and 3 (the odd pixels).
inline __m128i even_pixels(__m128i a, __m128i b) {
    return _mm_castps_si128(
        _mm_shuffle_ps(_mm_castsi128_ps(a), _mm_castsi128_ps(b), _MM_SHUFFLE(2, 0, 2, 0)));
}
inline __m128i odd_pixels(__m128i a, __m128i b) {
    return _mm_castps_si128(
        _mm_shuffle_ps(_mm_castsi128_ps(a), _mm_castsi128_ps(b), _MM_SHUFFLE(3, 1, 3, 1)));
}

// Per byte floor((a + b + c + d) / 4), exactly. pavgb gives g1 = ceil((a + b)
// / 2) = (a + b + r1) / 2 with r1 the low bit of a + b (of a ^ b), likewise g2
// with r2, so the sum is 2 (g1 + g2) - r1 - r2 and the quotient is
// ceil((g1 + g2) / 2) less 1 when r1 or r2 is set or g1 + g2 is odd, and
// exactly ceil((g1 + g2) / 2) otherwise (never below 0: a zero ceiling needs
// four zero bytes).
inline __m128i average4(__m128i a, __m128i b, __m128i c, __m128i d) {
    const __m128i g1 = _mm_avg_epu8(a, b), g2 = _mm_avg_epu8(c, d);
    const __m128i low_bits =
        _mm_or_si128(_mm_or_si128(_mm_xor_si128(a, b), _mm_xor_si128(c, d)), _mm_xor_si128(g1, g2));
    return _mm_sub_epi8(_mm_avg_epu8(g1, g2), _mm_and_si128(low_bits, _mm_set1_epi8(1)));
}

// The halving average of four pixel pairs: each shifted right by one, masked
// with 0x7F7F7F, added (no byte can carry: 127 + 127 fits).
inline __m128i half_average(__m128i a, __m128i b) {
    const __m128i mask = _mm_set1_epi32(0x7F7F7F);
    return _mm_add_epi32(_mm_and_si128(_mm_srli_epi32(a, 1), mask),
                         _mm_and_si128(_mm_srli_epi32(b, 1), mask));
}

}  // namespace fx2d

#endif
