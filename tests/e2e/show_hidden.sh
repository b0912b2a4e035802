#!/usr/bin/env bash
# A hidden window costs nothing: while the show's window is unmapped the show
# keeps time but computes and presents no frames, so the process uses next to
# no CPU; mapped again, it goes on, and Escape ends it with exit code 0.
# Usage: show_hidden.sh TESSARYL OUTDIR
set -u
exe=$1 out=$2/hidden
here=$(dirname "$0")
for tool in Xvfb xdotool; do
    command -v $tool >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
. "$here/xvfb.sh"
. "$here/show_lib.sh"
mkdir -p "$out"
start_xvfb 1280x1024x24 || exit 1
export SDL_AUDIODRIVER=dummy

"$exe" --windowed --mode 640x480 --start 100000 --stats >"$out/show.out" 2>"$out/show.err" &
app=$!
pid=$app
wait_for_line "$out/show.err" "$LOOP_START" 60 || fail "the frame loop did not start"
begin=$(date +%s.%N)
win=$(xdotool search --name "^ Quorvane  /  Tessaryl \$" | tail -1)
[ -n "$win" ] || fail "no show window"
sleep 1
xdotool windowunmap "$win"
sleep 0.5
c0=$(cpu_seconds $pid) t0=$(date +%s.%N)
sleep 2
c1=$(cpu_seconds $pid) t1=$(date +%s.%N)
xdotool windowmap "$win"
sleep 1
kill -0 $pid 2>/dev/null || fail "the show ended while hidden"
xdotool key --window "$win" Escape
wait_exit $pid 10
code=$?
end=$(date +%s.%N)
cat "$out/show.out"
[ $code -eq 0 ] || fail "exit code $code"
hidden=$(awk -v a="$c0" -v b="$c1" -v s="$t0" -v e="$t1" 'BEGIN { printf "%.3f", (b - a) / (e - s) }')
echo "hidden: $hidden cores"
within "$hidden" 0 0.05 || fail "a hidden window uses $hidden cores"
# At most 66 frames a second while visible: none for the 2.5 s hidden.
computed=$(stat_field "$out/show.out" "computed")
most=$(awk -v s="$begin" -v e="$end" 'BEGIN { printf "%d", (e - s - 2.5) * 66 }')
[ -n "$computed" ] && [ "$computed" -le "$most" ] ||
    fail "${computed:-no} frames computed, more than the $most of the visible time"
echo PASS
