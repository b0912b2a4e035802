// How the sized operations share a frame out on the pool: fixed bands of
// SIZED_BAND_ROWS rows (or columns), each one task. Which worker runs a band
// never matters to what it writes. Internal to fx2d/.
#pragma once

#include <cstdint>

#include "fx2d/sized_layer.h"

// Runs body(worker, first, end) for the bands [first, end) of `band` lines
// of 0 .. count - 1 and returns when all are done. `body` is any callable; it
// lives on the caller's stack for the job.
template <typename Body>
void run_sized_bands(const SizedLayer& layer, int32_t count, Body& body,
                     int32_t band = SIZED_BAND_ROWS) {
    struct Job {
        Body* body;
        int32_t count, band;
    };
    Job job = {&body, count, band};
    const int32_t bands = (count + band - 1) / band;
    worker_pool_run(
        layer.pool,
        [](void* raw, int worker, int index) {
            const Job& j = *static_cast<const Job*>(raw);
            const int32_t first = index * j.band;
            const int32_t end = first + j.band < j.count ? first + j.band : j.count;
            (*j.body)(worker, first, end);
        },
        &job, bands);
}

// True at 320x240, where every sized operation is the exact one of fx2d.h.
inline bool sized_is_exact(const SizedLayer& layer) { return layer.half_k == 2; }

// Designs one blur axis for a content shift of `mean` pixels and a variance
// of `variance` square pixels (sized_blur_design.cpp); false if none fits.
// `final_loss` is the average amount the axis's rounding should take off a
// channel (0 for unbiased).
bool design_blur_axis(SizedBlurAxis& axis, double mean, double variance, double final_loss);

// Fills the layer's smear tables (sized_smear.cpp).
void prepare_smear_tables(SizedLayer& layer);

// The sized blur's line filters (sized_blur_lines.cpp): `count` pixels of
// `in` (with SSE2 four lines) through `axis` with worker `worker`'s buffers,
// pixel i written to out[i * out_step] (with SSE2, lines 1 to 3's beside line
// 0's), decayed when `decay`. count is even.
void filter_line_portable(const SizedLayer& layer, int worker, const SizedBlurAxis& axis,
                          const uint32_t* in, int32_t count, uint32_t* out, int32_t out_step,
                          bool decay);
#if defined(__SSE2__)
void filter_line_quad_sse2(const SizedLayer& layer, int worker, const SizedBlurAxis& axis,
                           const uint32_t* const in[4], int32_t count, uint32_t* out,
                           int32_t out_step, bool decay);
#endif
// The portable form of blur_decay_sized (what targets without SSE2 run).
void blur_decay_sized_portable(SizedLayer& layer, uint32_t* frame);
// radial_smear_sized from `frame` into `out` (another frame, or the layer's
// scratch), leaving `frame` as it was: no copy of it is needed first.
void radial_smear_sized_into(SizedLayer& layer, uint32_t* out, const uint32_t* frame);
// The portable forms of the blends above 320x240 (sized_blend.cpp).
void add_frame_sized_portable(SizedLayer& layer, uint32_t* destination, const uint32_t* source);
void add_grey_sized_portable(SizedLayer& layer, uint32_t* destination, const uint8_t* grey);
void fade_window_sized_portable(SizedLayer& layer, uint32_t* window, uint32_t value);
