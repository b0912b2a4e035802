#!/usr/bin/env bash
# Outputs at the edges of what the system allows:
#   fifo   a FIFO as output with nobody reading: SIGTERM (or SIGINT) ends the
#          wait at once, exit code 143 (130), "interrupted; nothing written",
#          no ffmpeg left, the FIFO still there;
#   long   names as long as the system takes (255 bytes) and paths of up to
#          4094 bytes are written, their temporaries fitting where they do;
#   stale  what a run killed with SIGKILL leaves (a .part file or folder, a
#          tessaryl-capture-* work folder) is removed by the next run into the
#          same place, and only that: a live process's temporary stays.
# Usage: output_edges.sh TESSARYL fifo|long|stale
set -u
exe=$1
what=$2
dir=$(mktemp -d)
encoder=""
# An ffmpeg left waiting for its FIFO would keep this test's output open, and
# CTest would wait for it until its timeout: a failure takes it along.
trap '[ -z "$encoder" ] || kill -KILL $encoder 2>/dev/null; rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# The processes whose parent is $1 (from /proc: no procps needed).
children() { grep -ls "^PPid:[[:space:]]*$1\$" /proc/[0-9]*/status 2>/dev/null | cut -d/ -f3; }
# Waits (up to 60 s) until `test` holds.
wait_for() {
    for _ in $(seq 600); do eval "$1" && return 0; sleep 0.1; done
    return 1
}
# wait_gone PID: its exit code, or 124 when it still runs after 20 s (then killed).
wait_gone() {
    for _ in $(seq 200); do
        kill -0 "$1" 2>/dev/null || { wait "$1"; return $?; }
        sleep 0.1
    done
    kill -KILL "$1"
    wait "$1" 2>/dev/null
    return 124
}
# Whether process $1 (or one of its children) waits for a FIFO's reader.
waits_for_reader() {
    local p
    for p in $1 $(children "$1"); do
        [ "$(cat /proc/$p/wchan 2>/dev/null)" = wait_for_partner ] && return 0
    done
    return 1
}

case $what in
fifo)
    command -v ffmpeg >/dev/null || { echo "ffmpeg not installed: skipped"; exit 77; }
    n=0
    for run in "TERM --frame 1000 --out @.png" "INT --frame 1000 --out @.png" \
               "TERM --scene 2 --time 0 --out @.png" "TERM --song-wav @.wav --seconds 2" \
               "TERM --capture @.mkv --seconds 60 --fps 30 --size 64x48"; do
        n=$((n + 1))
        signal=${run%% *}
        args=${run#* }
        fifo=$dir/p$n
        case $args in *@.mkv*) fifo=$fifo.mkv ;; *@.wav*) fifo=$fifo.wav ;; *) fifo=$fifo.png ;; esac
        mkfifo "$fifo"
        setsid "$exe" ${args//@.???/$fifo} 2>"$dir/err" &
        pid=$!
        wait_for "waits_for_reader $pid" || { kill -KILL $pid; fail "$args: never waited for a reader"; }
        encoder=$(children $pid)
        kill -$signal $pid
        wait_gone $pid
        code=$?
        want=$([ $signal = INT ] && echo 130 || echo 143)
        [ $code -eq $want ] || fail "$args, SIG$signal: exit code $code, not $want"
        err=$(cat "$dir/err")
        [ "$err" = "tessaryl: interrupted; nothing written to $fifo" ] ||
            fail "$args, SIG$signal: stderr was: $err"
        [ -p "$fifo" ] || fail "$args: the FIFO is gone"
        [ -z "$encoder" ] || ! kill -0 $encoder 2>/dev/null || fail "$args: ffmpeg still runs"
        [ "$(ls -A "$dir" | grep -v '^err$' | grep -vc '^p[0-9]')" -eq 0 ] ||
            fail "$args: left $(ls -A "$dir")"
        echo "$args, SIG$signal: exit code $code at once"
    done
    ;;
long)
    # A name of 255 bytes, in each mode that writes.
    name=$(printf 'n%.0s' $(seq 251))
    "$exe" --frame 0 --out "$dir/$name.png" || fail "--frame into a 255-byte name"
    "$exe" --song-wav "$dir/$name.wav" --seconds 1 || fail "--song-wav into a 255-byte name"
    "$exe" --capture "$dir/$name.mkv" --seconds 1 --fps 2 --size 16x12 2>/dev/null ||
        fail "--capture into a 255-byte video name"
    "$exe" --capture "$dir/${name}cap" --seconds 1 --fps 2 --size 16x12 2>/dev/null ||
        fail "--capture into a 255-byte folder name"
    "$exe" --textures "$dir/${name}tex" || fail "--textures into a 255-byte folder name"
    [ "$(ls "$dir/${name}cap/frames" | wc -l)" -eq 2 ] || fail "the capture's frames are missing"
    # Paths near PATH_MAX: folders of 200 bytes down to about 3900 bytes.
    deep=$dir
    while [ ${#deep} -lt 3700 ]; do deep=$deep/$(printf 'd%.0s' $(seq 200)); done
    mkdir -p "$deep" || fail "cannot make the deep folder"
    file=$deep/$(printf 'f%.0s' $(seq $((4094 - ${#deep} - 5)))).png
    [ ${#file} -eq 4094 ] || fail "the test's own path is ${#file} bytes"
    "$exe" --frame 0 --out "$file" || fail "--frame into a 4094-byte path"
    [ -s "$file" ] || fail "the 4094-byte path was not written"
    rm "$file"
    "$exe" --song-wav "${file%.png}.wav" --seconds 1 || fail "--song-wav into a 4094-byte path"
    # A folder whose frames' paths are 4094 bytes: frames/000000.png is 18.
    folder=$deep/$(printf 'c%.0s' $(seq $((4094 - 18 - ${#deep} - 1))))
    "$exe" --capture "$folder" --seconds 1 --fps 1 --size 16x12 2>/dev/null ||
        fail "--capture into a folder whose frames' paths are 4094 bytes"
    [ -s "$folder/frames/000000.png" ] || fail "the deep capture's frame is missing"
    echo "255-byte names and 4094-byte paths written"
    ;;
stale)
    command -v ffmpeg >/dev/null || { echo "ffmpeg not installed: skipped"; exit 77; }
    mkdir "$dir/out" "$dir/tmp"
    # A folder capture and a video capture, each killed in its frame loop.
    setsid "$exe" --capture "$dir/out/cap" --seconds 60 --fps 30 --size 64x48 2>/dev/null &
    pid=$!
    wait_for 'ls "$dir"/out/.cap.*/frames/000003.png >/dev/null 2>&1' ||
        { kill -KILL $pid; fail "the folder capture did not get going"; }
    kill -KILL $pid
    wait $pid 2>/dev/null
    ls -A "$dir/out" | grep -q '^\.cap\..*\.part$' || fail "SIGKILL left no .part folder"
    TMPDIR=$dir/tmp setsid "$exe" --capture "$dir/out/show.mkv" --seconds 60 --fps 30 \
        --size 64x48 2>/dev/null &
    pid=$!
    wait_for '[ -n "$(children $pid)" ]' || { kill -KILL $pid; fail "ffmpeg did not start"; }
    encoder=$(children $pid)
    kill -KILL $pid $encoder
    wait $pid 2>/dev/null
    # (This run already removed the folder capture's temporary.)
    left=$(ls -A "$dir/out" "$dir/tmp" | grep -c -e '^\.show\.mkv\..*\.part$' -e '^tessaryl-capture-')
    [ "$left" -eq 2 ] || fail "SIGKILL left $left temporaries, not 2: $(ls -A "$dir/out" "$dir/tmp")"
    # A temporary of a process that runs (pid 1) and a file of the user's stay.
    touch "$dir/out/.cap.1-0.part" "$dir/out/.notes.part"
    "$exe" --capture "$dir/out/cap" --seconds 1 --fps 2 --size 16x12 2>/dev/null ||
        fail "the folder capture after SIGKILL failed"
    TMPDIR=$dir/tmp "$exe" --capture "$dir/out/show.mkv" --seconds 1 --fps 2 --size 16x12 \
        2>/dev/null || fail "the video capture after SIGKILL failed"
    [ "$(ls -A "$dir/out" | tr '\n' ' ')" = ".cap.1-0.part .notes.part cap show.mkv " ] ||
        fail "after the next runs: $(ls -A "$dir/out")"
    [ -z "$(ls -A "$dir/tmp")" ] || fail "left in TMPDIR: $(ls -A "$dir/tmp")"
    echo "what SIGKILL left is gone; a live process's temporary and the user's file stay"
    ;;
esac
