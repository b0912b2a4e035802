// The text particles at k: the home points stay the 320x240 capture, and the
// moved points, the sprite and its clipping are worked out at the render
// size, so the points glide by single pixels of the render size.
#include <cmath>

#include "common/types.h"
#include "fx2d/channels.h"
#include "fx2d/channels_sse2.h"
#include "fx2d/sized_bands.h"

using fx2d::half_average;

namespace {

constexpr float CENTRE_X = 160.0f;
constexpr float CENTRE_Y = 120.0f;

// build_particle_sprite's samples at 320x240: 9 pixels apart from (87, 47).
constexpr int32_t SAMPLE_LEFT = 87;
constexpr int32_t SAMPLE_TOP = 47;
constexpr int32_t SAMPLE_STEP = 9;

// home.x * k: home points lie on an 8-pixel grid, so this is whole.
int32_t scaled(const SizedLayer& layer, int32_t v) { return v * layer.half_k / 2; }

// row[x] += source[x] for x in [from, to).
void add_sprite_run(uint32_t* row, const uint32_t* source, int32_t from, int32_t to) {
    int32_t x = from;
#if defined(__SSE2__)
    for (; x + 4 <= to; x += 4)
        fx2d::store4(row + x, _mm_adds_epu8(fx2d::load4(row + x), fx2d::load4(source + x)));
#endif
    for (; x < to; ++x) row[x] = fx2d::add_pixel(row[x], source[x]);
}

}  // namespace

void move_particles_sized(const SizedLayer& layer, TextParticles& particles, float amount) {
    if (sized_is_exact(layer)) return move_particles(particles, amount);
    const float k = float(layer.half_k) * 0.5f;
    if (amount > 0.0f) amount = amount * 0.4f;
    amount = amount * k;
    for (uint32_t i = 0; i < particles.active_count; ++i) {
        const ParticlePoint home = particles.home[i];
        ParticlePoint& moved = particles.moved[i];
        const ParticlePoint at = {scaled(layer, home.x), scaled(layer, home.y)};
        const float dx = float(home.x) - CENTRE_X;
        const float dy = float(home.y) - CENTRE_Y;
        const float len = std::sqrt(dx * dx + dy * dy);
        if (len == 0.0f) {
            if (amount >= 0.0f) moved = at;
            continue;
        }
        const float inverse = 1.0f / len;
        const float ox = dx * inverse * amount;
        const float oy = dy * inverse * amount;
        if (amount < 0.0f && !(std::sqrt(ox * ox + oy * oy) < len * k)) continue;
        moved = ParticlePoint{at.x + int32_t(std::lrint(ox)), at.y + int32_t(std::lrint(oy))};
    }
}

void draw_particles_sized(SizedLayer& layer, uint32_t* frame, const uint32_t* sprite,
                          const TextParticles& particles) {
    if (sized_is_exact(layer)) return draw_particles(frame, sprite, particles);
    const int32_t side = sized_sprite_side(layer);
    const int32_t half = side / 2;
    const int32_t w = layer.width, h = layer.height, edge = layer.edge;
    auto body = [&](int, int32_t first, int32_t end) {
        // Rows first .. end - 1 of every sprite; saturating adds of
        // non-negative bytes give the same sum in any order.
        if (first < edge) first = edge;
        for (uint32_t n = 0; n < particles.active_count; ++n) {
            const ParticlePoint p = particles.moved[n];
            if (p.x < edge || p.x >= w || p.y < edge || p.y >= h) continue;
            const int32_t left = p.x - half, top = p.y - half;
            const int32_t from_row = top > first ? top : first;
            const int32_t to_row = top + side < end ? top + side : end;
            const int32_t from_col = left > edge ? left : edge;
            const int32_t to_col = left + side < w ? left + side : w;
            for (int32_t y = from_row; y < to_row; ++y)
                add_sprite_run(frame + size_t(y) * w, sprite + size_t(y - top) * side - left,
                               from_col, to_col);
        }
    };
    run_sized_bands(layer, h, body);
}

void build_particle_sprite_sized(SizedLayer& layer, uint32_t* sprite, uint32_t* render) {
    if (sized_is_exact(layer)) return build_particle_sprite(sprite, render);
    for (int k = 0; k < 3; ++k) blur_decay_sized(layer, render);
    const int32_t side = sized_sprite_side(layer);
    const int32_t w = layer.width, d = layer.edge;
    const int32_t left = scaled(layer, SAMPLE_LEFT * 2) / 2, top = scaled(layer, SAMPLE_TOP * 2) / 2;
    for (int32_t i = 0; i < side; ++i)
        for (int32_t j = 0; j < side; ++j) {
            const uint32_t* p = render + size_t(top + SAMPLE_STEP * i) * w + left + SAMPLE_STEP * j;
            const uint32_t vertical = half_average(p[-d * w], p[d * w]);
            const uint32_t horizontal = half_average(p[-d], p[d]);
            sprite[size_t(i) * side + j] = half_average(half_average(vertical, horizontal), *p);
        }
}
