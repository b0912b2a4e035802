#include "app/linux/interrupts.h"

#include <csignal>
#include <cstdio>

namespace {

volatile std::sig_atomic_t caught = 0;

void record(int signal) { caught = signal; }

}  // namespace

void catch_interrupts() {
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
