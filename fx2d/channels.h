// Byte-lane arithmetic shared by the 2D layer. A uint64_t carries two pixels
// (eight independent 8-bit channels); the same code works on a single pixel in
// the low half. No carry or borrow ever crosses a byte boundary.
#pragma once

#include <cstdint>
#include <cstring>

namespace fx2d {

constexpr uint64_t LANE_LOW7 = 0x7F7F7F7F7F7F7F7Full;
constexpr uint64_t LANE_HIGH = 0x8080808080808080ull;
constexpr uint64_t LANE_LOW2 = 0x0303030303030303ull;
constexpr uint64_t LANE_LOW6 = 0x3F3F3F3F3F3F3F3Full;
constexpr uint32_t HALF_MASK = 0x7F7F7F;   // halving average: top byte cleared

// Turns the top bit of every byte into a full 0xFF byte.
inline uint64_t spread_high_bits(uint64_t high) { return (high - (high >> 7)) | high; }

// Per byte min(255, a + b).
inline uint64_t add_saturate(uint64_t a, uint64_t b) {
    const uint64_t sum = ((a & LANE_LOW7) + (b & LANE_LOW7)) ^ ((a ^ b) & LANE_HIGH);
    const uint64_t carry = ((a & b) | ((a | b) & ~sum)) & LANE_HIGH;
    return sum | spread_high_bits(carry);
}

// Per byte max(0, a - b).
inline uint64_t subtract_saturate(uint64_t a, uint64_t b) {
    const uint64_t diff = ((a | LANE_HIGH) - (b & LANE_LOW7)) ^ ((a ^ ~b) & LANE_HIGH);
    const uint64_t borrow = ((~a & b) | (~(a ^ b) & diff)) & LANE_HIGH;
    return diff & ~spread_high_bits(borrow);
}

// Per byte max(0, v - 1) in the bytes where `ones` holds 0x01 (and no other
// bit): a byte loses 1 exactly when any of its bits is set.
inline uint64_t decrement_saturate(uint64_t v, uint64_t ones) {
    const uint64_t nonzero = ((v | ((v & LANE_LOW7) + LANE_LOW7)) >> 7) & ones;
    return v - nonzero;
}

// Per byte floor((a + b + c + d) / 4): the quarters of the high six bits plus
// the carried quarter of the low two bits, never above 255.
inline uint64_t average4(uint64_t a, uint64_t b, uint64_t c, uint64_t d) {
    const uint64_t high = ((a >> 2) & LANE_LOW6) + ((b >> 2) & LANE_LOW6) +
                          ((c >> 2) & LANE_LOW6) + ((d >> 2) & LANE_LOW6);
    const uint64_t low = (a & LANE_LOW2) + (b & LANE_LOW2) + (c & LANE_LOW2) + (d & LANE_LOW2);
    return high + ((low >> 2) & LANE_LOW2);
}

inline uint32_t add_pixel(uint32_t a, uint32_t b) { return uint32_t(add_saturate(a, b)); }

// Two pixels side by side in one lane word: `first` in the low half.
inline uint64_t pair(uint32_t first, uint32_t second) {
    return uint64_t(first) | (uint64_t(second) << 32);
}

// Unaligned-safe loads and stores of two adjacent pixels; the lane order in
// the word does not matter to lane-wise operations.
inline uint64_t load2(const uint32_t* p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline void store2(uint32_t* p, uint64_t v) { std::memcpy(p, &v, sizeof v); }

// The halving average of two pixels: each shifted right by one, masked, added.
inline uint32_t half_average(uint32_t a, uint32_t b) {
    return ((a >> 1) & HALF_MASK) + ((b >> 1) & HALF_MASK);
}

}  // namespace fx2d
