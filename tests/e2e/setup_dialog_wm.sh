#!/usr/bin/env bash
# The setup dialog under a window manager (evilwm), as on a desktop: the
# dialog once ended the program with an X BadMatch error, asking for the
# keyboard focus before the manager had made its window viewable. Three times
# in a row: Escape in the dialog ends the program with exit code 0; then Enter
# starts the show and Escape ends it with exit code 0.
# Usage: setup_dialog_wm.sh TESSARYL
set -u
exe=$1
here=$(dirname "$0")
for tool in Xvfb xdotool evilwm; do
    command -v $tool >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
. "$here/xvfb.sh"
start_xvfb 1024x768x24 || exit 1
evilwm >/dev/null 2>&1 &
wm=$!
trap 'kill $wm $XVFB_PID 2>/dev/null; wait $XVFB_PID 2>/dev/null' EXIT
export SDL_AUDIODRIVER=dummy
log=$(mktemp)

# run KEYS...: the program from its dialog; each key is pressed (again every
# 0.3 s while the program runs) once the dialog or show window is there.
run() {
    "$exe" >"$log" 2>&1 &
    local app=$! key
    wait_for_window "Tessaryl" 10 >/dev/null || { echo "FAIL: no dialog"; cat "$log"; exit 1; }
    for key in "$@"; do
        for _ in $(seq 30); do
            kill -0 $app 2>/dev/null || break
            xdotool key "$key" 2>/dev/null
            sleep 0.3
            [ "$key" = Return ] && break
        done
        [ "$key" = Return ] && sleep 1
    done
    wait_exit $app 15
    local code=$?
    if [ $code -ne 0 ]; then
        echo "FAIL: keys $* ended with exit code $code:"
        cat "$log"
        exit 1
    fi
}

for round in 1 2 3; do
    run Escape
    run Return Escape
    echo "round $round: dialog and show ended with exit code 0"
done
