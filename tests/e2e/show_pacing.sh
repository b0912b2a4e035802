#!/usr/bin/env bash
# The Linux show's frame pacing under Xvfb (refresh rate 0 there, so 60 Hz is
# the rate in use). PATH is "vsync" (the renderer's vsync) or "sleep"
# (TESSARYL_VSYNC=0: the first presents outrun the rate and the loop paces
# itself by sleeping). Over 5 s of the frame loop the presents per second,
# counted by --stats, are close to 60 (61.5 at most: the one measured second
# may run up to 65 before the sleep takes over), and the process's CPU time
# shows it is not presenting as fast as it can (unpaced, it uses more than a
# core). Xvfb's vsync holds the presents only to 61 to 65 a second, not to the
# 60 in use, so on both paths the loop ends up paced by the sleep.
# Usage: show_pacing.sh TESSARYL PATH OUTDIR
set -u
exe=$1 path=$2 out=$3
here=$(dirname "$0")
. "$here/xvfb.sh"
. "$here/show_lib.sh"
mkdir -p "$out"
start_xvfb 1280x1024x24 || exit 1
export SDL_AUDIODRIVER=dummy
[ "$path" = sleep ] && export TESSARYL_VSYNC=0
# 6 s of show before its end at 175000 ms: it ends by itself.
"$exe" --windowed --mode 640x480 --start 169000 --stats >"$out/$path.out" 2>"$out/$path.err" &
pid=$!
wait_for_line "$out/$path.err" "$LOOP_START" 60 || { echo "the frame loop did not start"; kill -9 $pid; exit 1; }
sleep 0.3
c0=$(cpu_seconds $pid) t0=$(date +%s.%N)
sleep 5
c1=$(cpu_seconds $pid) t1=$(date +%s.%N)
wait_exit $pid 20
code=$?
cat "$out/$path.err" "$out/$path.out"
[ $code -eq 0 ] || { echo "FAIL: exit code $code"; exit 1; }
rate=$(stat_field "$out/$path.out" "presents/s")
cores=$(awk -v a="$c0" -v b="$c1" -v s="$t0" -v e="$t1" 'BEGIN { printf "%.2f", (b - a) / (e - s) }')
echo "presents/s $rate, CPU $cores cores"
within "$rate" 57 61.5 || { echo "FAIL: $rate presents/s is not 60"; exit 1; }
within "$cores" 0 0.9 || { echo "FAIL: $cores cores: the loop is not paced"; exit 1; }
grep -q "slept" "$out/$path.err" || { echo "FAIL: the sleeping path was not taken"; exit 1; }
echo PASS
