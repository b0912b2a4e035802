#!/usr/bin/env bash
# The Linux show in a window under Xvfb: it opens at the chosen size, runs its
# frame loop, and Escape ends it with exit code 0 after a complete shut-down.
# Usage: show_escape.sh TESSARYL [PIXEL_FORMAT]
set -u
exe=$1
format=${2:-}
. "$(dirname "$0")/xvfb.sh"
start_xvfb 1280x1024x24 || exit 1
export SDL_AUDIODRIVER=dummy
[ -n "$format" ] && export TESSARYL_PIXEL_FORMAT=$format

"$exe" --windowed --mode 640x480 &
pid=$!
win=$(wait_for_window " Quorvane  /  Tessaryl " 30) || { echo "no show window"; kill $pid; exit 1; }
geometry=$(xdotool getwindowgeometry "$win" | grep Geometry | awk '{print $2}')
[ "$geometry" = "640x480" ] || { echo "window is $geometry, not 640x480"; kill $pid; exit 1; }

# Escape while loading is forgotten, so keep pressing it until the frame loop
# has taken one; the bound is only a guard against a hang.
for _ in $(seq 100); do
    kill -0 $pid 2>/dev/null || break
    xdotool key --window "$win" Escape 2>/dev/null
    sleep 0.2
done
if kill -0 $pid 2>/dev/null; then kill -9 $pid; echo "show did not end"; exit 1; fi
wait $pid
code=$?
echo "exit code $code (format ${format:-default})"
[ $code -eq 0 ]
