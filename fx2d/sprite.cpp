// The particle sprite: a small, slightly softened picture of the title sphere
// (scene SLOT_TITLE, with the title drawn into its texture), sampled once
// during loading from a blurred render that the driver makes.
#include "common/types.h"
#include "fx2d/channels.h"
#include "fx2d/fx2d.h"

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

void build_particle_sprite(uint32_t* sprite, uint32_t* render) {
    for (int k = 0; k < 3; ++k) blur_decay(render, FRAME_WIDTH, FRAME_HEIGHT);
    for (int32_t i = 0; i < SPRITE_SIZE; ++i)
        for (int32_t j = 0; j < SPRITE_SIZE; ++j)
            sprite[i * SPRITE_SIZE + j] =
                soft_sample(render, SAMPLE_LEFT + SAMPLE_STEP * j, SAMPLE_TOP + SAMPLE_STEP * i);
}
