// Uniform block fills. Colours: every channel is a 16-bit 8.8 value that wraps
// modulo 65536, shifted logically (render_lanes.h). Texture coordinates: the
// edge steps come from the full signed difference of the two corners, the row
// steps from the 16-bit wrapped difference read as signed; so across a row a
// coordinate takes the short way around the 256-texel wrap while down an edge
// it takes the long way.
#include "raytracer/render_fill.h"

#include "common/types.h"
#include "raytracer/render_lanes.h"

namespace {

using namespace render_lanes;

// Arithmetic shift right, written out so that it does not depend on how the
// compiler shifts negative numbers.
int32_t shift_signed(int32_t value, int level) {
    return value >= 0 ? value >> level : ~(~value >> level);
}

// Edge step of a texture coordinate: (bottom - top) >> level on the 32-bit
// difference of the 8.8 values, cut to 16 bits.
uint16_t edge_step(int32_t top, int32_t bottom, int level) {
    return uint16_t(uint32_t(shift_signed(bottom * 256 - top * 256, level)));
}

// Row step: the 16-bit wrapped difference read as signed 16 bits.
uint16_t row_step(uint16_t left, uint16_t right, int level) {
    return uint16_t(uint32_t(shift_signed(int16_t(uint16_t(right - left)), level)));
}

// Colour state of a fill: left and right edge values and their steps per row.
struct ColourEdges {
    uint64_t left, right, left_step, right_step, mask;
    int level;

    ColourEdges(const BlockCorners& c, int lv) : mask(shift_mask(lv)), level(lv) {
        left = spread(c.colour[0]);
        right = spread(c.colour[1]);
        left_step = sub(shr(spread(c.colour[2]), level, mask), shr(left, level, mask));
        right_step = sub(shr(spread(c.colour[3]), level, mask), shr(right, level, mask));
    }
    uint64_t step() const { return sub(shr(right, level, mask), shr(left, level, mask)); }
    void next_row() {
        left = add(left, left_step);
        right = add(right, right_step);
    }
};

}  // namespace

void fill_block_colour(uint32_t* pixel, const BlockCorners& corners, int level) {
    const int n = 1 << level;
    ColourEdges edges(corners, level);
    for (int row = 0; row < n; ++row, pixel += FRAME_WIDTH) {
        const uint64_t step = edges.step();
        uint64_t cur = edges.left;
        for (int x = 0; x < n; ++x) {
            pixel[x] = gather(cur);
            cur = add(cur, step);
        }
        edges.next_row();
    }
}

void fill_block_textured(uint32_t* pixel, const BlockCorners& corners, const uint32_t* texels,
                         int level) {
    const int n = 1 << level;
    ColourEdges edges(corners, level);
    const int32_t* u = corners.tex_u;
    const int32_t* v = corners.tex_v;
    uint16_t left_u = uint16_t(u[0] * 256), left_v = uint16_t(v[0] * 256);
    uint16_t right_u = uint16_t(u[1] * 256), right_v = uint16_t(v[1] * 256);
    const uint16_t left_u_step = edge_step(u[0], u[2], level);
    const uint16_t left_v_step = edge_step(v[0], v[2], level);
    const uint16_t right_u_step = edge_step(u[1], u[3], level);
    const uint16_t right_v_step = edge_step(v[1], v[3], level);
    for (int row = 0; row < n; ++row, pixel += FRAME_WIDTH) {
        const uint64_t step = edges.step();
        const uint16_t u_step = row_step(left_u, right_u, level);
        const uint16_t v_step = row_step(left_v, right_v, level);
        uint64_t cur = edges.left;
        uint16_t cu = left_u, cv = left_v;
        for (int x = 0; x < n; ++x) {
            const uint32_t texel = texels[(uint32_t(cv) & 0xFF00u) | (uint32_t(cu) >> 8)];
            pixel[x] = modulate_pixel(texel, gather(cur));
            cur = add(cur, step);
            cu = uint16_t(cu + u_step);
            cv = uint16_t(cv + v_step);
        }
        edges.next_row();
        left_u = uint16_t(left_u + left_u_step);
        left_v = uint16_t(left_v + left_v_step);
        right_u = uint16_t(right_u + right_u_step);
        right_v = uint16_t(right_v + right_v_step);
    }
}
