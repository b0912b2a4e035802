// The pool without threads: one worker, the caller, for the programs that
// stay on one thread.
#include "common/worker_pool.h"

struct WorkerPool {
    int unused;
};

WorkerPool* worker_pool_create(int) {
    static WorkerPool single;
    return &single;
}

void worker_pool_destroy(WorkerPool*) {}

int worker_pool_size(const WorkerPool*) { return 1; }

void worker_pool_run(WorkerPool*, WorkerTask task, void* job, int count) {
    for (int i = 0; i < count; ++i) task(job, 0, i);
}

int default_worker_count() { return 1; }
