// What --stats reports when the show ends: frames computed and presented over
// the frame loop, the presents per second, and the frame time (from reading
// the show clock to handing the frame to the display; waiting for vsync or for
// the pacing sleep is not part of it). Pure counting, no SDL.
#pragma once

#include <cstddef>
#include <cstdint>

struct PlaybackStats {
    uint64_t computed;        // passes that rendered a frame
    uint64_t presented;       // frames that reached the display
    int64_t start_ns, end_ns; // the frame loop, on the monotonic clock
    int64_t frame_time_sum_ns;
    int64_t frame_time_worst_ns;
};

void stats_frame(PlaybackStats& stats, int64_t frame_time_ns, bool presented);
// "frames computed N, presented N, presents/s X, frame time mean X ms worst X ms"
// into `out` (always terminated); X with one or two decimals.
void stats_line(const PlaybackStats& stats, char* out, size_t size);
