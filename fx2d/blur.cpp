// The two in-place blurs. Both walk the image as one long row, two pixels per
// step (one lane word), reading all eight neighbours of the pair before writing
// it; pixels behind the walk are therefore read with their new values. The
// second pixel q of a pair takes its upper and lower neighbours one column to
// the left / right of the first pixel's (blur_decay) or the very same ones
// (blur_font): the look of the show depends on these offsets.
#include <cassert>

#include "common/types.h"
#include "fx2d/channels.h"
#include "fx2d/fx2d.h"

using namespace fx2d;

namespace {

// Blue, green and red of both pixels of a pair lose 1; the top bytes keep the
// average.
constexpr uint64_t DECAY = 0x0001010100010101ull;

}  // namespace

void blur_decay(uint32_t* pixels, int32_t width, int32_t height) {
    assert(width > 0 && width % 2 == 0 && height >= 2);
    const int32_t w = width;
    const int32_t end = (height - 1) * width;   // one past the last pixel of row height - 2
    for (int32_t i = w; i < end; i += 2) {
        // The upper neighbour of the very first q would lie one pixel before
        // the image; the first pixel of row 0 stands in for it.
        const int32_t up_q = i - w - 1 < 0 ? 0 : i - w - 1;
        const uint64_t up = pair(pixels[i - w], pixels[up_q]);
        const uint64_t down = pair(pixels[i + w], pixels[i + w + 1]);
        const uint64_t left = pair(pixels[i - 1], pixels[i]);
        const uint64_t right = pair(pixels[i + 1], pixels[i + 2]);
        const uint64_t result = decrement_saturate(average4(up, down, left, right), DECAY);
        pixels[i] = uint32_t(result);
        pixels[i + 1] = uint32_t(result >> 32);
    }
    for (int32_t x = 0; x < w; ++x) {
        pixels[x] = 0;
        pixels[end + x] = 0;
    }
}

void blur_font(uint32_t* font) {
    const int32_t w = FONT_WIDTH;
    const int32_t end = (FONT_HEIGHT - 1) * FONT_WIDTH;
    for (int32_t i = w; i < end; i += 2) {
        const uint64_t up = pair(font[i - w], font[i - w]);
        const uint64_t down = pair(font[i + w], font[i + w]);
        const uint64_t left = pair(font[i - 1], font[i]);
        const uint64_t right = pair(font[i + 1], font[i + 2]);
        const uint64_t result = average4(up, down, left, right);
        font[i] = uint32_t(result);
        font[i + 1] = uint32_t(result >> 32);
    }
}
