#!/usr/bin/env bash
# The Linux show's CPU use against a bare SDL present loop, under a private
# Xvfb (2560x1440, so that a 1920x1080 window fits): for each size, the bare
# loop over 20 s, the show from 5 s to 25 s, 20 s of segment 9 (--start
# 80000) and 20 s of the show paused with Space (xdotool), each RUNS times.
# CPU time is the process's own (all its threads), read from /proc over the
# span. Not a test: figures for the record (profile_show.sh shows where the
# time goes).
# Usage: bench/sdl/cpu_figures.sh BUILD [RUNS] [SIZES...]
set -u
build=$1 runs=${2:-3}
shift $(( $# >= 2 ? 2 : 1 ))
sizes=("$@")
[ ${#sizes[@]} -eq 0 ] && sizes=(640x480 1920x1080)
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../tests/e2e/xvfb.sh"
. "$here/../../tests/e2e/show_lib.sh"
start_xvfb 2560x1440x24 || exit 1
export SDL_AUDIODRIVER=dummy
log=$(mktemp)

# show_cores SIZE DELAY [pause] [ARGS]: cores used by the show over 20 s, from
# DELAY s after its frame loop starts; with "pause", Space is pressed first.
show_cores() {
    local size=$1 delay=$2 pause="" pid c0 c1 t0 t1 win
    shift 2
    [ "${1:-}" = pause ] && { pause=1; shift; }
    "$build/tessaryl" --windowed --mode "$size" --stats "$@" >/dev/null 2>"$log" &
    pid=$!
    wait_for_line "$log" "$LOOP_START" 60 || { kill -9 $pid; echo "no frame loop" >&2; return 1; }
    sleep "$delay"
    if [ -n "$pause" ]; then
        win=$(xdotool search --name "^ Quorvane  /  Tessaryl \$" | tail -1)
        xdotool key --window "$win" space
        sleep 1
    fi
    c0=$(cpu_seconds $pid) t0=$(date +%s.%N)
    sleep 20
    c1=$(cpu_seconds $pid) t1=$(date +%s.%N)
    kill $pid; wait $pid 2>/dev/null
    awk -v a="$c0" -v b="$c1" -v s="$t0" -v e="$t1" 'BEGIN { printf "%.3f\n", (b - a) / (e - s) }'
}

for size in "${sizes[@]}"; do
    for run in $(seq "$runs"); do
        bare=$("$build/bench/bench_sdl_bare_loop" "$size" 20 | sed -E 's/.*: ([0-9.]+) cores.*/\1/')
        early=$(show_cores "$size" 5)
        seg9=$(show_cores "$size" 0 --start 80000)
        paused=$(show_cores "$size" 2 pause --start 30000)
        echo "$size run $run: bare $bare, show 5-25 s $early, segment 9 $seg9, paused $paused cores"
    done
done
grep "^tessaryl: renderer" "$log"
rm -f "$log"
