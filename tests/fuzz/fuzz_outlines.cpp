// The OUTLINE resource's loader on any bytes, and what it accepts drawn: the
// closing picture at 320x240 and a greeting page at 640x480 at a zoom the
// last input byte chooses. libFuzzer's buffer is exactly the input, so a read
// past it is caught; a drawing of accepted art stays within its target.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/memory.h"
#include "fx2d/outlines.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static OutlineArt* art = static_cast<OutlineArt*>(alloc_zeroed(sizeof(OutlineArt)));
    static std::vector<uint8_t> grey(320 * 240);
    static std::vector<uint32_t> window(640 * 480);
    if (size > (1u << 20)) return 0;
    if (!outline_art_load(*art, data, uint32_t(size))) return 0;
    draw_closing_picture_sized(*art, grey.data(), 320, 240);
    const float zoom = size ? 0.02f + float(data[size - 1]) / 64.0f : 1.0f;
    add_greeting_page_window(*art, window.data(), 640, 480, nullptr, int(size % 5), 0.7f, zoom);
    outline_art_release(*art);
    return 0;
}
