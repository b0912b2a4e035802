// The noise generators: cellular distance noise, six-scale fractal noise and
// one-scale value noise. Each sets noise_seed (and the block corners) first.
#include <cmath>

#include "common/memory.h"
#include "common/types.h"
#include "texgen/internal.h"

namespace {

constexpr uint32_t CELLS_MOST_POINTS = 65536;

// Distances wrap around the tile: a difference above 128 counts from the
// other side.
inline int32_t wrapped_distance(int32_t a, int32_t b) {
    int32_t d = a > b ? a - b : b - a;
    return d > 128 ? 256 - d : d;
}

// Grid points lie every step texels; grid column i is x = i * step. A row of
// raw hashes holds the columns -1 .. 256 / step (the neighbours of the first
// and last points are not wrapped), at index i + 1.
constexpr uint32_t RAW_ROW = 258;

void raw_hash_row(const GeneratorContext& gen, int32_t row, double* out) {
    const int32_t step = int32_t(gen.corners.step), columns = 256 / step;
    for (int32_t i = -1; i <= columns; ++i)
        out[i + 1] = texture_hash(gen, int32_t(uint32_t(i) * uint32_t(step)),
                                  int32_t(uint32_t(row) * uint32_t(step)));
}

// scaled_smooth_hash << channel at every grid point of a row, from the raw
// hashes of the rows above, at and below it; the wrapped column 0 is
// repeated at the end.
void smooth_row(const GeneratorContext& gen, const double* above, const double* at,
                const double* below, float amp, uint32_t channel, uint32_t* out) {
    const uint32_t columns = 256u / gen.corners.step;
    for (uint32_t i = 1; i <= columns; ++i) {
        const double sides[4] = {below[i], above[i], at[i + 1], at[i - 1]};
        const double corners[4] = {below[i + 1], below[i - 1], above[i + 1], above[i - 1]};
        out[i - 1] = uint32_t(scale_hash_value(combine_smooth(at[i], sides, corners), amp))
                     << channel;
    }
    out[columns] = out[0];
}

// The four corners of every step x step block of the tile, each a scaled
// smooth hash at the block's corners; the right and bottom neighbours of the
// last blocks are the first ones, so the result tiles. Every grid point is
// hashed once (the same values smooth_hash gives) and shared by the four
// blocks that meet there.
void add_block_noise(GeneratorContext& gen, uint32_t* layer, uint32_t shift, float amp,
                     uint32_t channel) {
    BlockCorners& b = gen.corners;
    b.shift = shift;
    b.step = 1u << shift;
    const int32_t rows = int32_t(256u / b.step);
    double raw[3][RAW_ROW];   // raw hash rows r - 1, r, r + 1, in turn
    uint32_t first[257], top[257], bottom[257];
    raw_hash_row(gen, -1, raw[0]);
    raw_hash_row(gen, 0, raw[1]);
    raw_hash_row(gen, 1, raw[2]);
    smooth_row(gen, raw[0], raw[1], raw[2], amp, channel, first);
    const uint32_t* upper = first;
    for (int32_t r = 0; r < rows; ++r) {
        // Grid row r + 1, or row 0 again below the last row.
        uint32_t* lower = (r & 1) ? top : bottom;
        if (r + 1 < rows) {
            raw_hash_row(gen, r + 2, raw[(r + 3) % 3]);
            smooth_row(gen, raw[(r + 1) % 3], raw[(r + 2) % 3], raw[(r + 3) % 3], amp, channel,
                       lower);
        } else {
            lower = first;
        }
        for (int32_t i = 0; i < rows; ++i) {
            b.top_left = upper[i];
            b.bottom_left = lower[i];
            b.top_right = upper[i + 1];
            b.bottom_right = lower[i + 1];
            b.x = uint32_t(i) * b.step;
            b.y = uint32_t(r) * b.step;
            fill_block(gen, layer);
        }
        upper = lower;
    }
}

}  // namespace

void add_distance_field(uint32_t* layer, const float* distance, float min, float max, bool invert,
                        uint32_t shift) {
    // Every texel at the same distance (every texel a point) leaves no range
    // to normalise over: nothing is added.
    if (max == min) return;
    const float scale = 1.0f / (max - min);
    for (int i = 0; i < TEXTURE_TEXELS; ++i) {
        double v = (double(distance[i]) - double(min)) * double(scale);
        if (invert) v = 1.0 - v;
        add_texel(layer[i], uint32_t(round_even(v * 255.0)) << shift);
    }
}

void op_cells(GeneratorContext& gen, const TextureOp& op) {
    const uint32_t n = op.param_a;
    // The distance table takes 256 entries a point: a count beyond one point
    // per texel would ask for gigabytes (and overflow a 32-bit size), so such
    // an op does nothing.
    if (n > CELLS_MOST_POINTS) return;
    gen.noise_seed = uint8_t(op.seed);
    int32_t* px = alloc_array<int32_t>(n);
    int32_t* py = alloc_array<int32_t>(n);
    float* distance = alloc_array<float>(TEXTURE_TEXELS);
    for (uint32_t i = 0; i < n; ++i) {
        const int32_t k = int32_t(i);
        px[i] = round_even(texture_hash(gen, k, int32_t(i + 6u)) * 255.0);
        py[i] = round_even(texture_hash(gen, int32_t(i + 7u), k) * 255.0);
    }
    // Squared wrapped column distances of every point, so that a row is a
    // running minimum over the points, texel by texel; the minimum does not
    // depend on the order the points are tried in. With wrapping no q exceeds
    // 128^2 + 128^2, so 16 bits hold them and 0xFFFF stands for "no point yet".
    uint16_t* column_sq = alloc_array<uint16_t>(size_t(n) * 256);
    for (uint32_t k = 0; k < n; ++k) {
        for (int32_t x = 0; x < 256; ++x) {
            const int32_t dx = wrapped_distance(px[k], x);
            column_sq[size_t(k) * 256 + size_t(x)] = uint16_t(dx * dx);
        }
    }
    float max = 0.0f, min = 2048.0f;
    uint16_t best[256];
    for (int32_t y = 0; y < 256; ++y) {
        for (uint16_t& b : best) b = 0xFFFF;
        for (uint32_t k = 0; k < n; ++k) {
            const int32_t dy = wrapped_distance(py[k], y);
            const uint16_t dy_sq = uint16_t(dy * dy);
            const uint16_t* dx_sq = column_sq + size_t(k) * 256;
            for (int x = 0; x < 256; ++x) {
                const uint16_t q = uint16_t(dx_sq[x] + dy_sq);
                best[x] = q < best[x] ? q : best[x];
            }
        }
        for (int32_t x = 0; x < 256; ++x) {
            // No point at all leaves the start value 20,480,000.
            const double q = n == 0 ? 20480000.0 : double(best[x]);
            const float d = float(std::sqrt(q));
            distance[y * 256 + x] = d;
            if (d > max) max = d;
            if (d < min) min = d;
        }
    }
    release_array(column_sq, size_t(n) * 256);
    add_distance_field(gen.work_layers[op.dest_layer], distance, min, max, op.param_b == 1,
                       channel_shift(op.channel));
    release_array(distance, TEXTURE_TEXELS);
    release_array(py, n);
    release_array(px, n);
}

void op_fractal_noise(GeneratorContext& gen, const TextureOp& op) {
    if (!is_channel_name(op.channel)) return;
    gen.noise_seed = uint8_t(op.seed);
    const uint32_t channel = uint32_t(op.channel);
    uint32_t* layer = gen.work_layers[op.dest_layer];
    for (int32_t y = 0; y < 256; ++y)
        for (int32_t x = 0; x < 256; ++x)
            add_texel(layer[y * 256 + x], uint32_t(scaled_hash(gen, x, y, 4.0f)) << channel);
    // Amplitudes 8..128 at block sizes 2..32: with the finest scale they add
    // up to 252, so a texel never saturates from this operation alone.
    for (uint32_t j = 1; j <= 5; ++j) add_block_noise(gen, layer, j, float(1u << (j + 2)), channel);
}

void op_value_noise(GeneratorContext& gen, const TextureOp& op) {
    if (!is_channel_name(op.channel)) return;
    const uint32_t shift = op.param_a & 255u;
    // Blocks larger than the tile would be filled outside the layer.
    if (shift > 8) return;
    gen.noise_seed = uint8_t(op.seed);
    add_block_noise(gen, gen.work_layers[op.dest_layer], shift, 255.0f, uint32_t(op.channel));
}
