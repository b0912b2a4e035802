# Sourced by the end-to-end scripts: a private Xvfb for this test.
#   start_xvfb WIDTHxHEIGHTxDEPTH   sets DISPLAY; the server ends with the script
start_xvfb() {
    local screen=${1:-1280x1024x24} n
    for n in $(seq $((100 + $$ % 300)) 499); do
        [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ] && continue
        Xvfb :$n -screen 0 "$screen" -nolisten tcp >/dev/null 2>&1 &
        XVFB_PID=$!
        for _ in $(seq 50); do
            [ -e /tmp/.X11-unix/X$n ] && break
            sleep 0.1
        done
        if kill -0 $XVFB_PID 2>/dev/null && [ -e /tmp/.X11-unix/X$n ]; then
            export DISPLAY=:$n
            trap 'kill $XVFB_PID 2>/dev/null; wait $XVFB_PID 2>/dev/null' EXIT
            return 0
        fi
    done
    echo "could not start Xvfb" >&2
    return 1
}

# wait_for_window NAME SECONDS: the id of the first window whose name matches.
wait_for_window() {
    local id
    for _ in $(seq $(( $2 * 10 ))); do
        id=$(xdotool search --name "$1" 2>/dev/null | head -1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}

# wait_exit PID SECONDS: the process's exit code, or 124 after killing it.
wait_exit() {
    local pid=$1
    for _ in $(seq $(( $2 * 10 ))); do
        if ! kill -0 "$pid" 2>/dev/null; then
            wait "$pid"
            return $?
        fi
        sleep 0.1
    done
    kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    return 124
}
