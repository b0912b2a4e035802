// Primary rays: the per-pixel camera-space directions, the regular grid of
// traced samples and the camera rotation that turns a table direction into a
// world direction.
#include <cmath>
#include <cstring>

#include "raytracer/internal.h"

void fill_direction_table(DirectionTable& table) {
    // Pixel (x, y) looks along (x - 160, 120 - y, 256), normalised; the optical
    // axis falls on pixel (160, 120). All sums are exact in float.
    Vector3* entry = table.directions;
    for (int y = 0; y < FRAME_HEIGHT; ++y) {
        const float v = float(FRAME_HEIGHT / 2 - y);
        for (int x = 0; x < FRAME_WIDTH; ++x) {
            const float h = float(x - FRAME_WIDTH / 2);
            const float length = std::sqrt(h * h + v * v + FOCAL_DISTANCE * FOCAL_DISTANCE);
            *entry++ = {h / length, v / length, FOCAL_DISTANCE / length};
        }
    }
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
