// The fast forms of the sized blur's line filter. A line is loaded into a
// worker's buffer with 16 bits a channel and zeros beyond its ends, run
// through the 3-tap and the boxes there (each box a running sum: one add and
// one subtract a pixel whatever its width) and written out 8-bit with the
// stride of the other axis, so that the horizontal pass leaves its rows as
// the scratch's columns and the vertical pass reads them as rows. With SSE2
// two lines go through side by side, a pixel of each in one register; the
// portable form keeps one pixel's four channels in a 64-bit word. Both give
// the bytes of blur_decay_sized_plain.
#include <cstring>

#include "fx2d/channels_sse2.h"
#include "fx2d/sized_bands.h"

namespace {

constexpr int32_t DECAY_CHANNELS = 3;

// The part of a line buffer that is worked on: the line and its reach on both
// sides. Values beyond it stay 0 (the buffers are zeroed when obtained and
// nothing is ever written there), as the kernels' zero padding needs.
struct Span {
    int32_t from, to;   // pixel indices, to excluded; buffer index = pixel + margin
};

Span working_span(const SizedBlurAxis& axis, int32_t count) {
    return Span{-axis.reach, count + axis.reach};
}

// Zeroes what a stage may read beyond the span (an earlier line of another
// axis may have left values there).
template <typename T>
void clear_guards(T* line, const Span& span, int32_t reach, T zero) {
    for (int32_t i = span.from - reach - 1; i < span.from; ++i) line[i] = zero;
    for (int32_t i = span.to; i <= span.to + reach; ++i) line[i] = zero;
}

// Lane-wise 8-bit value of 16-bit lanes after the last shift: per channel
// max(0, (t + bias) >> bits), less the decay on blue, green and red.
uint32_t final_pixel(uint64_t t, const SizedBlurAxis& axis, bool decay) {
    uint32_t out = 0;
    for (int32_t ch = 0; ch < 4; ++ch) {
        const int32_t bias = ch < DECAY_CHANNELS ? axis.bias : axis.top_bias;
        int32_t v = (int32_t((t >> (16 * ch)) & 0xFFFF) + bias) >> axis.fraction_bits;
        if (decay && ch < DECAY_CHANNELS) v -= 1;
        out |= uint32_t(v > 0 ? v : 0) << (8 * ch);
    }
    return out;
}

uint64_t widen(uint32_t p) {
    return uint64_t(p & 0xFF) | (uint64_t((p >> 8) & 0xFF) << 16) |
           (uint64_t((p >> 16) & 0xFF) << 32) | (uint64_t(p >> 24) << 48);
}

// The box's mean, lane by lane.
uint64_t box_mean(uint64_t sum, const SizedBlurBox& box) {
    uint64_t out = 0;
    for (int32_t ch = 0; ch < 4; ++ch) {
        const uint32_t lane = uint32_t((sum >> (16 * ch)) & 0xFFFF);
        out |= uint64_t((lane * box.reciprocal) >> (16 + box.shift)) << (16 * ch);
    }
    return out;
}

}  // namespace

void filter_line_portable(const SizedLayer& layer, int worker, const SizedBlurAxis& axis,
                          const uint32_t* in, int32_t count, uint32_t* out, int32_t out_step,
                          bool decay) {
    const int32_t margin = layer.line_margin;
    uint64_t* a = reinterpret_cast<uint64_t*>(layer.lines[worker].line[0]) + margin;
    uint64_t* b = reinterpret_cast<uint64_t*>(layer.lines[worker].line[1]) + margin;
    const Span span = working_span(axis, count);
    clear_guards<uint64_t>(a, span, axis.reach, 0);
    clear_guards<uint64_t>(b, span, axis.reach, 0);
    for (int32_t i = span.from; i < 0; ++i) a[i] = 0;
    for (int32_t i = 0; i < count; ++i) a[i] = widen(in[i]);
    for (int32_t i = count; i < span.to; ++i) a[i] = 0;
    // 3-tap: every lane stays below 65536, so the word arithmetic is lane-wise.
    const uint64_t ta = uint64_t(axis.taps[0]), tb = uint64_t(axis.taps[1]),
                   tc = uint64_t(axis.taps[2]);
    for (int32_t i = span.from; i < span.to; ++i) b[i] = ta * a[i - 1] + tb * a[i] + tc * a[i + 1];
    uint64_t* from = b;
    uint64_t* to = a;
    for (int32_t k = 0; k < axis.box_count; ++k) {
        const SizedBlurBox& box = axis.boxes[k];
        uint64_t sum = 0;
        for (int32_t m = 0; m < box.width; ++m) sum += from[span.from + box.first + m];
        for (int32_t i = span.from; i < span.to; ++i) {
            to[i] = box_mean(sum, box);
            // Subtract first: the partial sum is a true one, so no lane borrows.
            sum -= from[i + box.first];
            sum += from[i + box.first + box.width];
        }
        uint64_t* t = from;
        from = to;
        to = t;
    }
    for (int32_t i = 0; i < count; ++i) out[size_t(i) * out_step] = final_pixel(from[i], axis, decay);
}

#if defined(__SSE2__)

namespace {

// Lines 0 and 1 of the four side by side in register 2i at pixel i, lines 2
// and 3 in register 2i + 1, four 16-bit channels a pixel. Two registers a
// step keep two running sums in flight, so that the loop does not wait on
// one sum's chain of adds.
void load_quad(__m128i* a, const uint32_t* const in[4], int32_t count) {
    const __m128i zero = _mm_setzero_si128();
    for (int32_t i = 0; i < count; i += 2)
        for (int32_t half = 0; half < 2; ++half) {
            const __m128i l0 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in[2 * half] + i));
            const __m128i l1 =
                _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in[2 * half + 1] + i));
            const __m128i both = _mm_unpacklo_epi32(l0, l1);   // 0[i] 1[i] 0[i+1] 1[i+1]
            a[2 * i + half] = _mm_unpacklo_epi8(both, zero);
            a[2 * i + 2 + half] = _mm_unpackhi_epi8(both, zero);
        }
}

}  // namespace

// Four lines at once; pixel i of lines 0 .. 3 is written as four adjacent
// pixels at out + i * out_step.
void filter_line_quad_sse2(const SizedLayer& layer, int worker, const SizedBlurAxis& axis,
                           const uint32_t* const in[4], int32_t count, uint32_t* out,
                           int32_t out_step, bool decay) {
    const int32_t margin = layer.line_margin;
    __m128i* a = reinterpret_cast<__m128i*>(layer.lines[worker].line[0]) + 2 * margin;
    __m128i* b = reinterpret_cast<__m128i*>(layer.lines[worker].line[1]) + 2 * margin;
    const Span span = working_span(axis, count);
    const Span registers = {2 * span.from, 2 * span.to};
    const __m128i zero = _mm_setzero_si128();
    clear_guards(a, registers, 2 * axis.reach + 1, zero);
    clear_guards(b, registers, 2 * axis.reach + 1, zero);
    for (int32_t r = registers.from; r < 0; ++r) a[r] = zero;
    load_quad(a, in, count);
    for (int32_t r = 2 * count; r < registers.to; ++r) a[r] = zero;
    const __m128i ta = _mm_set1_epi16(int16_t(axis.taps[0]));
    const __m128i tb = _mm_set1_epi16(int16_t(axis.taps[1]));
    const __m128i tc = _mm_set1_epi16(int16_t(axis.taps[2]));
    for (int32_t r = registers.from; r < registers.to; ++r)
        b[r] = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(a[r - 2], ta), _mm_mullo_epi16(a[r], tb)),
                             _mm_mullo_epi16(a[r + 2], tc));
    const int16_t cb = int16_t(axis.bias), tb16 = int16_t(axis.top_bias);
    const __m128i bias = _mm_set_epi16(tb16, cb, cb, cb, tb16, cb, cb, cb);
    const __m128i bits = _mm_cvtsi32_si128(axis.fraction_bits);
    const __m128i lose = decay ? _mm_set1_epi32(0x010101) : zero;
    // Pixel i's two registers back to 8 bits, at out + i * out_step.
    auto finish = [&](int32_t i, __m128i t0, __m128i t1) {
        const __m128i v0 = _mm_sra_epi16(_mm_add_epi16(t0, bias), bits);
        const __m128i v1 = _mm_sra_epi16(_mm_add_epi16(t1, bias), bits);
        fx2d::store4(out + size_t(i) * out_step, _mm_subs_epu8(_mm_packus_epi16(v0, v1), lose));
    };
    __m128i* from = b;
    __m128i* to = a;
    for (int32_t k = 0; k < axis.box_count; ++k) {
        const SizedBlurBox& box = axis.boxes[k];
        const __m128i reciprocal = _mm_set1_epi16(int16_t(uint16_t(box.reciprocal)));
        const __m128i shift = _mm_cvtsi32_si128(box.shift);
        // The last box is only needed on the line itself, and goes straight
        // out.
        const bool last = k == axis.box_count - 1;
        const int32_t lo = last ? 0 : span.from, hi = last ? count : span.to;
        __m128i sum0 = zero, sum1 = zero;
        for (int32_t m = 0; m < box.width; ++m) {
            sum0 = _mm_add_epi16(sum0, from[2 * (lo + box.first + m)]);
            sum1 = _mm_add_epi16(sum1, from[2 * (lo + box.first + m) + 1]);
        }
        const __m128i* leaving = from + 2 * box.first;
        const __m128i* entering = from + 2 * (box.first + box.width);
        for (int32_t r = 2 * lo; r < 2 * hi; r += 2) {
            const __m128i t0 = _mm_srl_epi16(_mm_mulhi_epu16(sum0, reciprocal), shift);
            const __m128i t1 = _mm_srl_epi16(_mm_mulhi_epu16(sum1, reciprocal), shift);
            if (last) {
                finish(r / 2, t0, t1);
            } else {
                to[r] = t0;
                to[r + 1] = t1;
            }
            sum0 = _mm_add_epi16(sum0, _mm_sub_epi16(entering[r], leaving[r]));
            sum1 = _mm_add_epi16(sum1, _mm_sub_epi16(entering[r + 1], leaving[r + 1]));
        }
        __m128i* t = from;
        from = to;
        to = t;
    }
    if (axis.box_count == 0)
        for (int32_t i = 0; i < count; ++i) finish(i, from[2 * i], from[2 * i + 1]);
}

#endif
