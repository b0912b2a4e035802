#!/usr/bin/env bash
# A paused show is close to idle: the held frame is presented again only when
# the window needs it, so over 3 s of pause the process uses next to no CPU
# (it presented the held frame at the refresh rate before, 0.2 to 0.4 of a
# core). What the window shows stays right: Tab in the pause shows the
# overlay with "paused"; the window unmapped and mapped again (its contents
# lost) shows the held picture again; Space resumes and the picture moves.
# Usage: show_paused.sh TESSARYL GLYPHS.cpp OUTDIR
set -u
exe=$1 glyphs=$2 out=$3/paused
here=$(dirname "$0")
. "$here/xvfb.sh"
. "$here/show_lib.sh"
start_overlay_session
export SDL_AUDIODRIVER=dummy
watch_show "$out" --windowed --mode 640x480 --start 40000


sleep 1
xdotool key --window "$win" space
sleep 0.5
shot held
c0=$(cpu_seconds $app) t0=$(date +%s.%N)
sleep 3
c1=$(cpu_seconds $app) t1=$(date +%s.%N)
paused=$(awk -v a="$c0" -v b="$c1" -v s="$t0" -v e="$t1" 'BEGIN { printf "%.3f", (b - a) / (e - s) }')
echo "paused: $paused cores"
within "$paused" 0 0.05 || fail "a paused show uses $paused cores"

xdotool key --window "$win" Tab
sleep 0.5
shot overlay
[[ $text =~ \ paused$ ]] || fail "Tab in the pause: overlay '$text'"
same_picture "$out/held.png" "$shot_path" || fail "the held picture changed with the overlay"
xdotool windowunmap "$win"
sleep 0.5
xdotool windowmap "$win"
sleep 0.5
shot mapped
same_picture "$out/held.png" "$shot_path" || fail "the held picture is not shown after mapping"
[[ $text =~ \ paused$ ]] || fail "after mapping: overlay '$text'"
xdotool key --window "$win" space
sleep 0.5
shot resumed
same_picture "$out/held.png" "$shot_path" && fail "the picture stood still after the pause ended"
xdotool key --window "$win" Escape
wait_exit $app 10
code=$?
app=""
cat "$out/show.out"
[ $code -eq 0 ] || fail "exit code $code after Escape"
echo PASS
