#include "app/linux/interrupts.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

namespace {

volatile std::sig_atomic_t caught = 0;
pthread_t main_thread;

// A signal that comes between a loop's look at interrupt_signal() and the call
// that then waits (a write into a pipe ffmpeg no longer reads, the open of a
// FIFO) would interrupt nothing, and the wait would last for ever. So once a
// signal is caught, this timer keeps kicking the main thread, every 20 ms, with
// a signal whose handler does nothing: every wait begun after the catch ends
// with EINTR within 20 ms, and its caller asks interrupt_signal() as for the
// first.
timer_t kick_timer;
bool kick_ready = false;

void kicked(int) {}

// The kernel hands a process's signal to any thread that takes it, a
// renderer's worker among them; the main thread's wait (a FIFO's open, a full
// pipe) ends only when the signal reaches it, so it is passed on.
void record(int signal) {
    const bool first = caught == 0;
    caught = signal;
    if (!pthread_equal(pthread_self(), main_thread)) pthread_kill(main_thread, signal);
    if (first && kick_ready) {
        struct itimerspec every = {};
        every.it_interval.tv_nsec = every.it_value.tv_nsec = 20 * 1000 * 1000;
        timer_settime(kick_timer, 0, &every, nullptr);   // async-signal-safe
    }
}

// The kick goes to the main thread alone (the one that waits), not to the
// process, so a worker never takes it in the main thread's place.
void make_kick_timer() {
    if (kick_ready) return;
    struct sigaction quiet = {};
    quiet.sa_handler = kicked;
    sigemptyset(&quiet.sa_mask);
    quiet.sa_flags = 0;   // no SA_RESTART, as below
    sigaction(SIGRTMIN, &quiet, nullptr);
    struct sigevent to_main = {};
    to_main.sigev_notify = SIGEV_THREAD_ID;
    to_main.sigev_signo = SIGRTMIN;
    to_main._sigev_un._tid = pid_t(syscall(SYS_gettid));
    kick_ready = timer_create(CLOCK_MONOTONIC, &to_main, &kick_timer) == 0;
}

}  // namespace

void catch_interrupts() {
    main_thread = pthread_self();
    make_kick_timer();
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
