// The pool with threads. A frame runs a dozen or more short jobs back to
// back, so the wake-up and the wait are made cheap for that case. The caller
// publishes a job by writing a new generation into one atomic word, which
// workers that have just finished the previous job are still watching (a
// short bounded spin, then a sleep on a condition variable). A worker joins
// the job by counting itself in on that word, then takes task indices from
// one atomic counter until none are left, and counts itself out. When the
// caller has run out of indices it closes the job (no one joins any more)
// and waits only for the workers that joined: one still asleep when the job
// was published does not hold it up, it finds the job closed and goes back
// to waiting. Spins last some tens of microseconds and yield the processor,
// so an idle pool sleeps and a pool with more workers than cores does not
// starve the threads with work. The mutex is taken only to go to sleep and
// to wake a sleeper.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <new>
#include <thread>

#include "common/worker_pool.h"

// The job word: the generation in the high 32 bits, then CLOSED, then the
// number of helpers inside the job in the low bits.
constexpr uint64_t CLOSED = uint64_t(1) << 31;
constexpr uint64_t JOINED = CLOSED - 1;

struct WorkerPool {
    int worker_count = 1;
    std::thread threads[MAX_POOL_WORKERS - 1];
    // The current job: written by the caller before it publishes the job,
    // read only by helpers that have joined it, which the caller waits for
    // before it writes the next.
    WorkerTask task = nullptr;
    void* job = nullptr;
    int count = 0;
    std::atomic<uint64_t> word{0};
    std::atomic<bool> stopping{false};
    std::atomic<int> next{0};           // the next task index of the current job
    // Sleeping. A sleeper announces itself (`sleepers`, `caller_waiting`)
    // before it checks its condition for the last time under the mutex; the
    // other side changes the condition before it looks at the announcement,
    // so one of the two always sees the other (both sequentially consistent).
    std::mutex mutex;
    std::condition_variable start;      // a new generation, or stopping
    std::condition_variable finished;   // the last helper left a closed job
    std::atomic<int> sleepers{0};       // helpers asleep on `start`
    std::atomic<bool> caller_waiting{false};
};

namespace {

using Clock = std::chrono::steady_clock;

// How long a helper watches for the next job and the caller for the last
// helper before sleeping. Long enough to cover the gap between a frame's
// jobs, short enough that a paused show costs nothing.
constexpr auto SPIN_TIME = std::chrono::microseconds(50);
// Spins before the first yield: about a microsecond of pause instructions.
constexpr int QUICK_SPINS = 32;

inline void cpu_relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Calls done() until it is true or SPIN_TIME has passed; returns its last
// value. Yields after the first few tries, so that with more workers than
// cores the spinning threads give way to the ones with work.
template <typename Done>
bool spin_until(Done done) {
    for (int i = 0; i < QUICK_SPINS; ++i) {
        if (done()) return true;
        cpu_relax();
    }
    const Clock::time_point end = Clock::now() + SPIN_TIME;
    while (!done()) {
        if (Clock::now() >= end) return false;
        std::this_thread::yield();
    }
    return true;
}

void take_tasks(WorkerPool& pool, WorkerTask task, void* job, int count, int worker) {
    for (int i = pool.next.fetch_add(1, std::memory_order_relaxed); i < count;
         i = pool.next.fetch_add(1, std::memory_order_relaxed))
        task(job, worker, i);
}

uint32_t generation_of(uint64_t word) { return uint32_t(word >> 32); }

// Waits for a generation other than `seen`; false when the pool stops.
bool wait_for_job(WorkerPool& pool, uint32_t seen) {
    auto ready = [&] {
        return pool.stopping.load(std::memory_order_acquire) ||
               generation_of(pool.word.load(std::memory_order_acquire)) != seen;
    };
    if (!spin_until(ready)) {
        std::unique_lock<std::mutex> lock(pool.mutex);
        pool.sleepers.fetch_add(1, std::memory_order_seq_cst);
        while (!pool.stopping.load(std::memory_order_seq_cst) &&
               generation_of(pool.word.load(std::memory_order_seq_cst)) == seen)
            pool.start.wait(lock);
        const int still_asleep = pool.sleepers.fetch_sub(1, std::memory_order_relaxed) - 1;
        lock.unlock();
        // The caller woke one sleeper; each wakes up to two more, so the
        // caller is back at work after one wake-up instead of waiting on the
        // wake-up of every helper. (No lock is needed: a helper not yet
        // waiting sees the new generation under the mutex and stays up.)
        for (int i = 0; i < std::min(still_asleep, 2); ++i) pool.start.notify_one();
    }
    return !pool.stopping.load(std::memory_order_acquire);
}

// Counts this helper into the job of `word`'s generation unless it is closed
// (or already replaced); true when it joined.
bool join_job(WorkerPool& pool, uint64_t word) {
    const uint32_t generation = generation_of(word);
    while (generation_of(word) == generation && !(word & CLOSED)) {
        if (pool.word.compare_exchange_weak(word, word + 1, std::memory_order_acquire,
                                            std::memory_order_acquire))
            return true;
    }
    return false;
}

void leave_job(WorkerPool& pool) {
    const uint64_t before = pool.word.fetch_sub(1, std::memory_order_seq_cst);
    if ((before & CLOSED) && (before & JOINED) == 1 &&
        pool.caller_waiting.load(std::memory_order_seq_cst)) {
        std::lock_guard<std::mutex> lock(pool.mutex);
        pool.finished.notify_one();
    }
}

void worker_loop(WorkerPool* pool, int worker) {
    uint32_t seen = 0;
    while (wait_for_job(*pool, seen)) {
        const uint64_t word = pool->word.load(std::memory_order_acquire);
        seen = generation_of(word);
        if (!join_job(*pool, word)) continue;
        take_tasks(*pool, pool->task, pool->job, pool->count, worker);
        leave_job(*pool);
    }
}

}  // namespace

WorkerPool* worker_pool_create(int worker_count) {
    WorkerPool* pool = new (std::nothrow) WorkerPool;
    if (!pool) return nullptr;
    pool->worker_count = std::clamp(worker_count, 1, MAX_POOL_WORKERS);
    for (int w = 1; w < pool->worker_count; ++w) {
        try {
            pool->threads[w - 1] = std::thread(worker_loop, pool, w);
        } catch (...) {
            pool->worker_count = w;
            worker_pool_destroy(pool);
            return nullptr;
        }
    }
    return pool;
}

void worker_pool_destroy(WorkerPool* pool) {
    if (!pool) return;
    pool->stopping.store(true, std::memory_order_seq_cst);
    {
        std::lock_guard<std::mutex> lock(pool->mutex);
        pool->start.notify_all();
    }
    for (int w = 1; w < pool->worker_count; ++w) pool->threads[w - 1].join();
    delete pool;
}

int worker_pool_size(const WorkerPool* pool) { return pool ? pool->worker_count : 1; }

void worker_pool_run(WorkerPool* pool, WorkerTask task, void* job, int count) {
    if (!pool || pool->worker_count == 1) {
        for (int i = 0; i < count; ++i) task(job, 0, i);
        return;
    }
    // The previous job is closed and every helper that joined it has left,
    // so no one reads these while they change.
    pool->task = task;
    pool->job = job;
    pool->count = count;
    pool->next.store(0, std::memory_order_relaxed);
    const uint32_t generation = generation_of(pool->word.load(std::memory_order_relaxed)) + 1;
    pool->word.store(uint64_t(generation) << 32, std::memory_order_seq_cst);
    if (pool->sleepers.load(std::memory_order_seq_cst) > 0) {
        std::lock_guard<std::mutex> lock(pool->mutex);
        pool->start.notify_one();
    }
    take_tasks(*pool, task, job, count, 0);
    // Every index is taken: close the job and wait for those inside it.
    if ((pool->word.fetch_or(CLOSED, std::memory_order_acq_rel) & JOINED) == 0) return;
    auto done = [&] { return (pool->word.load(std::memory_order_acquire) & JOINED) == 0; };
    if (spin_until(done)) return;
    std::unique_lock<std::mutex> lock(pool->mutex);
    pool->caller_waiting.store(true, std::memory_order_seq_cst);
    while ((pool->word.load(std::memory_order_seq_cst) & JOINED) != 0) pool->finished.wait(lock);
    pool->caller_waiting.store(false, std::memory_order_relaxed);
}

int default_worker_count() {
    const unsigned hardware = std::thread::hardware_concurrency();
    return hardware > 1 ? int(std::min<unsigned>(hardware - 1, MAX_POOL_WORKERS)) : 1;
}
