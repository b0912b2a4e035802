// The sized blur: each row through the horizontal axis into the layer's
// scratch, then each column through the vertical axis back into the frame,
// with the decay. A line is filtered with 16 bits a channel, zero beyond its
// ends: the 3-tap, then the boxes, then back to 8 bits. The horizontal pass
// rounds to nearest; the vertical one takes off what the in-place walk's
// floors take on average, then the decay of 1 on blue, green and red.
#include <cassert>
#include <cstring>

#include "fx2d/portable.h"
#include "fx2d/sized_bands.h"

namespace {

constexpr uint32_t DECAY_CHANNELS = 3;   // blue, green, red; the top byte keeps its value

// One channel of a line, value by value, in place in `a` (`size` values,
// zero beyond them; `b` is the other buffer): the 3-tap, then each box as the
// floor of its mean, summed afresh for every value.
void filter_channel_plain(const SizedBlurAxis& axis, uint16_t* a, uint16_t* b, int32_t size) {
    auto at = [size](const uint16_t* line, int32_t i) -> uint32_t {
        return i >= 0 && i < size ? line[i] : 0u;
    };
    for (int32_t i = 0; i < size; ++i)
        b[i] = uint16_t(axis.taps[0] * at(a, i - 1) + axis.taps[1] * at(a, i) +
                        axis.taps[2] * at(a, i + 1));
    uint16_t* from = b;
    uint16_t* to = a;
    for (int32_t k = 0; k < axis.box_count; ++k) {
        const SizedBlurBox& box = axis.boxes[k];
        for (int32_t i = 0; i < size; ++i) {
            uint32_t sum = 0;
            for (int32_t m = 0; m < box.width; ++m) sum += at(from, i + box.first + m);
            assert(sum <= 65535);
            to[i] = uint16_t(uint32_t(uint64_t(sum) * box.reciprocal >> (16 + box.shift)));
        }
        uint16_t* t = from;
        from = to;
        to = t;
    }
    if (from != a) std::memcpy(a, from, size_t(size) * sizeof(uint16_t));
}

// A line `count` pixels long, read with stride `in_step` from `in` and
// written with stride `out_step` to `out`, a channel at a time, with the
// line's margins of zeros on both sides.
void filter_line_plain(const SizedLayer& layer, const SizedBlurAxis& axis, const uint32_t* in,
                       int32_t in_step, uint32_t* out, int32_t out_step, int32_t count,
                       bool decay) {
    const int32_t margin = layer.line_margin;
    const int32_t size = count + 2 * margin;
    uint16_t* a = layer.lines[0].line[0];
    uint16_t* b = layer.lines[0].line[1];
    for (int32_t x = 0; x < count; ++x) out[x * out_step] = 0;
    for (uint32_t ch = 0; ch < 4; ++ch) {
        for (int32_t i = 0; i < size; ++i) {
            const int32_t x = i - margin;
            a[i] = x >= 0 && x < count ? uint16_t((in[x * in_step] >> (8 * ch)) & 0xFF) : 0;
        }
        filter_channel_plain(axis, a, b, size);
        for (int32_t x = 0; x < count; ++x) {
            const int32_t bias = ch < DECAY_CHANNELS ? axis.bias : axis.top_bias;
            int32_t v = (int32_t(a[x + margin]) + bias) >> axis.fraction_bits;
            assert(v <= 255);
            if (decay && ch < DECAY_CHANNELS) v -= 1;
            out[x * out_step] |= uint32_t(v > 0 ? v : 0) << (8 * ch);
        }
    }
}

void clear_edge_rows(const SizedLayer& layer, uint32_t* frame) {
    const size_t row_bytes = size_t(layer.width) * sizeof(uint32_t);
    for (int32_t r = 0; r < layer.edge; ++r) {
        std::memset(frame + size_t(r) * layer.width, 0, row_bytes);
        std::memset(frame + size_t(layer.height - 1 - r) * layer.width, 0, row_bytes);
    }
}

}  // namespace

void blur_decay_sized_plain(SizedLayer& layer, uint32_t* frame) {
    if (sized_is_exact(layer)) return blur_decay(frame, layer.width, layer.height);
    const int32_t w = layer.width, h = layer.height;
    for (int32_t y = 0; y < h; ++y)
        filter_line_plain(layer, layer.blur_x, frame + size_t(y) * w, 1,
                          layer.scratch + size_t(y) * w, 1, w, false);
    for (int32_t x = 0; x < w; ++x)
        filter_line_plain(layer, layer.blur_y, layer.scratch + x, w, frame + x, w, h, true);
    clear_edge_rows(layer, frame);
}

namespace {

// The two passes on the pool: bands of rows into the scratch's columns (the
// scratch is the frame transposed, scratch_pitch pixels a row), then bands of
// the scratch's rows into the frame's columns. `Filter` runs the lines
// [first, end) of one band.
template <typename Filter>
void blur_passes(SizedLayer& layer, uint32_t* frame, Filter filter) {
    const int32_t w = layer.width, h = layer.height, pitch = layer.scratch_pitch;
    uint32_t* scratch = layer.scratch;
    auto across = [&](int worker, int32_t first, int32_t end) {
        filter(worker, layer.blur_x, frame + size_t(first) * w, w, first, end, w, scratch + first,
               pitch, false);
    };
    run_sized_bands(layer, h, across, SIZED_BLUR_BAND);
    auto down = [&](int worker, int32_t first, int32_t end) {
        filter(worker, layer.blur_y, scratch + size_t(first) * pitch, pitch, first, end, h,
               frame + first, w, true);
    };
    run_sized_bands(layer, w, down, SIZED_BLUR_BAND);
    clear_edge_rows(layer, frame);
}

}  // namespace

void blur_decay_sized_portable(SizedLayer& layer, uint32_t* frame) {
    if (sized_is_exact(layer)) return blur_decay_portable(frame, layer.width, layer.height);
    blur_passes(layer, frame,
                [&](int worker, const SizedBlurAxis& axis, const uint32_t* in, int32_t in_pitch,
                    int32_t first, int32_t end, int32_t count, uint32_t* out, int32_t out_step,
                    bool decay) {
                    for (int32_t line = 0; line < end - first; ++line)
                        filter_line_portable(layer, worker, axis, in + size_t(line) * in_pitch,
                                             count, out + line, out_step, decay);
                });
}

#if defined(__SSE2__)
void blur_decay_sized(SizedLayer& layer, uint32_t* frame) {
    if (sized_is_exact(layer)) return blur_decay(frame, layer.width, layer.height);
    blur_passes(layer, frame,
                [&](int worker, const SizedBlurAxis& axis, const uint32_t* in, int32_t in_pitch,
                    int32_t first, int32_t end, int32_t count, uint32_t* out, int32_t out_step,
                    bool decay) {
                    for (int32_t line = 0; line < end - first; line += 4) {
                        const uint32_t* const lines[4] = {
                            in + size_t(line) * in_pitch, in + size_t(line + 1) * in_pitch,
                            in + size_t(line + 2) * in_pitch, in + size_t(line + 3) * in_pitch};
                        filter_line_quad_sse2(layer, worker, axis, lines, count, out + line,
                                              out_step, decay);
                    }
                });
}
#else
void blur_decay_sized(SizedLayer& layer, uint32_t* frame) { blur_decay_sized_portable(layer, frame); }
#endif
