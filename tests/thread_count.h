// Counting the process's threads in tests that check nothing outlives a show.
#pragma once

#include <chrono>
#include <thread>

// Threads of this process as the system lists them, or -1 when it cannot say
// (thread_count.cpp).
int process_thread_count();

// The threads of the process once any that was just joined has gone: the
// system may list a joined thread for a moment longer while it reaps it, and
// no thread appears on its own, so the fewest of a few readings counts.
inline int settled_thread_count() {
    int fewest = process_thread_count();
    for (int i = 0; i < 20; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const int now = process_thread_count();
        if (now < fewest) fewest = now;
    }
    return fewest;
}
