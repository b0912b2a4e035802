#!/usr/bin/env bash
# The show drawn at other render sizes, on the real program under Xvfb:
#  1. --render 960x720 in a 640x480 window: the Tab overlay names the size;
#     paused, Right seeks 10 s on at that size; Escape ends it with exit code 0.
#  2. --render native in an 800x600 window: the show picks a size the tracer
#     draws that fits the window's picture (the --stats line says which) and the
#     overlay names it; a smaller window takes a size that fits it (a resize
#     rebuilds the show as a seek does), a window larger than the first one a
#     larger size, and the window made 800x600 again takes the first size
#     back, the overlay still reading the held time.
# The size the machine sustains is measured while loading; the test lets any
# frame count as in time (TESSARYL_NATIVE_MS), so it asks only what fits,
# never a speed.
# Usage: show_render.sh TESSARYL GLYPHS.cpp OUTDIR
set -u
exe=$1 glyphs=$2 out=$3/render
here=$(dirname "$0")
. "$here/xvfb.sh"
. "$here/show_lib.sh"
start_overlay_session
export SDL_AUDIODRIVER=dummy

shot_n=0
overlay() {
    shot_n=$((shot_n + 1))
    shot "$(printf %02d $shot_n)-$1"
}
key() {
    xdotool key --window "$win" "$1"
    sleep 0.4
}
# expect_overlay NAME PATTERN: the overlay's text comes to match the regex.
expect_overlay() {
    for _ in $(seq 60); do
        overlay "$1"
        [[ $text =~ $2 ]] && { echo "ok: $1: $text"; return 0; }
        sleep 0.25
    done
    fail "$1: overlay '$text' does not match '$2'"
}
# The show may quit on the press and take its window along before xdotool
# sends the release (a loaded machine runs the show first); the release, sent
# to the window gone, never reaches the server, which then holds Escape down
# and repeats it into the next show: that show sees its Escape as a repeat and
# ignores it. Released here by hand, to whatever window has the focus.
escape_show() {
    key Escape
    wait_exit "$app" 60
    local code=$?
    xdotool keyup Escape
    [ "$code" = 0 ] || fail "exit code $code after Escape"
    app=""
}

# ---- 1. A size given ---------------------------------------------------------
watch_show "$out" --windowed --mode 640x480 --render 960x720 --threads 3 --start 30000
grep -q "drawn at 960x720; 640x480 in a window$" "$out/show.err" ||
    fail "not drawn at 960x720: $(cat "$out/show.err")"
key Tab
expect_overlay given '^00:3[0-9]\.[0-9]  seg [34]  [0-9]+ fps  960x720$'
key space
expect_overlay paused '  960x720  paused$'
held=${text%%  *}
key Right
want="^00:$((10#${held:3:2} + 10))\\.${held:6:1}  seg [56] .* 960x720  paused\$"
expect_overlay right "$want"
escape_show

# ---- 2. Native, and resizes --------------------------------------------------
TESSARYL_NATIVE_MS=100000 watch_show "$out" --windowed --mode 800x600 --render native --threads 3 \
    --start 40000
line=$(grep "$LOOP_START" "$out/show.err")
[[ $line =~ drawn\ at\ ([0-9]+)x([0-9]+)\ \(native\)\;\ 800x600\ in\ a\ window$ ]] ||
    fail "no native size: $line"
w=${BASH_REMATCH[1]} h=${BASH_REMATCH[2]}
[ "${w}x${h}" = 800x600 ] || fail "native picked ${w}x${h}, not 800x600, the largest that fits"
echo "ok: native picked ${w}x${h}"
key Tab
key space
expect_overlay native "  ${w}x${h}  paused\$"
held=${text%%  *}
xdotool windowsize "$win" 500 380
wait_for_line "$out/show.err" "the window is 500x380; drawn at 480x360 (native)" 30 ||
    fail "no 480x360 for a 500x380 window: $(cat "$out/show.err")"
echo "ok: a 500x380 window drawn at 480x360"
xdotool windowsize "$win" 1000 760
wait_for_line "$out/show.err" "the window is 1000x760; drawn at 960x720 (native)" 30 ||
    fail "no 960x720 for a 1000x760 window: $(cat "$out/show.err")"
echo "ok: a 1000x760 window drawn at 960x720"
xdotool windowsize "$win" 800 600
sleep 1
expect_overlay restored "^${held//./\\.}  seg [0-9]+  [0-9]+ fps  ${w}x${h}  paused\$"
escape_show
echo "PASS"
