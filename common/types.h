// The shared picture sizes, and Vector3. A pixel is a uint32_t, 0x00RRGGBB:
// blue in the lowest byte, top byte 0; a texture channel is named by its bit
// position (0 blue, 8 green, 16 red). Pictures have no type of their own: each
// is a plain row-major array of pixels (uint32_t*), its size fixed by its kind
// below.
#pragma once

#include <cstdint>

constexpr int FRAME_WIDTH = 320;
constexpr int FRAME_HEIGHT = 240;
constexpr int FRAME_PIXELS = FRAME_WIDTH * FRAME_HEIGHT;       // a frame: 76,800
constexpr int PAGE_SIDE = 512;                                // a page is PAGE_SIDE square
constexpr int PAGE_PIXELS = PAGE_SIDE * PAGE_SIDE;             // a greeting page: 262,144
constexpr int FONT_WIDTH = 512;
constexpr int FONT_HEIGHT = 256;
constexpr int FONT_PIXELS = FONT_WIDTH * FONT_HEIGHT;          // the font sheet: 131,072
constexpr int TEXTURE_SIZE = 256;
constexpr int TEXTURE_TEXELS = TEXTURE_SIZE * TEXTURE_SIZE;    // a texture: 65,536

struct Vector3 {
    float x, y, z;
};
