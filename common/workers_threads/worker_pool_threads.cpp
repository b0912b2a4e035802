// The pool with threads. A job is published under the mutex with a new
// generation number; every worker (the caller included) then takes task
// indices from one atomic counter until none are left, and the last worker to
// finish its share wakes the caller. The mutex and the condition variables
// are the only synchronisation; the counter hands out the tasks.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <new>
#include <thread>

#include "common/worker_pool.h"

struct WorkerPool {
    int worker_count = 1;
    std::thread threads[MAX_POOL_WORKERS - 1];
    std::mutex mutex;
    std::condition_variable start;      // a new generation, or stopping
    std::condition_variable finished;   // busy fell to 0
    // Guarded by mutex.
    uint64_t generation = 0;
    bool stopping = false;
    int busy = 0;                       // helper threads still on the current job
    WorkerTask task = nullptr;
    void* job = nullptr;
    int count = 0;
    // The next task index of the current job.
    std::atomic<int> next{0};
};

namespace {

void take_tasks(WorkerPool& pool, WorkerTask task, void* job, int count, int worker) {
    for (int i = pool.next.fetch_add(1, std::memory_order_relaxed); i < count;
         i = pool.next.fetch_add(1, std::memory_order_relaxed))
        task(job, worker, i);
}

void worker_loop(WorkerPool* pool, int worker) {
    uint64_t seen = 0;
    for (;;) {
        WorkerTask task;
        void* job;
        int count;
        {
            std::unique_lock<std::mutex> lock(pool->mutex);
            pool->start.wait(lock, [&] { return pool->stopping || pool->generation != seen; });
            if (pool->stopping) return;
            seen = pool->generation;
            task = pool->task;
            job = pool->job;
            count = pool->count;
        }
        take_tasks(*pool, task, job, count, worker);
        std::lock_guard<std::mutex> lock(pool->mutex);
        if (--pool->busy == 0) pool->finished.notify_one();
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
    {
        std::lock_guard<std::mutex> lock(pool->mutex);
        pool->stopping = true;
    }
    pool->start.notify_all();
    for (int w = 1; w < pool->worker_count; ++w) pool->threads[w - 1].join();
    delete pool;
}

int worker_pool_size(const WorkerPool* pool) { return pool ? pool->worker_count : 1; }

void worker_pool_run(WorkerPool* pool, WorkerTask task, void* job, int count) {
    if (!pool || pool->worker_count == 1) {
        for (int i = 0; i < count; ++i) task(job, 0, i);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(pool->mutex);
        pool->task = task;
        pool->job = job;
        pool->count = count;
        pool->next.store(0, std::memory_order_relaxed);
        pool->busy = pool->worker_count - 1;
        ++pool->generation;
    }
    pool->start.notify_all();
    take_tasks(*pool, task, job, count, 0);
    std::unique_lock<std::mutex> lock(pool->mutex);
    pool->finished.wait(lock, [&] { return pool->busy == 0; });
}

int default_worker_count() {
    const unsigned hardware = std::thread::hardware_concurrency();
    return hardware > 1 ? int(std::min<unsigned>(hardware - 1, MAX_POOL_WORKERS)) : 1;
}
