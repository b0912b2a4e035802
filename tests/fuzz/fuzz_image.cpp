// IMAGE expansion on any bytes. The first three bytes choose the pixel count
// the caller asks for (the destination holds exactly that many pixels, as the
// caller's contract says); the rest is served as the IMAGE resource.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fx2d/fx2d.h"
#include "tests/fuzz/fuzz_support.h"

namespace {
constexpr int IMAGE_RESOURCE = 150;
constexpr uint32_t LARGEST_PIXELS = 512 * 256 + 15;   // the font sheet and a little more
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const uint32_t pixels =
        (uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16) % (LARGEST_PIXELS + 1);
    fuzz::serve_bytes(IMAGE_RESOURCE, "IMAGE", data + 3, size - 3);
    std::vector<uint32_t> destination(pixels);
    load_image(destination.data(), IMAGE_RESOURCE, pixels);
    return 0;
}
