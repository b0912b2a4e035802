/*
 * Adds up each pass of the frame loop as it happens and leaves every division to the closing line,
 * which needs start_ns and end_ns set first.
 */
#include "app/linux/play_stats.h"

#include <cstdio>

void stats_frame(PlaybackStats& stats, int64_t frame_time_ns, bool presented) {
    ++stats.computed;
    if (presented) ++stats.presented;
    stats.frame_time_sum_ns += frame_time_ns;
    if (frame_time_ns > stats.frame_time_worst_ns) stats.frame_time_worst_ns = frame_time_ns;
}

void stats_line(const PlaybackStats& stats, char* out, size_t size) {
    const double seconds = double(stats.end_ns - stats.start_ns) * 1e-9;
    // Presents made while paused count here too, and an empty interval gives 0.0 rather than a
    // division by zero.
    const double rate = seconds > 0 ? double(stats.presented) / seconds : 0.0;
    // Averaged over computed frames, presented or not: 3 frames totalling 30000000 ns give 10.00
    // ms.
    const double mean_ms =
        stats.computed ? double(stats.frame_time_sum_ns) * 1e-6 / double(stats.computed) : 0.0;
    std::snprintf(out, size,
                  "frames computed %llu, presented %llu, presents/s %.1f, "
                  "frame time mean %.2f ms worst %.2f ms",
                  (unsigned long long)stats.computed, (unsigned long long)stats.presented, rate,
                  mean_ms, double(stats.frame_time_worst_ns) * 1e-6);
}
