#!/usr/bin/env bash
# The shape of the Linux show's picture under Xvfb at 1280x720 with a window
# manager (evilwm: it carries out full-screen requests, as a desktop does), at
# show time 150000 ms and on, where the closing picture stays until the end:
#  1. Full screen from the start at --mode 1024x600 (not 4:3): the desktop's
#     1280x720 without a mode switch, the picture in the centred 960x720.
#  2. F11 and Alt+Enter switch to the 1024x600 window and back; the show
#     keeps running and its picture keeps its shape each time.
#  3. A 640x480 window moved to the corner and resized with xdotool to
#     1000x400: bars left and right.
#     Escape ends the show with exit code 0 and --stats counts its frames.
# Each picture is compared with the one computed from `--frame 150000` by
# letterbox_compare.py (bars black, every pixel exact but for the GL sampler's
# choice at exact texel edges). Screenshots go to OUTDIR/shape-*.png.
# With "bare", the same on Xvfb without any window manager, as kiosk setups
# and demo machines run X: nobody carries out a full-screen request there, so
# the show makes its window cover the desktop itself (without a manager there
# is no _NET_WM_STATE to read: full screen is the window at 0,0 covering it).
# Usage: show_shape.sh TESSARYL OUTDIR [bare]
set -u
exe=$1 bare=${3:-}
out=$2/shape${bare:+-bare}
here=$(dirname "$0")
. "$here/xvfb.sh"
. "$here/show_lib.sh"
need_tools Xvfb xdotool xwd convert xprop
[ -n "$bare" ] || need_tools evilwm
need_numpy_python
mkdir -p "$out"
start_xvfb 1280x720x24 || exit 1
if [ -z "$bare" ]; then
    evilwm >/dev/null 2>&1 &
    wm=$!
    trap 'kill $wm $XVFB_PID 2>/dev/null; wait $XVFB_PID 2>/dev/null' EXIT
fi
export SDL_AUDIODRIVER=dummy
"$exe" --frame 150000 --out "$out/frame.png" >/dev/null || fail "--frame 150000"

# start_show ARGS...: the show from 150000 ms; sets app and win once its
# frame loop runs.
start_show() {
    "$exe" --start 150000 --stats "$@" >"$out/show.out" 2>"$out/show.err" &
    app=$!
    wait_for_line "$out/show.err" "$LOOP_START" 60 || fail "the frame loop did not start"
    # SDL may replace its first window when the renderer starts: the show's
    # window is the last one of its name.
    win=$(xdotool search --name "$SHOW_NAME" | tail -1)
    [ -n "$win" ] || fail "no show window"
    eval "$(xdotool getwindowgeometry --shell "$win")"
    xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
    xdotool windowfocus "$win" 2>/dev/null
}

fullscreen() {
    if [ -n "$bare" ]; then
        eval "$(xdotool getwindowgeometry --shell "$win")"
        [ "$X,$Y,${WIDTH}x$HEIGHT" = "0,0,1280x720" ] && echo 1 || echo 0
    else
        xprop -id "$win" _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN && echo 1 || echo 0
    fi
}

# expect_picture NAME W H SIZE FULL: within 10 s the window is SIZE (WxH),
# full screen or not as FULL says, and shows the W x H picture in its shape.
expect_picture() {
    local name=$1 w=$2 h=$3 size=$4 full=$5 result=""
    for _ in $(seq 50); do
        eval "$(xdotool getwindowgeometry --shell "$win")"
        if [ "${WIDTH}x${HEIGHT}" = "$size" ] && [ "$(fullscreen)" = "$full" ]; then
            xwd -root | convert xwd:- "$out/shape-$name.png"
            result=$("$py" "$here/letterbox_compare.py" "$out/shape-$name.png" "$out/frame.png" \
                     "$w" "$h" "$X" "$Y" "$WIDTH" "$HEIGHT") && break
        fi
        sleep 0.2
    done
    [ "${WIDTH}x${HEIGHT}" = "$size" ] || fail "$name: window is ${WIDTH}x${HEIGHT}, not $size"
    [ "$(fullscreen)" = "$full" ] || fail "$name: full screen is $(fullscreen), not $full"
    echo "$result" | grep -q " 0 bar pixels not black, 0 picture pixels wrong" ||
        fail "$name: $result"
    kill -0 "$app" 2>/dev/null || fail "$name: the show has ended"
    echo "ok: $name: $result"
}

# end_show: Escape ends the show with exit code 0 and a --stats line.
end_show() {
    xdotool key Escape
    wait_exit "$app" 10
    local code=$?
    [ $code -eq 0 ] || fail "Escape gave exit code $code"
    local shown
    shown=$(stat_field "$out/show.out" "presented")
    [ -n "$shown" ] && [ "$shown" -gt 0 ] || fail "no --stats line with presented frames"
    echo "ok: Escape: exit code 0, $(grep '^frames computed' "$out/show.out")"
    app=""
}

# ---- 1, 2: full screen, then the full-screen keys ---------------------------
start_show --mode 1024x600
expect_picture fullscreen 1024 600 1280x720 1
xdotool key F11
expect_picture f11-window 1024 600 1024x600 0
xdotool key F11
expect_picture f11-fullscreen 1024 600 1280x720 1
xdotool key alt+Return
expect_picture altenter-window 1024 600 1024x600 0
xdotool key alt+Return
expect_picture altenter-fullscreen 1024 600 1280x720 1
end_show

# ---- 3: a resized window ------------------------------------------------------
start_show --windowed --mode 640x480
expect_picture window 640 480 640x480 0
xdotool windowmove "$win" 0 0 windowsize "$win" 1000 400
expect_picture resized 640 480 1000x400 0
end_show
echo PASS
