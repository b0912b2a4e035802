// The particle sprite: a small, slightly softened picture of the title sphere
// (scene slot 6 with the title drawn into its texture), sampled once during
// loading from a blurred render.
#include <cstring>

#include "common/types.h"
#include "driver/demo.h"
#include "fx2d/channels.h"
#include "fx2d/fx2d.h"
#include "raytracer/raytracer.h"

using fx2d::half_average;

namespace {

// 16 x 16 samples 9 pixels apart cover (87, 47) .. (222, 182), the square
// around the frame centre where the sphere sits.
constexpr int32_t SAMPLE_LEFT = 87;
constexpr int32_t SAMPLE_TOP = 47;
constexpr int32_t SAMPLE_STEP = 9;

// Half the sample, a quarter each for the mean of its vertical and of its
// horizontal neighbours, every halving with the 0x7F7F7F mask.
uint32_t soft_sample(const uint32_t* frame, int32_t x, int32_t y) {
    const uint32_t* p = frame + y * FRAME_WIDTH + x;
    const uint32_t vertical = half_average(p[-FRAME_WIDTH], p[FRAME_WIDTH]);
    const uint32_t horizontal = half_average(p[-1], p[1]);
    return half_average(half_average(vertical, horizontal), *p);
}

}  // namespace

void build_particle_sprite(DemoState& state, TracerContext& tracer) {
    std::memset(state.screen, 0, FRAME_PIXELS * sizeof(uint32_t));
    // Slot 6 has no keyframe tracks: the time does not matter.
    render_scene(tracer, state.work, *state.scenes[6], 0);
    for (int k = 0; k < 3; ++k) blur_decay(state.work, FRAME_WIDTH, FRAME_HEIGHT);
    uint32_t* sprite = state.text_particles->sprite;
    for (int32_t i = 0; i < SPRITE_SIZE; ++i)
        for (int32_t j = 0; j < SPRITE_SIZE; ++j)
            sprite[i * SPRITE_SIZE + j] = soft_sample(
                state.work, SAMPLE_LEFT + SAMPLE_STEP * j, SAMPLE_TOP + SAMPLE_STEP * i);
}
