#!/usr/bin/env bash
# SIGINT and SIGTERM during a capture: to mp4, to mkv, to a folder. SIGINT goes
# to the whole process group, as a Ctrl-C in a terminal does (ffmpeg included
# were it in the group); SIGTERM to the program alone. Either way: exit code
# 130 or 143, one line on stderr saying nothing was written, no file or folder
# left beside the output, an empty TMPDIR, no ffmpeg still running.
# Usage: capture_interrupts.sh TESSARYL
set -u
exe=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "$*"; exit 1; }
command -v ffmpeg >/dev/null || { echo "ffmpeg not installed: skipped"; exit 77; }

# The processes whose parent is $1 (from /proc: no procps needed).
children() { grep -ls "^PPid:[[:space:]]*$1\$" /proc/[0-9]*/status | cut -d/ -f3; }

# Waits (up to 20 s) until `test` holds.
wait_for() {
    for _ in $(seq 200); do eval "$1" && return 0; sleep 0.1; done
    return 1
}

for out in show.mp4 show.mkv cap; do
    for signal in INT TERM; do
        work=$dir/$out.$signal
        mkdir -p "$work/out" "$work/tmp"
        TMPDIR=$work/tmp setsid "$exe" --capture "$work/out/$out" --fps 30 --seconds 60 \
            2>"$work/err" &
        pid=$!
        # In the frame loop: frames in the folder, or ffmpeg started.
        case $out in
        cap) wait_for 'ls "$work"/out/.cap.*/frames/000003.png >/dev/null 2>&1' ;;
        *) wait_for '[ -n "$(children $pid)" ]' && sleep 0.5 ;;
        esac || { kill -KILL $pid; fail "$out: the capture did not get going"; }
        encoder=$(children $pid)
        if [ $signal = INT ]; then kill -INT -- -$pid; else kill -TERM $pid; fi
        wait $pid
        code=$?
        expected=$([ $signal = INT ] && echo 130 || echo 143)
        [ $code -eq $expected ] || fail "$out, SIG$signal: exit code $code, not $expected"
        err=$(cat "$work/err")
        [ "$err" = "tessaryl: interrupted; nothing written to $work/out/$out" ] ||
            fail "$out, SIG$signal: stderr was: $err"
        [ -z "$(ls -A "$work/out")" ] || fail "$out, SIG$signal: left $(ls -A "$work/out")"
        [ -z "$(ls -A "$work/tmp")" ] || fail "$out, SIG$signal: left in TMPDIR $(ls -A "$work/tmp")"
        if [ -n "$encoder" ] && kill -0 "$encoder" 2>/dev/null; then
            fail "$out, SIG$signal: ffmpeg ($encoder) still runs"
        fi
        echo "$out, SIG$signal: exit code $code, nothing left"
    done
done
