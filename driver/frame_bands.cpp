// Banded frame copies (frame_bands.h).
#include <cstring>

#include "common/worker_pool.h"
#include "driver/frame_bands.h"

namespace {

// Bands per job: enough for every worker of a large pool to find one free
// while the others finish theirs, and each still hundreds of kilobytes.
constexpr int BANDS = 64;

struct CopyJob {
    uint32_t* destination;
    const uint32_t* source;
    size_t pixels;
};

void copy_band(void* job, int, int index) {
    const CopyJob& j = *static_cast<const CopyJob*>(job);
    const size_t first = j.pixels * size_t(index) / BANDS;
    const size_t end = j.pixels * size_t(index + 1) / BANDS;
    std::memcpy(j.destination + first, j.source + first, (end - first) * sizeof(uint32_t));
}

}  // namespace

void copy_frame_banded(WorkerPool* pool, uint32_t* destination, const uint32_t* source,
                       size_t pixels) {
    CopyJob job = {destination, source, pixels};
    worker_pool_run(pool, copy_band, &job, BANDS);
}
