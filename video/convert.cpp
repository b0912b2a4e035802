// The six row converters. The grouped walks take pixels in pairs through 64-bit
// words with one 32-bit lane per pixel; every lane's value stays inside its
// lane, so the packing never needs saturation. Results equal the per-pixel
// formulas exactly.
#include <cstring>

#include "video/video.h"

namespace {

inline uint64_t load_pair(const uint32_t* s) { return uint64_t(s[0]) | (uint64_t(s[1]) << 32); }

inline void store16(uint8_t* d, uint32_t v) {
    d[0] = uint8_t(v);
    d[1] = uint8_t(v >> 8);
}

// 5-6-5 with red on top: lanes hold ((R >> 3) << 11) | ((G >> 2) << 5) | (B >> 3).
inline uint64_t pack565_pair(uint64_t w) {
    return ((w >> 8) & 0x0000F8000000F800ull) | ((w >> 5) & 0x000007E0000007E0ull) |
           ((w >> 3) & 0x0000001F0000001Full);
}
// 5-6-5 with blue on top.
inline uint64_t pack565_swapped_pair(uint64_t w) {
    return ((w << 8) & 0x0000F8000000F800ull) | ((w >> 5) & 0x000007E0000007E0ull) |
           ((w >> 19) & 0x0000001F0000001Full);
}

inline uint32_t rgb565(uint32_t p) { return uint32_t(pack565_pair(p)); }
inline uint32_t bgr565(uint32_t p) { return uint32_t(pack565_swapped_pair(p)); }

template <uint64_t (*Pack)(uint64_t), uint32_t (*One)(uint32_t)>
void convert_565(const uint32_t* s, uint8_t* d, uint32_t n) {
    uint32_t groups = n / 4;
    for (uint32_t g = 0; g < groups; ++g, s += 4, d += 8) {
        uint64_t a = Pack(load_pair(s));
        uint64_t b = Pack(load_pair(s + 2));
        // Four 16-bit values from the low halves of the four lanes.
        uint64_t packed = (a & 0xFFFF) | ((a >> 16) & 0xFFFF0000ull) | ((b & 0xFFFF) << 32) |
                          ((b >> 32) << 48);
        std::memcpy(d, &packed, 8);
    }
    for (uint32_t i = 0; i < n % 4; ++i, ++s, d += 2) store16(d, One(*s));
}

}  // namespace

void convert_copy32(const uint32_t* source, uint8_t* destination, uint32_t n) {
    const uint8_t* s = reinterpret_cast<const uint8_t*>(source);
    size_t bytes = size_t(n) * 4;
    size_t blocks = bytes / 64 * 64;
    // Fixed 64-byte copies compile to plain vector moves; a library memcpy of
    // the whole row may take a string-move path that is slow on some CPUs when
    // source and destination rows sit at unlucky distances.
    for (size_t i = 0; i < blocks; i += 64) std::memcpy(destination + i, s + i, 64);
    for (size_t i = blocks; i < bytes; ++i) destination[i] = s[i];
}

void convert_swap32(const uint32_t* source, uint8_t* destination, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i, destination += 4) {
        uint32_t p = source[i];
        uint32_t v = ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF);
        std::memcpy(destination, &v, 4);
    }
}

void convert_rgb24(const uint32_t* source, uint8_t* destination, uint32_t n) {
    uint32_t groups = n / 4;
    const uint32_t* s = source;
    uint8_t* d = destination;
    for (uint32_t g = 0; g < groups; ++g, s += 4, d += 12) {
        uint64_t a = load_pair(s) & 0x00FFFFFF00FFFFFFull;
        uint64_t b = load_pair(s + 2) & 0x00FFFFFF00FFFFFFull;
        // Four 24-bit values end to end: 12 bytes as one 64-bit and one 32-bit store.
        uint64_t lo = (a & 0xFFFFFF) | ((a >> 32) << 24) | (b << 48);
        uint32_t hi = uint32_t((b & 0xFFFFFF) >> 16) | uint32_t((b >> 32) << 8);
        std::memcpy(d, &lo, 8);
        std::memcpy(d + 8, &hi, 4);
    }
    for (uint32_t i = 0; i < n % 4; ++i, ++s, d += 3) {
        d[0] = uint8_t(*s);
        d[1] = uint8_t(*s >> 8);
        d[2] = uint8_t(*s >> 16);
    }
}

void convert_bgr24(const uint32_t* source, uint8_t* destination, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i, destination += 3) {
        uint32_t p = source[i];
        destination[0] = uint8_t(p >> 16);
        destination[1] = uint8_t(p >> 8);
        destination[2] = uint8_t(p);
    }
}

void convert_rgb565(const uint32_t* source, uint8_t* destination, uint32_t n) {
    convert_565<pack565_pair, rgb565>(source, destination, n);
}

void convert_bgr565(const uint32_t* source, uint8_t* destination, uint32_t n) {
    convert_565<pack565_swapped_pair, bgr565>(source, destination, n);
}

RowConverter choose_conversion(uint32_t bit_count, uint32_t red_mask, uint32_t green_mask,
                               uint32_t blue_mask) {
    struct Format {
        uint32_t bits, red, green, blue;
        RowConverter converter;
    };
    static const Format formats[] = {
        {32, 0xFF0000, 0xFF00, 0xFF, convert_copy32}, {32, 0xFF, 0xFF00, 0xFF0000, convert_swap32},
        {24, 0xFF0000, 0xFF00, 0xFF, convert_rgb24},  {24, 0xFF, 0xFF00, 0xFF0000, convert_bgr24},
        {16, 0xF800, 0x7E0, 0x1F, convert_rgb565},    {16, 0x1F, 0x7E0, 0xF800, convert_bgr565},
    };
    for (const Format& f : formats)
        if (f.bits == bit_count && f.red == red_mask && f.green == green_mask && f.blue == blue_mask)
            return f.converter;
    return nullptr;
}
