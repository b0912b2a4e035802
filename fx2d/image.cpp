// 1-bit images: a headerless bit array, row after row without padding, the
// least significant bit of each byte the leftmost pixel. The width is not
// stored; the caller knows it.
#include "fx2d/fx2d.h"

void load_image(uint32_t* destination, const uint8_t* bits, uint32_t size, uint32_t pixel_count) {
    // An image shorter than asked for expands what it has; the rest of the
    // destination keeps its pixels.
    uint32_t byte_count = pixel_count / 8;
    if (byte_count > size) byte_count = size;
    for (uint32_t j = 0; j < byte_count; ++j) {
        const uint8_t byte = bits[j];
        for (uint32_t k = 0; k < 8; ++k)
            destination[8 * j + k] = (byte >> k) & 1 ? 0xFFFFFFu : 0u;
    }
}
