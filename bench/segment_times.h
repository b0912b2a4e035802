// Frame times gathered per timeline segment, reported as the slowest frame,
// the 99th percentile and the mean of each segment; and the process's peak
// resident memory. Shared by the show's benchmarks.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "driver/timeline.h"

// The segment whose frames the time belongs to: [bound k, bound k + 1), the
// frame at a bound (which draws nothing new) counted with the segment it opens.
inline int segment_at(uint32_t t) {
    for (uint32_t k = 1; k < SEGMENT_COUNT; ++k)
        if (t < TIMELINE_BOUNDS[k]) return int(k - 1);
    return int(SEGMENT_COUNT - 1);
}

struct SegmentTimes {
    std::vector<double> seconds[SEGMENT_COUNT];
    uint32_t slowest_at[SEGMENT_COUNT] = {};   // show time of each segment's slowest frame
    double slowest[SEGMENT_COUNT] = {};

    void add(uint32_t t, double took) {
        const int k = segment_at(t);
        seconds[k].push_back(took);
        if (took > slowest[k]) {
            slowest[k] = took;
            slowest_at[k] = t;
        }
    }
};

// The nearest-rank percentile (p in 0 .. 100) of the times, in place; 0 for
// none. Nearest rank keeps the figure one of the frames measured: p99 of a
// segment of 1260 frames is its 13th slowest.
inline double percentile(std::vector<double>& times, double p) {
    if (times.empty()) return 0;
    std::sort(times.begin(), times.end());
    const size_t rank = size_t(std::ceil(p / 100.0 * double(times.size())));
    return times[std::max<size_t>(rank, 1) - 1];
}

// Counters worst_ms_N, p99_ms_N, mean_ms_N and worst_at_N (the show time of
// the slowest frame, to look at) for every segment N (counted from 1 as the
// time overlay shows them) that has frames, and worst_ms and p99_ms: the
// largest over the segments.
inline void report_segment_times(benchmark::State& state, SegmentTimes& times) {
    double worst_all = 0, p99_all = 0;
    for (uint32_t k = 0; k < SEGMENT_COUNT; ++k) {
        std::vector<double>& s = times.seconds[k];
        if (s.empty()) continue;
        double sum = 0;
        for (double v : s) sum += v;
        const double p99 = percentile(s, 99) * 1000.0;
        const double worst = s.back() * 1000.0;
        const std::string n = std::to_string(k + 1);
        state.counters["worst_ms_" + n] = worst;
        state.counters["p99_ms_" + n] = p99;
        state.counters["mean_ms_" + n] = sum * 1000.0 / double(s.size());
        state.counters["worst_at_" + n] = double(times.slowest_at[k]);
        worst_all = std::max(worst_all, worst);
        p99_all = std::max(p99_all, p99);
    }
    state.counters["worst_ms"] = worst_all;
    state.counters["p99_ms"] = p99_all;
}

// The peak resident set of this process in MiB (VmHWM of /proc/self/status);
// 0 where that cannot be read.
inline double peak_rss_mib() {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0;
    char line[256];
    double kib = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmHWM:", 6) == 0) kib = std::atof(line + 6);
    std::fclose(f);
    return kib / 1024.0;
}
