// A fixed set of worker threads that run the tasks of one job between them,
// each task handed to whichever worker is free next. The caller's thread is
// worker 0 and works too, so a pool of N workers starts N - 1 threads. Made
// once at start-up, destroyed (its threads joined) at shut-down; running a
// job allocates nothing. Programs that must stay on one thread (the Windows
// program, the page) link the backend without threads, whose pool has one
// worker whatever is asked.
#pragma once

#include <cstdint>

struct WorkerPool;

constexpr int MAX_POOL_WORKERS = 64;

// One task of a job: `worker` is 0 .. worker count - 1 (which worker runs it,
// for per-worker scratch), `index` 0 .. task count - 1. Tasks of one job run
// at the same time on different workers; whatever they write must be theirs.
using WorkerTask = void (*)(void* job, int worker, int index);

// worker_count is limited to 1 .. MAX_POOL_WORKERS (and to 1 without threads).
// Null when the threads cannot be started.
WorkerPool* worker_pool_create(int worker_count);
// Joins the threads; null is allowed.
void worker_pool_destroy(WorkerPool* pool);
// The workers of the pool; 1 for null.
int worker_pool_size(const WorkerPool* pool);
// Runs task(job, worker, i) for every i in 0 .. count - 1 and returns when all
// have finished. A null pool runs them in order on the caller. Only one
// thread at a time may run jobs on a pool.
void worker_pool_run(WorkerPool* pool, WorkerTask task, void* job, int count);
// The default size: one worker per hardware thread but one (left for the
// mixing thread), at least 1; 1 without threads.
int default_worker_count();

// The size a front end asks for: `requested` when it is not 0 (a --threads
// option), else the number in `environment` (TESSARYL_THREADS, null when
// unset) when it is a whole number from 1 to MAX_POOL_WORKERS, else
// default_worker_count().
int chosen_worker_count(uint32_t requested, const char* environment);
