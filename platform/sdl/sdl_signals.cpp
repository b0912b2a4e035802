// SIGINT and SIGTERM during the Linux show. SDL's own handlers would turn them
// into a quit event, which the loading forgets like an Escape; these keep the
// signal's number instead, for the show's loops to read between their steps.
// The handler only stores into a lock-free atomic, which is async-signal-safe.
#include <SDL.h>

#include <atomic>
#include <csignal>
#include <initializer_list>

#include "platform/sdl/sdl.h"

namespace {

std::atomic<int> stop_signal{0};
static_assert(std::atomic<int>::is_always_lock_free, "stored from a signal handler");

void on_stop_signal(int signal) { stop_signal.store(signal, std::memory_order_relaxed); }

}  // namespace

void sdl_catch_stop_signals() {
    // SDL installs its handlers at SDL_Init only where none is set; the hint
    // says the same for builds that would not look.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    struct sigaction action = {};
    action.sa_handler = on_stop_signal;
    sigemptyset(&action.sa_mask);
    // A second signal of the same kind takes the default action: a show stuck
    // in its shut-down still ends at the second Ctrl-C.
    action.sa_flags = SA_RESETHAND;
    for (int signal : {SIGINT, SIGTERM}) {
        // An ignored signal stays ignored: a shell starts background jobs
        // with SIGINT ignored so that Ctrl-C at the terminal spares them.
        struct sigaction before = {};
        if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
        sigaction(signal, &action, nullptr);
    }
}

int sdl_stop_signal() { return stop_signal.load(std::memory_order_relaxed); }
