// Opening and closing a SizedLayer: the scratch, the workers' line buffers,
// the blur designed for k and the smear's source tables.
#include "fx2d/sized_layer.h"

#include <cstdint>
#include <cstring>

#include "common/memory.h"
#include "common/types.h"
#include "fx2d/sized_bands.h"

namespace {

constexpr int32_t MIN_WIDTH = 320;
constexpr int32_t MAX_WIDTH = 3840;
constexpr int32_t WIDTH_STEP = 160;

// The in-place walk of blur_decay at 320x240, measured on an impulse away
// from the edges and averaged over the two pixels of a pair (with exact
// arithmetic): content moves by 4/9 of a pixel to the right and not at all
// vertically, and spreads with a variance of 185/81 square pixels across and
// 7/9 down (the walk also leans the spread along the diagonal, a covariance
// of 51/81, which a separable filter cannot give). With its floors the walk
// moves dim content less (0.23 to 0.33 of a pixel for a small block on black
// or grey, 0.42 to 0.45 for a large one): a shift of 2/5 brings the trails of
// bench_fx2d_look closest (worst mean difference 2.1/255 against 3.2/255 with
// 4/9 at 1440x1080), while the variances are best left as measured.
constexpr double WALK_SHIFT_X = 2.0 / 5.0;
constexpr double WALK_SHIFT_Y = 0.0;
constexpr double WALK_VARIANCE_X = 185.0 / 81.0;
constexpr double WALK_VARIANCE_Y = 7.0 / 9.0;
// floor(sum / 4) loses 3/8 of a unit on average, and 3/8 of the walk's
// neighbours have been rewritten before they are read, bringing their own
// loss and decay: a frame takes L = (3/8 + 1) / (1 - 3/8) = 11/5 off a channel
// of smooth content on average (2 exactly off a flat one, whose floors are
// exact: its rewritten neighbours are 1 lower). The decay is 1 of that, the
// rest is rounding.
constexpr double WALK_ROUNDING_LOSS = 11.0 / 5.0 - 1.0;

bool size_supported(int32_t width, int32_t height) {
    return width >= MIN_WIDTH && width <= MAX_WIDTH && width % WIDTH_STEP == 0 &&
           height * 4 == width * 3;
}

size_t scratch_block_pixels(const SizedLayer& layer) {
    return size_t(layer.width) * size_t(layer.scratch_pitch) + 16;
}

// 16-bit values of one worker line buffer: four lines of four channels (a
// multiple of 32, so every buffer starts on a 64-byte boundary after the
// first).
size_t line_values(const SizedLayer& layer) { return size_t(layer.line_pixels) * 4 * 4; }
size_t lines_block_values(const SizedLayer& layer) {
    return line_values(layer) * 2 * size_t(layer.worker_count) + 32;
}

size_t chain_runs_count(const SizedLayer& layer) {
    return size_t(layer.worker_count) * (SIZED_SMEAR_DEPTH + 1) * size_t(layer.width);
}

// The first 64-byte boundary at or after p.
template <typename T>
T* aligned_64(T* p) {
    const uintptr_t at = reinterpret_cast<uintptr_t>(p);
    return p + ((64 - at % 64) % 64) / sizeof(T);
}

}  // namespace

bool sized_layer_open(SizedLayer& layer, int32_t width, int32_t height, WorkerPool* pool) {
    layer = SizedLayer{};
    if (!size_supported(width, height)) return false;
    layer.width = width;
    layer.height = height;
    layer.half_k = width / (FRAME_WIDTH / 2);
    layer.edge = (layer.half_k + 1) / 2;
    layer.pool = pool;
    layer.worker_count = worker_pool_size(pool);
    const double k = layer.half_k / 2.0;
    // The kernels are written as what a pixel reads: content moving right
    // means reading from the left.
    if (!design_blur_axis(layer.blur_x, -WALK_SHIFT_X * k, WALK_VARIANCE_X * k * k, 0.0) ||
        !design_blur_axis(layer.blur_y, -WALK_SHIFT_Y * k, WALK_VARIANCE_Y * k * k,
                          WALK_ROUNDING_LOSS))
        return false;
    const int32_t reach = layer.blur_x.reach > layer.blur_y.reach ? layer.blur_x.reach
                                                                  : layer.blur_y.reach;
    // The lines' stages work out to `reach` beyond the ends and read as far again.
    layer.line_margin = 2 * reach + 8;
    layer.line_pixels = (width > height ? width : height) + 2 * layer.line_margin;
    // The blur's horizontal pass writes whole 64-byte lines of the scratch
    // (SIZED_BLUR_BAND pixels of a scratch row a task), so no two workers
    // write into one cache line.
    layer.scratch_pitch = (height + 15) / 16 * 16;
    layer.scratch_block = alloc_array<uint32_t>(scratch_block_pixels(layer));
    layer.scratch = aligned_64(layer.scratch_block);
    // The line buffers are read and written as whole SSE2 registers, at
    // 16-byte boundaries (and each worker's on cache lines of its own), which
    // the allocator does not promise on every target: one block, aligned here.
    layer.lines = alloc_array<SizedWorkerLines>(size_t(layer.worker_count));
    layer.lines_block = alloc_array<uint16_t>(lines_block_values(layer));
    uint16_t* next = aligned_64(layer.lines_block);
    for (int32_t w = 0; w < layer.worker_count; ++w)
        for (uint16_t*& line : layer.lines[w].line) {
            line = next;
            next += line_values(layer);
        }
    layer.smear_base_runs = alloc_array<SizedSmearRun>(2 * size_t(width));
    layer.smear_base_of = alloc_array<int32_t>(2 * size_t(width));
    layer.smear_chain_runs = alloc_array<SizedSmearRun>(chain_runs_count(layer));
    prepare_smear_tables(layer);
    return true;
}

void sized_layer_close(SizedLayer& layer) {
    if (layer.scratch_block == nullptr) return;
    release_array(layer.scratch_block, scratch_block_pixels(layer));
    release_array(layer.lines_block, lines_block_values(layer));
    release_array(layer.lines, size_t(layer.worker_count));
    release_array(layer.smear_base_runs, 2 * size_t(layer.width));
    release_array(layer.smear_base_of, 2 * size_t(layer.width));
    release_array(layer.smear_chain_runs, chain_runs_count(layer));
    layer = SizedLayer{};
}

int32_t sized_sprite_side(const SizedLayer& layer) { return SPRITE_SIZE * layer.half_k / 2; }

int32_t sized_window_pixels(const SizedLayer& layer) {
    return sized_is_exact(layer) ? PAGE_PIXELS : layer.width * layer.height;
}
