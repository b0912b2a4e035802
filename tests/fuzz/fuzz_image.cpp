// 1-bit image expansion on any bytes. The first three bytes choose the pixel
// count the caller asks for (the destination holds exactly that many pixels,
// as the caller's contract says); the rest is the image. libFuzzer's buffer is
// exactly the input, so a read past it is caught.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fx2d/fx2d.h"

namespace {
constexpr uint32_t LARGEST_PIXELS = 512 * 256 + 15;   // the font sheet and a little more
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const uint32_t pixels =
        (uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16) % (LARGEST_PIXELS + 1);
    std::vector<uint32_t> destination(pixels);
    load_image(destination.data(), data + 3, uint32_t(size - 3), pixels);
    return 0;
}
