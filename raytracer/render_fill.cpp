// Uniform block fills. Colours: every channel is a 16-bit 8.8 value that wraps
// modulo 65536, shifted logically (lanes of a 64-bit word in the portable
// fills, render_lanes.h; SSE2 lanes below). Texture coordinates: the
// edge steps come from the full signed difference of the two corners, the row
// steps from the 16-bit wrapped difference read as signed; so across a row a
// coordinate takes the short way around the 256-texel wrap while down an edge
// it takes the long way.
#include "raytracer/render_fill.h"

#include "raytracer/render_lanes.h"

namespace {

using namespace render_lanes;

// Arithmetic shift right, written out so that it does not depend on how the
// compiler shifts negative numbers.
int32_t shift_signed(int32_t value, int level) {
    return value >= 0 ? value >> level : ~(~value >> level);
}

// Row step: the 16-bit wrapped difference read as signed 16 bits.
uint16_t row_step(uint16_t left, uint16_t right, int level) {
    return uint16_t(uint32_t(shift_signed(int16_t(uint16_t(right - left)), level)));
}

// Colour state of a fill: left and right edge values and their steps per row.
struct ColourEdges {
    uint64_t left, right, left_step, right_step, mask;
    int level;

    ColourEdges(const FillCorners& c, int lv) : mask(shift_mask(lv)), level(lv) {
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

void fill_block_colour_portable(uint32_t* pixel, const FillCorners& corners, int level,
                                int32_t pitch) {
    const int n = 1 << level;
    ColourEdges edges(corners, level);
    for (int row = 0; row < n; ++row, pixel += pitch) {
        const uint64_t step = edges.step();
        uint64_t cur = edges.left;
        for (int x = 0; x < n; ++x) {
            pixel[x] = gather(cur);
            cur = add(cur, step);
        }
        edges.next_row();
    }
}

namespace {

// Texture coordinate state of a fill: 8.8 values (16 bits that wrap) down the
// left and right edges and their steps per row, from corners in 8.8 already
// (`scale` 1) or in whole texels (`scale` 256).
struct CoordinateEdges {
    uint16_t left_u, left_v, right_u, right_v;
    uint16_t left_u_step, left_v_step, right_u_step, right_v_step;
    int level;

    CoordinateEdges(const FillCorners& c, int lv, int32_t scale) : level(lv) {
        const int32_t* u = c.tex_u;
        const int32_t* v = c.tex_v;
        const auto edge = [&](int32_t top, int32_t bottom) {
            return uint16_t(uint32_t(shift_signed(bottom * scale - top * scale, level)));
        };
        left_u = uint16_t(u[0] * scale);
        left_v = uint16_t(v[0] * scale);
        right_u = uint16_t(u[1] * scale);
        right_v = uint16_t(v[1] * scale);
        left_u_step = edge(u[0], u[2]);
        left_v_step = edge(v[0], v[2]);
        right_u_step = edge(u[1], u[3]);
        right_v_step = edge(v[1], v[3]);
    }
    uint16_t u_step() const { return row_step(left_u, right_u, level); }
    uint16_t v_step() const { return row_step(left_v, right_v, level); }
    void next_row() {
        left_u = uint16_t(left_u + left_u_step);
        left_v = uint16_t(left_v + left_v_step);
        right_u = uint16_t(right_u + right_u_step);
        right_v = uint16_t(right_v + right_v_step);
    }
};

// The textured fill; PIXEL makes each pixel from the texels, the interpolated
// 8.8 coordinates and the colour lanes.
template <uint32_t (*PIXEL)(const uint32_t*, uint32_t, uint32_t, uint64_t)>
void textured_fill_lanes(uint32_t* pixel, const FillCorners& corners, const uint32_t* texels,
                         int level, int32_t pitch, int32_t scale) {
    const int n = 1 << level;
    ColourEdges edges(corners, level);
    CoordinateEdges uv(corners, level, scale);
    for (int row = 0; row < n; ++row, pixel += pitch) {
        const uint64_t step = edges.step();
        const uint16_t u_step = uv.u_step();
        const uint16_t v_step = uv.v_step();
        uint64_t cur = edges.left;
        uint16_t cu = uv.left_u, cv = uv.left_v;
        for (int x = 0; x < n; ++x) {
            pixel[x] = PIXEL(texels, cu, cv, cur);
            cur = add(cur, step);
            cu = uint16_t(cu + u_step);
            cv = uint16_t(cv + v_step);
        }
        edges.next_row();
        uv.next_row();
    }
}

// The shade modulated by the texel the integer parts of the coordinates
// name, or by the bilinear texel there.
uint32_t nearest_pixel(const uint32_t* texels, uint32_t u, uint32_t v, uint64_t colour) {
    return modulate_pixel(texels[(v & 0xFF00u) | (u >> 8)], gather(colour));
}

uint32_t bilinear_pixel(const uint32_t* texels, uint32_t u, uint32_t v, uint64_t colour) {
    return modulate_pixel(bilinear_texel(texels, u, v), gather(colour));
}

}  // namespace

void fill_block_textured_portable(uint32_t* pixel, const FillCorners& corners,
                                  const uint32_t* texels, int level, int32_t pitch) {
    textured_fill_lanes<nearest_pixel>(pixel, corners, texels, level, pitch, 256);
}

void fill_block_textured_filtered_portable(uint32_t* pixel, const FillCorners& corners,
                                           const uint32_t* texels, int level, int32_t pitch) {
    textured_fill_lanes<bilinear_pixel>(pixel, corners, texels, level, pitch, 1);
}

#if defined(__SSE2__)
#include <emmintrin.h>

namespace {

// bilinear_texel's lanes, two texels a register: (left, right) of the upper
// row, then of the lower one; every product stays below 65,536. The channels
// come out in the low four 16-bit lanes.
inline __m128i bilinear_lanes(const uint32_t* texels, uint32_t u, uint32_t v) {
    const uint32_t su = (u - 128u) & 0xFFFFu, sv = (v - 128u) & 0xFFFFu;
    const uint32_t x0 = su >> 8, y0 = (sv >> 8) * 256u;
    const uint32_t x1 = (x0 + 1u) & 0xFFu, y1 = (y0 + 256u) & 0xFF00u;
    const short fu = short(su & 0xFFu), fv = short(sv & 0xFFu);
    const __m128i zero = _mm_setzero_si128();
    const auto pair = [&](uint32_t a, uint32_t b) {
        return _mm_unpacklo_epi8(
            _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(a)), _mm_cvtsi32_si128(int(b))), zero);
    };
    // Weights (256 - f) in lanes 0..3 and f in lanes 4..7, from one broadcast.
    const __m128i full = _mm_set1_epi16(256);
    const auto weights = [&](short f) {
        const __m128i w = _mm_set1_epi16(f);
        return _mm_unpacklo_epi64(_mm_sub_epi16(full, w), w);
    };
    const __m128i across = weights(fu);
    const __m128i upper = _mm_mullo_epi16(pair(texels[y0 + x0], texels[y0 + x1]), across);
    const __m128i lower = _mm_mullo_epi16(pair(texels[y1 + x0], texels[y1 + x1]), across);
    const __m128i rows = _mm_srli_epi16(
        _mm_add_epi16(_mm_unpacklo_epi64(upper, lower), _mm_unpackhi_epi64(upper, lower)), 8);
    const __m128i blended = _mm_mullo_epi16(rows, weights(fv));
    const __m128i sum = _mm_add_epi16(_mm_add_epi16(blended, _mm_srli_si128(blended, 8)),
                                      _mm_set1_epi16(128));
    return _mm_srli_epi16(sum, 8);
}

}  // namespace

uint32_t bilinear_texel_sse2(const uint32_t* texels, uint32_t u, uint32_t v) {
    const __m128i lanes = bilinear_lanes(texels, u, v);
    return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(lanes, _mm_setzero_si128())));
}

#else

uint32_t bilinear_texel_sse2(const uint32_t* texels, uint32_t u, uint32_t v) {
    return bilinear_texel(texels, u, v);
}

#endif

#if defined(__SSE2__)
#include <emmintrin.h>

// The same fills with SSE2: one pixel's four channels are four 16-bit lanes and
// a register holds two neighbouring pixels, so a row advances by two steps at a
// time (the lanes wrap modulo 65536 either way). Rows of four or more pixels
// are stored four pixels at a time. The texel index of every pixel is worked
// out before the first pixel, the rows of the block in the eight lanes of one
// register.
namespace {

__m128i spread_sse2(uint32_t pixel) {
    return _mm_slli_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(pixel)), _mm_setzero_si128()),
                          8);
}

__m128i splat16(uint16_t value) { return _mm_set1_epi16(int16_t(value)); }

struct ColourEdgesSse2 {
    __m128i left, right, left_step, right_step, count;

    ColourEdgesSse2(const FillCorners& c, int level) : count(_mm_cvtsi32_si128(level)) {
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

// index[8 x + row]: the texel index of pixel x of each row, (V & 0xFF00) |
// (U >> 8). Lane `row` of a register follows that row: its left coordinate is
// the top-left one plus row edge steps and its row step the 16-bit wrapped
// difference of right and left, read as signed and shifted arithmetically, so
// every lane equals the coordinate that stepping pixel by pixel reaches.
template <int LEVEL>
void texel_indices(const FillCorners& c, uint16_t index[64]) {
    const auto pair = [](const int32_t* at) {
        return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at));
    };
    // The corners' 8.8 values and edge steps (as edge_step: the full 32-bit
    // difference shifted) for u0 v0 u1 v1, then their low 16 bits, read as
    // signed so that the pack keeps them: 16-bit lanes u0 v0 u1 v1 of the top
    // corners and of the edge steps.
    const __m128i tops = _mm_slli_epi32(_mm_unpacklo_epi32(pair(c.tex_u), pair(c.tex_v)), 8);
    const __m128i bottoms =
        _mm_slli_epi32(_mm_unpacklo_epi32(pair(c.tex_u + 2), pair(c.tex_v + 2)), 8);
    const __m128i steps = _mm_srai_epi32(_mm_sub_epi32(bottoms, tops), LEVEL);
    const auto low_halves = [](__m128i x) { return _mm_srai_epi32(_mm_slli_epi32(x, 16), 16); };
    const __m128i packed = _mm_packs_epi32(low_halves(tops), low_halves(steps));
    const __m128i rows = _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7);
    const __m128i count = _mm_cvtsi32_si128(LEVEL);
    // Lane k of `packed` in every lane (k 0..3 from the low half, 4..7 the high).
    const auto edge = [&](__m128i top, __m128i step) {
        return _mm_add_epi16(top, _mm_mullo_epi16(rows, step));
    };
    const __m128i low_u0 = _mm_shufflelo_epi16(packed, 0x00);
    const __m128i low_v0 = _mm_shufflelo_epi16(packed, 0x55);
    const __m128i low_u1 = _mm_shufflelo_epi16(packed, 0xAA);
    const __m128i low_v1 = _mm_shufflelo_epi16(packed, 0xFF);
    const __m128i high_u0 = _mm_shufflehi_epi16(packed, 0x00);
    const __m128i high_v0 = _mm_shufflehi_epi16(packed, 0x55);
    const __m128i high_u1 = _mm_shufflehi_epi16(packed, 0xAA);
    const __m128i high_v1 = _mm_shufflehi_epi16(packed, 0xFF);
    const auto low = [](__m128i x) { return _mm_shuffle_epi32(x, 0x00); };
    const auto high = [](__m128i x) { return _mm_shuffle_epi32(x, 0xAA); };
    __m128i cu = edge(low(low_u0), high(high_u0));
    __m128i cv = edge(low(low_v0), high(high_v0));
    const __m128i u_step =
        _mm_sra_epi16(_mm_sub_epi16(edge(low(low_u1), high(high_u1)), cu), count);
    const __m128i v_step =
        _mm_sra_epi16(_mm_sub_epi16(edge(low(low_v1), high(high_v1)), cv), count);
    const __m128i v_bits = splat16(0xFF00u);
    for (int x = 0; x < (1 << LEVEL); ++x) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(index + 8 * x),
                         _mm_or_si128(_mm_and_si128(cv, v_bits), _mm_srli_epi16(cu, 8)));
        cu = _mm_add_epi16(cu, u_step);
        cv = _mm_add_epi16(cv, v_step);
    }
}

// Two texels side by side in the low eight bytes.
__m128i texel_pair(uint32_t first, uint32_t second) {
    return _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(first)), _mm_cvtsi32_si128(int(second)));
}

// modulate per lane: the high half of (t * 256) * s is floor(t * s / 256), and
// s + that is at most 509, which the unsigned pack limits to 255.
__m128i modulated(__m128i texel_high, __m128i shade) {
    return _mm_add_epi16(shade, _mm_mulhi_epu16(texel_high, shade));
}

// The fills for one block size: loop bounds known to the compiler.
template <int LEVEL>
void colour_fill(uint32_t* pixel, const FillCorners& corners, int32_t pitch) {
    constexpr int n = 1 << LEVEL;
    ColourEdgesSse2 edges(corners, LEVEL);
    for (int row = 0; row < n; ++row, pixel += pitch) {
        __m128i cur, step;
        edges.row(&cur, &step);
        if (n == 2) {
            _mm_storel_epi64(reinterpret_cast<__m128i*>(pixel),
                             _mm_packus_epi16(shades(cur), _mm_setzero_si128()));
        } else {
            __m128i next = _mm_add_epi16(cur, step);
            const __m128i quad_step = _mm_add_epi16(step, step);
            for (int x = 0; x < n; x += 4) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(pixel + x),
                                 _mm_packus_epi16(shades(cur), shades(next)));
                cur = _mm_add_epi16(cur, quad_step);
                next = _mm_add_epi16(next, quad_step);
            }
        }
        edges.next_row();
    }
}

// A 2x2 block in one pass: the two rows share one register for colours and
// one for the four texels. Texture coordinates in 32-bit lanes (u, v of row 0,
// then of row 1), so that the edge step is shifted from the full difference;
// only their low 16 bits count, as in the lanes above.
void textured_fill_2x2(uint32_t* pixel, const FillCorners& c, const uint32_t* texels,
                       int32_t pitch) {
    const __m128i zero = _mm_setzero_si128();
    const auto pair = [](const void* at) {
        return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at));
    };
    // Colours: [top left, top right], [bottom left, bottom right] spread.
    const __m128i top = _mm_slli_epi16(_mm_unpacklo_epi8(pair(c.colour), zero), 8);
    const __m128i bottom = _mm_slli_epi16(_mm_unpacklo_epi8(pair(c.colour + 2), zero), 8);
    const __m128i edge = _mm_sub_epi16(_mm_srli_epi16(bottom, 1), _mm_srli_epi16(top, 1));
    const __m128i below = _mm_add_epi16(top, edge);   // row 1's left and right
    const __m128i lefts = _mm_unpacklo_epi64(top, below);
    const __m128i rights = _mm_unpackhi_epi64(top, below);
    const __m128i seconds = _mm_add_epi16(
        lefts, _mm_sub_epi16(_mm_srli_epi16(rights, 1), _mm_srli_epi16(lefts, 1)));

    // Coordinates: lanes u, v of the left pixel of row 0, then of row 1.
    const __m128i tops = _mm_unpacklo_epi32(pair(c.tex_u), pair(c.tex_v));   // u0 v0 u1 v1
    const __m128i bottoms = _mm_unpacklo_epi32(pair(c.tex_u + 2), pair(c.tex_v + 2));
    const __m128i row0 = _mm_slli_epi32(tops, 8);
    const __m128i edge_uv = _mm_srai_epi32(_mm_sub_epi32(_mm_slli_epi32(bottoms, 8), row0), 1);
    const __m128i row1 = _mm_add_epi32(row0, edge_uv);
    const __m128i left_uv = _mm_unpacklo_epi64(row0, row1);
    const __m128i right_uv = _mm_unpackhi_epi64(row0, row1);
    // The row step: the 16-bit difference read as signed, shifted by one.
    const __m128i uv_step =
        _mm_srai_epi32(_mm_slli_epi32(_mm_sub_epi32(right_uv, left_uv), 16), 17);
    const __m128i second_uv = _mm_add_epi32(left_uv, uv_step);
    // (v & 0xFF00) | (u >> 8 & 0xFF) in the u lanes.
    const __m128i u_mask = _mm_setr_epi32(0xFF, 0, 0xFF, 0);
    const __m128i v_mask = _mm_setr_epi32(0, 0xFF00, 0, 0xFF00);
    const auto indices = [&](__m128i uv) {
        return _mm_or_si128(_mm_and_si128(_mm_srli_epi32(uv, 8), u_mask),
                            _mm_srli_epi64(_mm_and_si128(uv, v_mask), 32));
    };
    uint32_t first[4], second[4];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(first), indices(left_uv));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(second), indices(second_uv));

    const __m128i four = _mm_unpacklo_epi64(texel_pair(texels[first[0]], texels[second[0]]),
                                            texel_pair(texels[first[2]], texels[second[2]]));
    const __m128i row_0 = _mm_unpacklo_epi64(lefts, seconds);
    const __m128i row_1 = _mm_unpackhi_epi64(lefts, seconds);
    const __m128i low = modulated(_mm_unpacklo_epi8(zero, four), shades(row_0));
    const __m128i high = modulated(_mm_unpackhi_epi8(zero, four), shades(row_1));
    const __m128i both = _mm_packus_epi16(low, high);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(pixel), both);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(pixel + pitch), _mm_srli_si128(both, 8));
}

// Blocks of 4x4 and 8x8 pixels (2x2 ones have a fill of their own).
template <int LEVEL>
void textured_fill(uint32_t* pixel, const FillCorners& corners, const uint32_t* texels,
                   int32_t pitch) {
    static_assert(LEVEL == 2 || LEVEL == 3, "rows of four or eight pixels");
    constexpr int n = 1 << LEVEL;
    uint16_t index[64];
    texel_indices<LEVEL>(corners, index);
    ColourEdgesSse2 edges(corners, LEVEL);
    const __m128i zero = _mm_setzero_si128();
    for (int row = 0; row < n; ++row, pixel += pitch) {
        __m128i cur, step;
        edges.row(&cur, &step);
        const uint16_t* at = index + row;
        // Pixels x..x+3 of the row: colours `first` (x, x+1) and `second`.
        const auto store_four = [&](int x, __m128i first, __m128i second) {
            const uint16_t* column = at + 8 * x;
            const __m128i four =
                _mm_unpacklo_epi64(texel_pair(texels[column[0]], texels[column[8]]),
                                   texel_pair(texels[column[16]], texels[column[24]]));
            const __m128i low = modulated(_mm_unpacklo_epi8(zero, four), shades(first));
            const __m128i high = modulated(_mm_unpackhi_epi8(zero, four), shades(second));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(pixel + x),
                             _mm_packus_epi16(low, high));
        };
        const __m128i next = _mm_add_epi16(cur, step);
        store_four(0, cur, next);
        if (n == 8) {
            const __m128i quad_step = _mm_add_epi16(step, step);
            store_four(4, _mm_add_epi16(cur, quad_step), _mm_add_epi16(next, quad_step));
        }
        edges.next_row();
    }
}

// The filtered fill, two pixels a register. Per row, the coordinates of eight
// pixels come from one multiply of the row step (16-bit lanes wrap, so x *
// step is x additions of it); each pixel's texel indices and fractions are
// lanes of those. bilinear_texel's sums are written as t * 256 + (t' - t) * f:
// the same integer, at most 65,280, which 16-bit lanes hold even though the
// product on its own may wrap. A texel and its right neighbour are one 64-bit
// load unless the texel is in column 255, whose neighbour is column 0.
// WRAPS: some texel may lie in column 255 (otherwise none does).
template <bool WRAPS>
inline void texel_square(const uint32_t* texels, uint32_t upper, uint32_t lower, __m128i* top,
                         __m128i* bottom) {
    if (!WRAPS || (upper & 0xFFu) != 0xFFu) {
        *top = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(texels + upper));
        *bottom = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(texels + lower));
    } else {
        *top = texel_pair(texels[upper], texels[upper - 0xFFu]);
        *bottom = texel_pair(texels[lower], texels[lower - 0xFFu]);
    }
}

// The bilinear texels of pixels a and b times 256 (the channel in the high
// byte of each 16-bit lane, as `modulated` takes it), a's four channels then
// b's. `upper` and `lower` are the texel indices (v & 0xFF00) | u >> 8 of u -
// 128 and v - 128 and of the row below; `across` and `down` hold the
// fractions of u and of v, a's in lanes 0..3 and b's in lanes 4..7.
template <bool WRAPS>
inline __m128i bilinear_two(const uint32_t* texels, const uint16_t* upper, const uint16_t* lower,
                            __m128i across, __m128i down) {
    const __m128i zero = _mm_setzero_si128();
    __m128i a_top, a_bottom, b_top, b_bottom;
    texel_square<WRAPS>(texels, upper[0], lower[0], &a_top, &a_bottom);
    texel_square<WRAPS>(texels, upper[1], lower[1], &b_top, &b_bottom);
    // a's texel, b's texel, a's right neighbour, b's right neighbour: blended
    // across, the integer part in the high byte.
    const auto row = [&](__m128i a, __m128i b) {
        const __m128i four = _mm_unpacklo_epi32(a, b);
        const __m128i left = _mm_unpacklo_epi8(four, zero);
        const __m128i right = _mm_unpackhi_epi8(four, zero);
        return _mm_add_epi16(_mm_slli_epi16(left, 8),
                             _mm_mullo_epi16(_mm_sub_epi16(right, left), across));
    };
    const __m128i high_byte = splat16(0xFF00u);
    const __m128i top = row(a_top, b_top);
    const __m128i bottom = row(a_bottom, b_bottom);
    const __m128i difference = _mm_sub_epi16(_mm_srli_epi16(bottom, 8), _mm_srli_epi16(top, 8));
    const __m128i sum = _mm_add_epi16(
        _mm_add_epi16(_mm_and_si128(top, high_byte), _mm_mullo_epi16(difference, down)),
        splat16(128));
    return _mm_and_si128(sum, high_byte);
}

// Up to eight pixels of a row (N of them): texel indices of their rows and
// below, their fractions, the colours of the first two and the step across
// two. Stores the pixels and leaves `cur` at the pixels after them.
template <int N, bool WRAPS>
inline void filtered_pixels(uint32_t* pixel, const uint32_t* texels, const uint16_t* upper,
                            const uint16_t* lower, __m128i fu, __m128i fv, __m128i* cur,
                            __m128i step) {
    const auto two = [&](int p, __m128i across, __m128i down) {
        const __m128i texel =
            bilinear_two<WRAPS>(texels, upper + 2 * p, lower + 2 * p, across, down);
        const __m128i out = modulated(texel, shades(*cur));
        *cur = _mm_add_epi16(*cur, step);
        return out;
    };
    // Fractions of pixels 2p and 2p + 1, each in four lanes.
    const __m128i fu_low = _mm_unpacklo_epi16(fu, fu), fv_low = _mm_unpacklo_epi16(fv, fv);
    const __m128i p0 =
        two(0, _mm_unpacklo_epi32(fu_low, fu_low), _mm_unpacklo_epi32(fv_low, fv_low));
    if (N == 2) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(pixel),
                         _mm_packus_epi16(p0, _mm_setzero_si128()));
        return;
    }
    const __m128i p1 =
        two(1, _mm_unpackhi_epi32(fu_low, fu_low), _mm_unpackhi_epi32(fv_low, fv_low));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pixel), _mm_packus_epi16(p0, p1));
    if (N == 4) return;
    const __m128i fu_high = _mm_unpackhi_epi16(fu, fu), fv_high = _mm_unpackhi_epi16(fv, fv);
    const __m128i p2 =
        two(2, _mm_unpacklo_epi32(fu_high, fu_high), _mm_unpacklo_epi32(fv_high, fv_high));
    const __m128i p3 =
        two(3, _mm_unpackhi_epi32(fu_high, fu_high), _mm_unpackhi_epi32(fv_high, fv_high));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pixel + 4), _mm_packus_epi16(p2, p3));
}

template <int LEVEL>
void filtered_fill(uint32_t* pixel, const FillCorners& corners, const uint32_t* texels,
                   int32_t pitch) {
    constexpr int n = 1 << LEVEL;
    constexpr int group = n < 8 ? n : 8;
    // The movemask bits of the lanes in use: two per pixel.
    constexpr int used = group == 8 ? 0xFFFF : (1 << (2 * group)) - 1;
    ColourEdgesSse2 edges(corners, LEVEL);
    CoordinateEdges uv(corners, LEVEL, 1);
    const __m128i ramp = _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7);
    const __m128i half = splat16(128), low_byte = splat16(0xFFu), high_byte = splat16(0xFF00u);
    const __m128i row_below = splat16(256);
    for (int row = 0; row < n; ++row, pixel += pitch) {
        __m128i cur, step;
        edges.row(&cur, &step);
        const __m128i u_step = splat16(uv.u_step()), v_step = splat16(uv.v_step());
        for (int x0 = 0; x0 < n; x0 += group) {
            const __m128i at = _mm_add_epi16(ramp, splat16(uint16_t(x0)));
            const __m128i su = _mm_sub_epi16(
                _mm_add_epi16(splat16(uv.left_u), _mm_mullo_epi16(at, u_step)), half);
            const __m128i sv = _mm_sub_epi16(
                _mm_add_epi16(splat16(uv.left_v), _mm_mullo_epi16(at, v_step)), half);
            // The rows' indices: the row below is 256 on, wrapping at 65536.
            alignas(16) uint16_t upper[8], lower[8];
            const __m128i index =
                _mm_or_si128(_mm_and_si128(sv, high_byte), _mm_srli_epi16(su, 8));
            _mm_store_si128(reinterpret_cast<__m128i*>(upper), index);
            _mm_store_si128(reinterpret_cast<__m128i*>(lower), _mm_add_epi16(index, row_below));
            const __m128i fu = _mm_and_si128(su, low_byte), fv = _mm_and_si128(sv, low_byte);
            const int column_255 =
                _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(index, low_byte), low_byte));
            if ((column_255 & used) == 0)
                filtered_pixels<group, false>(pixel + x0, texels, upper, lower, fu, fv, &cur,
                                              step);
            else
                filtered_pixels<group, true>(pixel + x0, texels, upper, lower, fu, fv, &cur,
                                             step);
        }
        edges.next_row();
        uv.next_row();
    }
}

}  // namespace

void fill_block_colour(uint32_t* pixel, const FillCorners& corners, int level, int32_t pitch) {
    switch (level) {
    case 1: colour_fill<1>(pixel, corners, pitch); break;
    case 2: colour_fill<2>(pixel, corners, pitch); break;
    case 3: colour_fill<3>(pixel, corners, pitch); break;
    default: colour_fill<4>(pixel, corners, pitch); break;
    }
}

void fill_block_textured(uint32_t* pixel, const FillCorners& corners, const uint32_t* texels,
                         int level, int32_t pitch) {
    switch (level) {
    case 1: textured_fill_2x2(pixel, corners, texels, pitch); break;
    case 2: textured_fill<2>(pixel, corners, texels, pitch); break;
    default: textured_fill<3>(pixel, corners, texels, pitch); break;
    }
}

void fill_block_textured_filtered(uint32_t* pixel, const FillCorners& corners,
                                  const uint32_t* texels, int level, int32_t pitch) {
    switch (level) {
    case 1: filtered_fill<1>(pixel, corners, texels, pitch); break;
    case 2: filtered_fill<2>(pixel, corners, texels, pitch); break;
    case 3: filtered_fill<3>(pixel, corners, texels, pitch); break;
    default: filtered_fill<4>(pixel, corners, texels, pitch); break;
    }
}

#else

void fill_block_colour(uint32_t* pixel, const FillCorners& corners, int level, int32_t pitch) {
    fill_block_colour_portable(pixel, corners, level, pitch);
}

void fill_block_textured(uint32_t* pixel, const FillCorners& corners, const uint32_t* texels,
                         int level, int32_t pitch) {
    fill_block_textured_portable(pixel, corners, texels, level, pitch);
}

void fill_block_textured_filtered(uint32_t* pixel, const FillCorners& corners,
                                  const uint32_t* texels, int level, int32_t pitch) {
    fill_block_textured_filtered_portable(pixel, corners, texels, level, pitch);
}

#endif
