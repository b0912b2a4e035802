// What one job on the worker pool costs beyond its tasks: the wake-up of the
// workers and the caller's wait for the last one. A frame at 1440x1080 runs
// some 12-20 jobs (the tracer's tiles, then each 2D operation in row bands),
// so this is paid that often per frame.
//   Empty/W/T    T tasks that do nothing: the per-job overhead itself.
//   Small/W/T    T tasks of about a microsecond each (a short integer loop),
//                the size of a row band of a cheap 2D operation.
//   AfterGap/W/G W tasks that do nothing, each job after G microseconds of
//                the caller's own work (as between a frame's jobs): only the
//                job is timed. Short gaps find the workers still watching for
//                the next job, long ones find them asleep.
// W is the pool's worker count (the caller included). Times are wall-clock
// per job; the pool is made once per case, outside the timed loop.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

#include "common/worker_pool.h"

namespace {

constexpr int MAX_TASKS = 256;

struct SmallJob {
    uint32_t out[MAX_TASKS];
};

void empty_task(void*, int, int) {}

// About a microsecond of dependent integer work, kept from being optimised
// away by its store.
void small_task(void* data, int, int index) {
    uint32_t x = uint32_t(index) * 2654435761u + 1;
    for (int i = 0; i < 400; ++i) x = x * 1664525u + 1013904223u;
    static_cast<SmallJob*>(data)->out[index] = x;
}

void run_jobs(benchmark::State& state, WorkerTask task, void* job) {
    WorkerPool* pool = worker_pool_create(int(state.range(0)));
    if (!pool) {
        state.SkipWithError("the pool's threads cannot be started");
        return;
    }
    const int tasks = int(state.range(1));
    // A few jobs first, so that the threads have started and gone to sleep
    // the way they do between the frames' jobs.
    for (int i = 0; i < 8; ++i) worker_pool_run(pool, task, job, tasks);
    for (auto _ : state) worker_pool_run(pool, task, job, tasks);
    state.counters["workers"] = worker_pool_size(pool);
    worker_pool_destroy(pool);
}

void Empty(benchmark::State& state) { run_jobs(state, empty_task, nullptr); }

void Small(benchmark::State& state) {
    static SmallJob job;
    run_jobs(state, small_task, &job);
}

// The caller's work between jobs: a busy wait, as a thread drawing would be.
void busy_for(std::chrono::microseconds gap) {
    const auto end = std::chrono::steady_clock::now() + gap;
    while (std::chrono::steady_clock::now() < end) {
    }
}

void AfterGap(benchmark::State& state) {
    WorkerPool* pool = worker_pool_create(int(state.range(0)));
    if (!pool) {
        state.SkipWithError("the pool's threads cannot be started");
        return;
    }
    const int workers = worker_pool_size(pool);
    const std::chrono::microseconds gap(state.range(1));
    for (auto _ : state) {
        busy_for(gap);
        const auto start = std::chrono::steady_clock::now();
        worker_pool_run(pool, empty_task, nullptr, workers);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    worker_pool_destroy(pool);
}

void pool_sizes(benchmark::internal::Benchmark* b) {
    for (int workers : {2, 4, 8, 14})
        for (int tasks : {workers, 64}) b->Args({workers, tasks});
    b->ArgNames({"workers", "tasks"})->UseRealTime()->Unit(benchmark::kMicrosecond);
}

BENCHMARK(Empty)->Apply(pool_sizes);
BENCHMARK(Small)->Apply(pool_sizes);
BENCHMARK(AfterGap)
    ->ArgsProduct({{2, 4, 8, 14}, {20, 1000}})
    ->ArgNames({"workers", "gap_us"})
    ->UseManualTime()
    ->Iterations(2000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
