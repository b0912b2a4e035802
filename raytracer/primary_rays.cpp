// Primary rays: the per-pixel camera-space directions, the regular grid of
// traced samples and the camera rotation that turns a table direction into a
// world direction.
#include <cmath>
#include <cstring>

#include "raytracer/internal.h"

Vector3 pixel_direction(int32_t x, int32_t y, float scale) {
    // At scale 1 every step is exact: h = x - 160, v = 120 - y, and the sums
    // under the root are integers below 2^24; the optical axis falls on pixel
    // (160, 120).
    constexpr float HALF_WIDTH = float(FRAME_WIDTH / 2), HALF_HEIGHT = float(FRAME_HEIGHT / 2);
    const float h = (float(x) + 0.5f) / scale - 0.5f - HALF_WIDTH;
    const float v = HALF_HEIGHT - ((float(y) + 0.5f) / scale - 0.5f);
    const float length = std::sqrt(h * h + v * v + FOCAL_DISTANCE * FOCAL_DISTANCE);
    return {h / length, v / length, FOCAL_DISTANCE / length};
}

void fill_direction_table(DirectionTable& table) {
    Vector3* entry = table.directions;
    for (int y = 0; y < FRAME_HEIGHT; ++y)
        for (int x = 0; x < FRAME_WIDTH; ++x) *entry++ = pixel_direction(x, y, 1.0f);
}

void init_sample_grid(SampleGrid& grid) {
    for (int row = 0; row < GRID_ROWS; ++row) {
        for (int column = 0; column < GRID_COLUMNS; ++column) {
            GridSample& sample = grid.samples[row * GRID_COLUMNS + column];
            std::memset(&sample, 0, sizeof sample);
            sample.pixel_x = GRID_SPACING * column;
            sample.row_offset = GRID_SPACING * row * FRAME_WIDTH;
        }
    }
}

Vector3 rotate_by_camera(const Camera& camera, Vector3 d) { return camera_rotation(camera, d); }
