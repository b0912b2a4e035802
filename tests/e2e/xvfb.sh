# Sourced by the end-to-end scripts: a private Xvfb for this test.
#   start_xvfb WIDTHxHEIGHTxDEPTH   sets DISPLAY; the server ends with the script
start_xvfb() {
    local screen=${1:-1280x1024x24} out n
    out=$(mktemp)
    # The server picks a free display itself and names it on fd 3; -noreset
    # keeps it from restarting (and refusing connections) when a client leaves.
    Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 "$screen" 3>"$out" >/dev/null 2>&1 &
    XVFB_PID=$!
    for _ in $(seq 100); do
        [ -s "$out" ] && break
        sleep 0.1
    done
    n=$(head -1 "$out")
    rm -f "$out"
    if [ -z "$n" ] || ! kill -0 $XVFB_PID 2>/dev/null; then
        echo "could not start Xvfb" >&2
        return 1
    fi
    export DISPLAY=:$n
    trap 'kill $XVFB_PID 2>/dev/null; wait $XVFB_PID 2>/dev/null' EXIT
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
