#!/usr/bin/env bash
# The viewer's keys on the real program under Xvfb, read from outside: the
# time overlay is read off screenshots of the window (overlay_text.py, with the
# program's own glyph table) and the picture is compared between screenshots.
# --start 30000 lands in segment 3; Tab shows the overlay; Space holds picture
# and time; paused, Right, Left, Page Down, Page Up (twice: the current
# segment's start, then within its first second the previous one's) and Home
# move the held time exactly; Space resumes and the picture moves; Tab hides
# the overlay; Escape after a pause ends with exit code 0 after the shut-down
# (the --stats line is printed at the end of the frame loop, before it).
# Usage: show_controls.sh TESSARYL GLYPHS.cpp OUTDIR
set -u
exe=$1 glyphs=$2 out=$3/controls
here=$(dirname "$0")
for tool in Xvfb xdotool xwd convert; do
    command -v $tool >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
. "$here/xvfb.sh"
. "$here/show_lib.sh"
need_numpy_python
mkdir -p "$out"
rm -f "$out"/*.png
start_xvfb 1280x1024x24 || exit 1
export SDL_AUDIODRIVER=dummy

"$exe" --windowed --mode 640x480 --start 30000 --stats >"$out/show.out" 2>"$out/show.err" &
app=$!
wait_for_line "$out/show.err" "$LOOP_START" 60 || fail "the frame loop did not start"
win=$(xdotool search --name "^ Quorvane  /  Tessaryl \$" | tail -1)
[ -n "$win" ] || fail "no show window"

shots=0
# shot: a screenshot of the window; its path in $shot_path.
shot() {
    shots=$((shots + 1))
    shot_path=$out/$(printf %02d $shots)-$1.png
    xwd -silent -id "$win" | convert xwd:- "$shot_path"
}
# overlay NAME: a shot, and the overlay's text in it in $text ("-" for none).
overlay() {
    shot "$1"
    text=$("$py" "$here/overlay_text.py" "$shot_path" "$glyphs")
}
key() {
    xdotool key --window "$win" "$1"
    sleep 0.4
}
# expect_overlay NAME PATTERN: the overlay's text comes to match the extended
# regex (a seek takes a moment, longer in a sanitizer build).
expect_overlay() {
    for _ in $(seq 40); do
        overlay "$1"
        [[ $text =~ $2 ]] && { echo "$1: $text"; return 0; }
        shots=$((shots - 1))
        sleep 0.25
    done
    fail "$1: overlay '$text' does not match '$2'"
}

overlay before
[ "$text" = "-" ] || fail "an overlay before Tab: '$text'"
key Tab
# --start 30000, some frames later: segment 3 (29001 to 34000).
expect_overlay tab '^00:3[0-3]\.[0-9]  seg 3  [0-9]+ fps  320x240$'
key space
expect_overlay paused '^00:3[0-3]\.[0-9]  seg 3  [0-9]+ fps  320x240  paused$'
held=$shot_path
sleep 0.5
shot still
same_picture "$held" "$shot_path" || fail "the picture moved while paused"
overlay held
held_time=${text:0:7}
[[ $held_time =~ ^00:3[0-3]\.[0-9]$ ]] || fail "held time '$held_time'"
sec=${held_time:3:2} tenth=${held_time:6:1}
key Right
expect_overlay right "^00:$((10#$sec + 10))\\.$tenth  seg 5 .* paused\$"
key Left
expect_overlay left "^$held_time  seg 3 .* paused\$"
key Next
expect_overlay page_down '^00:34\.0  seg 4 .* paused$'
key Prior
expect_overlay page_up '^00:29\.0  seg 3 .* paused$'
key Prior
expect_overlay page_up_again '^00:08\.0  seg 2 .* paused$'
key Home
expect_overlay home '^00:00\.0  seg 1 .* paused$'
# From 0 the show plays again: segment 1 begins to draw, the time runs.
key space
sleep 0.6
expect_overlay resumed '^00:0[0-9]\.[0-9]  seg [12]  [0-9]+ fps  320x240$'
first=$shot_path
sleep 0.5
shot moving
same_picture "$first" "$shot_path" && fail "the picture stood still after the pause ended"
key Tab
overlay hidden
[ "$text" = "-" ] || fail "the overlay stayed after the second Tab: '$text'"

# Escape after a pause: a complete shut-down and exit code 0.
key space
xdotool key --window "$win" Escape
wait_exit $app 10
code=$?
app=""
cat "$out/show.out"
[ $code -eq 0 ] || fail "exit code $code after Escape in a pause"
grep -q "^frames computed" "$out/show.out" || fail "no --stats line"
echo PASS
