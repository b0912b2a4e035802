// Text particles: the intro text becomes a list of points on an 8-pixel grid,
// which the closing sequence pushes away from the frame centre and back, with
// the particle sprite drawn at every point.
#include <cmath>
#include <cstring>

#include "common/types.h"
#include "fx2d/channels.h"
#include "fx2d/channels_sse2.h"
#include "fx2d/fx2d.h"
#include "fx2d/portable.h"

namespace {

constexpr int32_t GRID_STEP = 8;
constexpr float CENTRE_X = 160.0f;
constexpr float CENTRE_Y = 120.0f;

// The band of the text frame that holds the intro text (rows from 87 in steps
// of 0.2, columns from 30 in steps of 0.78125, in 16.16), stretched over the
// whole work frame.
constexpr uint32_t BAND_TOP = 0x570000;
constexpr uint32_t BAND_ROW_STEP = 0x3333;
constexpr uint32_t BAND_LEFT = 0x1E0000;
constexpr uint32_t BAND_COLUMN_STEP = 0xC800;

int32_t round_to_int(float value) { return int32_t(std::lrint(value)); }

}  // namespace

void capture_text_particles(TextParticles& particles, uint32_t* work, uint32_t* text) {
    for (int32_t r = 0; r < FRAME_HEIGHT; ++r) {
        const uint32_t v = BAND_TOP + uint32_t(r) * BAND_ROW_STEP;
        const uint32_t* source = text + (v >> 16) * FRAME_WIDTH;
        for (int32_t c = 0; c < FRAME_WIDTH; ++c) {
            const uint32_t u = BAND_LEFT + uint32_t(c) * BAND_COLUMN_STEP;
            work[r * FRAME_WIDTH + c] = source[u >> 16];
        }
    }
    blur_decay(work, FRAME_WIDTH, FRAME_HEIGHT);
    std::memcpy(text, work, FRAME_PIXELS * sizeof(uint32_t));
    std::memset(work, 0, FRAME_PIXELS * sizeof(uint32_t));

    // A text that lights more cells than home holds keeps the first ones in
    // scan order.
    particles.count = 0;
    for (int32_t y = 0; y < FRAME_HEIGHT; y += GRID_STEP) {
        for (int32_t x = 0; x < FRAME_WIDTH; x += GRID_STEP) {
            if (text[y * FRAME_WIDTH + x] == 0 || particles.count == PARTICLE_CAPACITY) continue;
            particles.home[particles.count] = ParticlePoint{x, y};
            ++particles.count;
        }
    }
    particles.active_count = particles.count;
}

void move_particles(TextParticles& particles, float amount) {
    if (amount > 0.0f) amount = amount * 0.4f;
    for (uint32_t i = 0; i < particles.active_count; ++i) {
        const ParticlePoint home = particles.home[i];
        ParticlePoint& moved = particles.moved[i];
        const float dx = float(home.x) - CENTRE_X;
        const float dy = float(home.y) - CENTRE_Y;
        const float len = std::sqrt(dx * dx + dy * dy);
        if (len == 0.0f) {
            // No direction at the centre: pushed out it stays home, pulled in
            // it keeps where it was.
            if (amount >= 0.0f) moved = home;
            continue;
        }
        const float inverse = 1.0f / len;
        const float ox = dx * inverse * amount;
        const float oy = dy * inverse * amount;
        // Pulled in by more than its distance, a point would cross the centre:
        // it stays where an earlier frame left it instead.
        if (amount < 0.0f && !(std::sqrt(ox * ox + oy * oy) < len)) continue;
        moved = ParticlePoint{home.x + round_to_int(ox), home.y + round_to_int(oy)};
    }
}

void draw_particles(uint32_t* frame, const uint32_t* sprite, const TextParticles& particles) {
    const int32_t half = SPRITE_SIZE / 2;
    for (uint32_t i = 0; i < particles.active_count; ++i) {
        const ParticlePoint p = particles.moved[i];
        if (p.x > 0 && p.x < FRAME_WIDTH && p.y > 0 && p.y < FRAME_HEIGHT)
            add_sprite(frame, sprite, p.x - half, p.y - half);
    }
}

namespace {

// The sprite rows and columns that land on frame rows 1 to 239 and columns 1
// to 319 (row 0 and column 0 are never written), as [first, end) ranges.
struct SpriteClip {
    int32_t first_row, end_row, first_column, end_column;
};

int32_t clamp_to_sprite(int64_t value) {
    return value < 0 ? 0 : value > SPRITE_SIZE ? SPRITE_SIZE : int32_t(value);
}

SpriteClip clip_sprite(int32_t x, int32_t y) {
    return SpriteClip{clamp_to_sprite(1 - int64_t(y)), clamp_to_sprite(FRAME_HEIGHT - int64_t(y)),
                      clamp_to_sprite(1 - int64_t(x)), clamp_to_sprite(FRAME_WIDTH - int64_t(x))};
}

// Sprite row i, columns [from, to), onto the frame at (x, y); the row and at
// least one column are on the frame.
void add_sprite_pixels(uint32_t* frame, const uint32_t* sprite, int32_t x, int32_t y, int32_t i,
                       int32_t from, int32_t to) {
    uint32_t* row = frame + (y + i) * FRAME_WIDTH + x;
    const uint32_t* source = sprite + i * SPRITE_SIZE;
    for (int32_t j = from; j < to; ++j) row[j] = fx2d::add_pixel(row[j], source[j]);
}

}  // namespace

void add_sprite_portable(uint32_t* frame, const uint32_t* sprite, int32_t x, int32_t y) {
    const SpriteClip clip = clip_sprite(x, y);
    if (clip.first_column >= clip.end_column) return;
    for (int32_t i = clip.first_row; i < clip.end_row; ++i)
        add_sprite_pixels(frame, sprite, x, y, i, clip.first_column, clip.end_column);
}

#if defined(__SSE2__)

void add_sprite(uint32_t* frame, const uint32_t* sprite, int32_t x, int32_t y) {
    static_assert(SPRITE_SIZE == 16, "a sprite row is four SSE2 registers");
    const SpriteClip clip = clip_sprite(x, y);
    if (clip.first_column >= clip.end_column) return;
    const bool whole_rows = clip.first_column == 0 && clip.end_column == SPRITE_SIZE;
    for (int32_t i = clip.first_row; i < clip.end_row; ++i) {
        if (!whole_rows) {
            add_sprite_pixels(frame, sprite, x, y, i, clip.first_column, clip.end_column);
            continue;
        }
        uint32_t* row = frame + (y + i) * FRAME_WIDTH + x;
        const uint32_t* source = sprite + i * SPRITE_SIZE;
        for (int32_t j = 0; j < SPRITE_SIZE; j += 4)
            fx2d::store4(row + j, _mm_adds_epu8(fx2d::load4(row + j), fx2d::load4(source + j)));
    }
}

#else

void add_sprite(uint32_t* frame, const uint32_t* sprite, int32_t x, int32_t y) {
    add_sprite_portable(frame, sprite, x, y);
}

#endif
