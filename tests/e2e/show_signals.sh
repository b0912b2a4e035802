#!/usr/bin/env bash
# SIGINT and SIGTERM end the Linux show at any time under Xvfb: in the setup
# dialog, during loading (not forgotten, unlike an Escape there) and during the
# show. Each ends promptly with 128 + the signal's number (130, 143), after a
# complete shut-down (the --stats line is printed at its end), and leaves no
# process and no window behind.
# Usage: show_signals.sh TESSARYL
set -u
exe=$1
. "$(dirname "$0")/show_lib.sh"
start_show_session || exit 1
export SDL_AUDIODRIVER=dummy
# Job control: a background job of a script would otherwise start with SIGINT
# ignored, and the show rightly leaves an ignored signal ignored.
set -m

TITLE=" Quorvane  /  Tessaryl "
PROMPT_SECONDS=3   # a guard; the show takes about 0.1 s

# end_by SIGNAL CODE WHEN: sends SIGNAL to the show `app` and checks how it ends.
end_by() {
    local start end code
    start=$(date +%s%N)
    kill -"$1" "$app"
    wait_exit "$app" 10
    code=$?
    end=$(date +%s%N)
    local ms=$(( (end - start) / 1000000 ))
    echo "$3: SIG$1 -> exit code $code after $ms ms"
    [ "$code" -eq "$2" ] || fail "$3: SIG$1 gave exit code $code, not $2"
    [ "$ms" -le $(( PROMPT_SECONDS * 1000 )) ] || fail "$3: SIG$1 took $ms ms"
    [ -z "$(xdotool search --name "$TITLE" 2>/dev/null)" ] || fail "$3: a show window is left"
    [ -z "$(xdotool search --name "Quorvane/Tessaryl" 2>/dev/null)" ] || fail "$3: a dialog window is left"
    app=""
}

# The setup dialog: a signal is its "Die", with the signal's exit code.
"$exe" >"$dir/out" 2>"$dir/err" &
app=$!
wait_for_window "Quorvane/Tessaryl" 30 >/dev/null || fail "no setup dialog"
end_by TERM 143 "setup dialog"

for signal in INT:130 TERM:143; do
    name=${signal%%:*}
    code=${signal##*:}

    # Loading lasts about half a second after the window opens: the signal
    # goes as soon as the window is there. The frame loop's first line (the
    # renderer, with --stats) must never come. On a machine fast enough to
    # finish loading first, the attempt is repeated.
    loaded=yes
    for attempt in 1 2 3; do
        "$exe" --windowed --mode 640x480 --stats >"$dir/out" 2>"$dir/err" &
        app=$!
        for _ in $(seq 300); do
            [ -n "$(xdotool search --name "$TITLE" 2>/dev/null)" ] && break
            kill -0 "$app" 2>/dev/null || break
            sleep 0.01
        done
        end_by "$name" "$code" "loading (attempt $attempt)"
        if ! grep -q "$LOOP_START" "$dir/err"; then loaded=no; break; fi
    done
    [ $loaded = no ] || fail "SIG$name: loading always ended before the signal came"

    # The show: a second of it, then the signal. The --stats line on stdout
    # says the frame loop ended and the shut-down ran to its end.
    "$exe" --windowed --mode 640x480 --stats >"$dir/out" 2>"$dir/err" &
    app=$!
    wait_for_line "$dir/err" "$LOOP_START" 30 || fail "SIG$name: the show did not start"
    sleep 1
    end_by "$name" "$code" "show"
    presented=$(stat_field "$dir/out" presented)
    [ -n "$presented" ] && [ "$presented" -gt 0 ] || fail "SIG$name: no --stats line after the show"
    echo "SIG$name in the show: $presented frames presented before it"
done
echo "ok"
