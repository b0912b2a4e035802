// Uniform block fills. Colours: every channel is a 16-bit 8.8 value that wraps
// modulo 65536, shifted logically (lanes of a 64-bit word in the portable
// fills, render_lanes.h; SSE2 lanes below). Texture coordinates: the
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

void fill_block_colour_portable(uint32_t* pixel, const BlockCorners& corners, int level) {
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

void fill_block_textured_portable(uint32_t* pixel, const BlockCorners& corners,
                                  const uint32_t* texels, int level) {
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

#if defined(__SSE2__)
#include <emmintrin.h>

// The same fills with SSE2: one pixel's four channels are four 16-bit lanes and
// a register holds two neighbouring pixels, so a row advances by two steps at a
// time (the lanes wrap modulo 65536 either way). Texturing multiplies in 16-bit
// lanes and adds with saturating byte adds.
namespace {

__m128i spread_sse2(uint32_t pixel) {
    return _mm_slli_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(pixel)), _mm_setzero_si128()),
                          8);
}

struct ColourEdgesSse2 {
    __m128i left, right, left_step, right_step, count;

    ColourEdgesSse2(const BlockCorners& c, int level) : count(_mm_cvtsi32_si128(level)) {
        left = spread_sse2(c.colour[0]);
        right = spread_sse2(c.colour[1]);
        left_step = _mm_sub_epi16(_mm_srl_epi16(spread_sse2(c.colour[2]), count),
                                  _mm_srl_epi16(left, count));
        right_step = _mm_sub_epi16(_mm_srl_epi16(spread_sse2(c.colour[3]), count),
                                   _mm_srl_epi16(right, count));
    }
    // The first two pixels of the row and the step across two pixels.
    void row(__m128i* cur, __m128i* double_step) const {
        const __m128i step =
            _mm_sub_epi16(_mm_srl_epi16(right, count), _mm_srl_epi16(left, count));
        *cur = _mm_unpacklo_epi64(left, _mm_add_epi16(left, step));
        const __m128i both = _mm_unpacklo_epi64(step, step);
        *double_step = _mm_add_epi16(both, both);
    }
    void next_row() {
        left = _mm_add_epi16(left, left_step);
        right = _mm_add_epi16(right, right_step);
    }
};

// The integer parts of both pixels, as 16-bit lanes.
__m128i shades(__m128i cur) { return _mm_srli_epi16(cur, 8); }

}  // namespace

void fill_block_colour(uint32_t* pixel, const BlockCorners& corners, int level) {
    const int n = 1 << level;
    ColourEdgesSse2 edges(corners, level);
    const __m128i zero = _mm_setzero_si128();
    for (int row = 0; row < n; ++row, pixel += FRAME_WIDTH) {
        __m128i cur, step;
        edges.row(&cur, &step);
        for (int x = 0; x < n; x += 2) {
            _mm_storel_epi64(reinterpret_cast<__m128i*>(pixel + x),
                             _mm_packus_epi16(shades(cur), zero));
            cur = _mm_add_epi16(cur, step);
        }
        edges.next_row();
    }
}

void fill_block_textured(uint32_t* pixel, const BlockCorners& corners, const uint32_t* texels,
                         int level) {
    const int n = 1 << level;
    ColourEdgesSse2 edges(corners, level);
    const __m128i zero = _mm_setzero_si128();
    const int32_t* u = corners.tex_u;
    const int32_t* v = corners.tex_v;
    uint16_t left_u = uint16_t(u[0] * 256), left_v = uint16_t(v[0] * 256);
    uint16_t right_u = uint16_t(u[1] * 256), right_v = uint16_t(v[1] * 256);
    const uint16_t left_u_step = edge_step(u[0], u[2], level);
    const uint16_t left_v_step = edge_step(v[0], v[2], level);
    const uint16_t right_u_step = edge_step(u[1], u[3], level);
    const uint16_t right_v_step = edge_step(v[1], v[3], level);
    for (int row = 0; row < n; ++row, pixel += FRAME_WIDTH) {
        __m128i cur, step;
        edges.row(&cur, &step);
        const uint16_t u_step = row_step(left_u, right_u, level);
        const uint16_t v_step = row_step(left_v, right_v, level);
        uint16_t cu = left_u, cv = left_v;
        for (int x = 0; x < n; x += 2) {
            const uint32_t first = texels[(uint32_t(cv) & 0xFF00u) | (uint32_t(cu) >> 8)];
            cu = uint16_t(cu + u_step);
            cv = uint16_t(cv + v_step);
            const uint32_t second = texels[(uint32_t(cv) & 0xFF00u) | (uint32_t(cu) >> 8)];
            cu = uint16_t(cu + u_step);
            cv = uint16_t(cv + v_step);
            const __m128i texel = _mm_unpacklo_epi8(
                _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(first)), _mm_cvtsi32_si128(int(second))),
                zero);
            const __m128i shade = shades(cur);
            // Bytes 0..7: the two shades; 8..15: floor(texel * shade / 256).
            const __m128i parts =
                _mm_packus_epi16(shade, _mm_srli_epi16(_mm_mullo_epi16(texel, shade), 8));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(pixel + x),
                             _mm_adds_epu8(parts, _mm_srli_si128(parts, 8)));
            cur = _mm_add_epi16(cur, step);
        }
        edges.next_row();
        left_u = uint16_t(left_u + left_u_step);
        left_v = uint16_t(left_v + left_v_step);
        right_u = uint16_t(right_u + right_u_step);
        right_v = uint16_t(right_v + right_v_step);
    }
}

#else

void fill_block_colour(uint32_t* pixel, const BlockCorners& corners, int level) {
    fill_block_colour_portable(pixel, corners, level);
}

void fill_block_textured(uint32_t* pixel, const BlockCorners& corners, const uint32_t* texels,
                         int level) {
    fill_block_textured_portable(pixel, corners, texels, level);
}

#endif
