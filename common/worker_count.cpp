// The pool size a front end asks for, from its option or the environment.
#include "common/worker_pool.h"

int chosen_worker_count(uint32_t requested, const char* environment) {
    if (requested != 0) return requested > MAX_POOL_WORKERS ? MAX_POOL_WORKERS : int(requested);
    if (environment && *environment) {
        int value = 0;
        const char* c = environment;
        for (; *c >= '0' && *c <= '9' && value <= MAX_POOL_WORKERS; ++c) value = value * 10 + (*c - '0');
        if (*c == '\0' && value >= 1 && value <= MAX_POOL_WORKERS) return value;
    }
    return default_worker_count();
}
