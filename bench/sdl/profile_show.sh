#!/usr/bin/env bash
# Where the Linux show's CPU goes under a private Xvfb: `perf record` (Debian's
# linux-perf; user and kernel samples of this user's own process, allowed at
# perf_event_paranoid 2) over 10 s of the playing show, 8 s after its start,
# or of the bare SDL present loop with "bare". Prints the samples as cores and
# the top entries by thread (llvmpipe-N merged), library and symbol. Not a
# test: figures for the record, beside cpu_figures.sh.
# Usage: bench/sdl/profile_show.sh BUILD [bare | SHOW ARGS...]
set -u
build=$1
shift
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../tests/e2e/xvfb.sh"
command -v perf >/dev/null || { echo "perf is not installed (linux-perf)"; exit 1; }
start_xvfb 1280x1024x24 || exit 1
export SDL_AUDIODRIVER=dummy
data=$(mktemp)
if [ "${1:-}" = bare ]; then
    "$build/bench/bench_sdl_bare_loop" 640x480 25 >/dev/null &
else
    "$build/tessaryl" --windowed --mode 640x480 "$@" >/dev/null 2>&1 &
fi
pid=$!
sleep 8
perf record -q -e cpu-clock -F 999 -g -p $pid -o "$data" -- sleep 10 >/dev/null 2>&1
kill $pid 2>/dev/null
wait $pid 2>/dev/null
samples=$(perf script -i "$data" -F tid 2>/dev/null | wc -l)
awk -v n="$samples" 'BEGIN { printf "%d samples over 10 s at 999 Hz: %.3f cores\n", n, n / 9990 }'
perf report -i "$data" --no-children --stdio -g none --sort comm,dso,sym 2>/dev/null |
    grep "%" | grep -v "^#" | sed -E 's/llvmpipe-[0-9]+/llvmpipe-N/' |
    awk '{ p = $1; $1 = ""; s[$0] += p } END { for (k in s) printf "%6.2f%% %s\n", s[k], k }' |
    sort -rn | head -15
rm -f "$data"
