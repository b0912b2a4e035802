#include "app/linux/interrupts.h"

#include <pthread.h>

#include <csignal>
#include <cstdio>

namespace {

volatile std::sig_atomic_t caught = 0;
pthread_t main_thread;

// The kernel hands a process's signal to any thread that takes it, a
// renderer's worker among them; the main thread's wait (a FIFO's open, a full
// pipe) ends only when the signal reaches it, so it is passed on.
void record(int signal) {
    caught = signal;
    if (!pthread_equal(pthread_self(), main_thread)) pthread_kill(main_thread, signal);
}

}  // namespace

void catch_interrupts() {
    main_thread = pthread_self();
    struct sigaction action = {};
    action.sa_handler = record;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a call that waits (the open of a FIFO nobody reads, a
    // write into a full pipe) ends with EINTR at the signal, so that the wait
    // ends at once; whoever sees a failure asks interrupt_signal() first.
    // Writes to regular files are not cut short by a signal.
    action.sa_flags = 0;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int interrupt_signal() { return caught; }

int report_interrupted(const std::string& target) {
    std::fprintf(stderr, "tessaryl: interrupted; nothing written to %s\n", target.c_str());
    return 128 + int(caught);
}
