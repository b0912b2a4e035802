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
    // Restarted calls: a write into ffmpeg's pipe or a file resumes, and the
    // loop that made it sees the flag at its next step.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int interrupt_signal() { return caught; }

int report_interrupted(const std::string& target) {
    std::fprintf(stderr, "tessaryl: interrupted; nothing written to %s\n", target.c_str());
    return 128 + int(caught);
}
