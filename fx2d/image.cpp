// 1-bit IMAGE resources: a headerless bit array, row after row without
// padding, the least significant bit of each byte the leftmost pixel. The
// width is not stored; the caller knows it.
#include "fx2d/fx2d.h"
#include "platform/platform.h"

void load_image(uint32_t* destination, int id, uint32_t pixel_count) {
    ResourceBytes bytes{};
    const ResourceStatus status = platform_load_resource(id, "IMAGE", &bytes);
    if (status == RESOURCE_NOT_FOUND) {
        platform_message_box("Resource Not Found");
        return;
    }
    if (status != RESOURCE_OK) {
        platform_message_box("Resource Not Loaded");
        return;
    }
    // A resource shorter than asked for expands what it has; the rest of the
    // destination keeps its pixels.
    uint32_t byte_count = pixel_count / 8;
    if (byte_count > bytes.size) byte_count = bytes.size;
    for (uint32_t j = 0; j < byte_count; ++j) {
        const uint8_t bits = bytes.data[j];
        for (uint32_t k = 0; k < 8; ++k)
            destination[8 * j + k] = (bits >> k) & 1 ? 0xFFFFFFu : 0u;
    }
}
