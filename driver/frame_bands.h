// Whole-frame copies and clears of the timeline above 320x240, split into
// fixed bands of rows run on the worker pool: a 2880x2160 frame is 25 MB,
// several milliseconds on one thread. Each band is written by one task, so
// the bytes never depend on the pool. Main thread (the caller of the job).
#pragma once

#include <cstddef>
#include <cstdint>

struct WorkerPool;

// destination = source over `pixels` pixels. Where the timeline clears the
// screen and then adds a frame into it, this is the same result (a
// saturating add onto 0 is the added value) in one pass instead of two; the
// plain form is clear_sized then add_frame_sized, and a test holds them equal.
void copy_frame_banded(WorkerPool* pool, uint32_t* destination, const uint32_t* source,
                       size_t pixels);
