#!/usr/bin/env bash
# The render size's figures of the whole program: the peak resident memory
# (VmHWM) of one --frame at each size given, and a capture to mp4 at the first
# size against the show time it covers (goal: at most 2x real time, that is
# wall seconds / show seconds <= 2). The capture's RSS is the program's own,
# polled from /proc while it runs: ffmpeg, a process of its own, is apart.
# Usage: bench/render_size_figures.sh TESSARYL [SECONDS] [SIZE...]
#   SECONDS of show to capture (default 175, the whole show); SIZE default
#   1440x1080 2880x2160. TESSARYL_THREADS sets the workers as for the program.
set -euo pipefail
exe=$(realpath "$1")
seconds=${2:-175}
shift $(($# < 2 ? $# : 2))
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1440x1080 2880x2160)
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

# Runs the command, polling its VmHWM every 50 ms; prints "WALL_S PEAK_MIB".
measure() {
    local start end peak=0 kib
    start=$(date +%s.%N)
    "$@" >/dev/null 2>"$dir/err" &
    local pid=$!
    while kill -0 "$pid" 2>/dev/null; do
        kib=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status" 2>/dev/null || true)
        [ -n "$kib" ] && [ "$kib" -gt "$peak" ] && peak=$kib
        sleep 0.05
    done
    wait "$pid" || { echo "failed: $* ($(head -c 300 "$dir/err"))" >&2; return 1; }
    end=$(date +%s.%N)
    awk -v s="$start" -v e="$end" -v p="$peak" 'BEGIN { printf "%.2f %.1f\n", e - s, p / 1024 }'
}

for size in "${sizes[@]}"; do
    # The closing picture's frame: the replay covers the finale's particles.
    read -r wall peak < <(measure "$exe" --frame 162250 --render "$size" --out "$dir/f.png")
    echo "--frame 162250 --render $size: $wall s, peak RSS $peak MiB"
done

size=${sizes[0]}
read -r wall peak < <(measure "$exe" --capture "$dir/show.mp4" --render "$size" --seconds "$seconds")
ratio=$(awk -v w="$wall" -v s="$seconds" 'BEGIN { printf "%.2f", w / s }')
echo "--capture mp4 --render $size, $seconds s of show: $wall s wall ($ratio x real time)," \
     "tessaryl's peak RSS $peak MiB"
