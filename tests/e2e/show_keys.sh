#!/usr/bin/env bash
# Keys held and keys typed fast, on the real program under Xvfb (whose X
# server auto-repeats a key held down with xdotool keydown, 25 a second after
# 660 ms), read off the overlay (overlay_text.py):
#  - Space held for 2 s pauses once: the picture stands still while it is
#    held and after, and the overlay says "paused". Tab held shows the overlay
#    once (it stays). Home held seeks to 0 once: the held time stays 0 while
#    paused and Right then moves it to 0:10.
#  - With --loop, paused: Home and then 20 Right presses 5 ms apart (faster
#    than a seek's pass) all count: the 18th passes the end and the loop starts
#    again at 0, so the held time is 0:20.0.
# Usage: show_keys.sh TESSARYL GLYPHS.cpp OUTDIR
set -u
exe=$1 glyphs=$2 out=$3/keys
here=$(dirname "$0")
. "$here/xvfb.sh"
. "$here/show_lib.sh"
start_overlay_session
export SDL_AUDIODRIVER=dummy
watch_show "$out" --windowed --mode 640x480 --start 30000 --loop

# hold KEY SECONDS: the key down that long, auto-repeating.
hold() {
    xdotool keydown --window "$win" "$1"
    sleep "$2"
    xdotool keyup --window "$win" "$1"
    sleep 0.5
}
# expect_overlay NAME PATTERN: the overlay's text comes to match (a seek takes
# a moment, longer in a sanitizer build).
expect_overlay() {
    for _ in $(seq 40); do
        shot "$1"
        [[ $text =~ $2 ]] && { echo "$1: $text"; return 0; }
        sleep 0.25
    done
    fail "$1: overlay '$text' does not match '$2'"
}

hold Tab 1.5
expect_overlay "Tab held" '^00:3[0-9]\.[0-9]  seg [34]  [0-9]+ fps  320x240$'
xdotool keydown --window "$win" space
sleep 1.2
shot "Space held"
held=$shot_path
sleep 0.5
shot "Space still held"
same_picture "$held" "$shot_path" || fail "the picture moved while Space was held"
xdotool keyup --window "$win" space
sleep 0.5
expect_overlay "Space let go" ' paused$'
same_picture "$held" "$shot_path" || fail "the picture moved after Space was let go"
hold Home 1.5
expect_overlay "Home held" '^00:00\.0  seg 1 .* paused$'
xdotool key --window "$win" Right
expect_overlay "Right after" '^00:10\.0  seg 2 .* paused$'

xdotool key --window "$win" --delay 5 Home $(printf 'Right %.0s' $(seq 20))
expect_overlay "Home and 20 Right" '^00:20\.0  seg 2 .* paused$'
sleep 1
shot "settled"
[[ $text =~ ^00:20\.0 ]] || fail "after the keys settled: overlay '$text'"

xdotool key --window "$win" Escape
wait_exit $app 10
code=$?
app=""
[ $code -eq 0 ] || fail "exit code $code after Escape"
echo PASS
