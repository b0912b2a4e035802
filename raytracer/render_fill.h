// The fills of uniform blocks: the 2^level x 2^level pixels of a frame whose
// rows lie `pitch` pixels apart (320 in the show), from the top-left `pixel`,
// interpolated from four corner samples that
// sit 2^level pixels apart (TL, TR, BL, BR). Integer arithmetic only, nothing
// allocated; level is 1..3 (1..4 for the colour and filtered fills, whose
// 16x16 blocks frames above 320x240 use). Internal to the renderer.
#pragma once

#include <cstdint>

// Corner values in the order TL, TR, BL, BR.
struct FillCorners {
    uint32_t colour[4];   // 0x00RRGGBB
    int32_t tex_u[4];     // 0..255 (fine corners: 0..65535)
    int32_t tex_v[4];     // 0..255 (fine corners: 0..65535)
};

// Colours only: each channel in 8.8 fixed point, down the left and right edges
// and then along each row.
void fill_block_colour(uint32_t* pixel, const FillCorners& corners, int level, int32_t pitch);

// Colours as above, each pixel modulated by the texel at the interpolated
// texture coordinates (8.8 fixed point, wrapping around the 256-texel square).
void fill_block_textured(uint32_t* pixel, const FillCorners& corners, const uint32_t* texels,
                         int level, int32_t pitch);

// The textured fill for fine corners (tex_u, tex_v in 8.8, 0..65535): the
// coordinates interpolated the same way from there, each texel sampled
// bilinearly. For frames above 320x240, whose texels a pixel magnifies.
void fill_block_textured_filtered(uint32_t* pixel, const FillCorners& corners,
                                  const uint32_t* texels, int level, int32_t pitch);
// The same with render_lanes::bilinear_texel, the plain form; and the texel
// that the fill above takes (SSE2 where the compiler targets it), which must
// equal bilinear_texel.
void fill_block_textured_filtered_portable(uint32_t* pixel, const FillCorners& corners,
                                           const uint32_t* texels, int level, int32_t pitch);
uint32_t bilinear_texel_sse2(const uint32_t* texels, uint32_t u, uint32_t v);

// The two fills above are the SSE2 ones where the compiler targets SSE2; these
// portable ones (four lanes in a 64-bit word) stand in elsewhere and give the
// same pixels.
void fill_block_colour_portable(uint32_t* pixel, const FillCorners& corners, int level,
                                int32_t pitch);
void fill_block_textured_portable(uint32_t* pixel, const FillCorners& corners,
                                  const uint32_t* texels, int level, int32_t pitch);
