#!/usr/bin/env bash
# Picture and music after the process stood still (SIGSTOP, then SIGCONT, as
# Ctrl-Z and fg do), under Xvfb with SDL's disk audio driver. The picture's
# time is read off the overlay (overlay_text.py); the music's is where the last
# bytes the device has written by then stand in the song as --song-wav renders
# it. Their difference is taken before the stop and again a few seconds after
# it: it stays the same (within 0.4 s; the stop lasts 5 s), so the two resumed
# together. Once more paused: a stop in a pause leaves both held, and both go
# on together after it.
# Usage: show_stall.sh TESSARYL GLYPHS.cpp OUTDIR
set -u
exe=$1 glyphs=$2 out=$3/stall
here=$(dirname "$0")
. "$here/xvfb.sh"
. "$here/show_lib.sh"
start_overlay_session
rm -f "$out"/sound.raw
"$exe" --song-wav "$out/song.wav" --seconds 20 >/dev/null || fail "no song to compare with"
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$out/sound.raw
watch_show "$out" --windowed --mode 640x480
xdotool key --window "$win" Tab

shots=0
# offset NAME: picture time less music time, in seconds, in $offset.
offset() {
    local text music
    shots=$((shots + 1))
    local shot=$out/$(printf %02d $shots)-$1.png
    tail -c 32768 "$out/sound.raw" >"$out/tail.raw"
    xwd -silent -id "$win" | convert xwd:- "$shot"
    text=$("$py" "$here/overlay_text.py" "$shot" "$glyphs")
    [[ $text =~ ^([0-9][0-9]):([0-9][0-9]\.[0-9]) ]] || fail "$1: overlay '$text'"
    music=$("$py" - "$out/tail.raw" "$out/song.wav" <<'PY'
import sys
tail = open(sys.argv[1], 'rb').read()
song = open(sys.argv[2], 'rb').read()[44:]
# The last 16384 bytes the device was given, 4-byte frames from the file's end.
piece = tail[len(tail) - 16384:]
first = song.find(piece)
at = [] if first < 0 else [i for i in range(first, len(song), 4) if song.startswith(piece, i)]
if len(at) != 1:
    sys.exit(f"the device's last bytes are {len(at)} times in the song")
print(f"{(at[0] + len(piece)) / 176400:.2f}")
PY
) || fail "$1: no music position"
    offset=$(awk -v m="${BASH_REMATCH[1]}" -v s="${BASH_REMATCH[2]}" -v t="$music" \
        'BEGIN { printf "%.2f", m * 60 + s - t }')
    echo "$1: overlay '$text', music at $music s: picture - music $offset s"
}
# stop_for NAME SECONDS: the process stands still that long.
stop_for() {
    kill -STOP "$app"
    sleep "$2"
    kill -CONT "$app"
}
# same_offset BEFORE AFTER NAME
same_offset() {
    awk -v a="$1" -v b="$2" 'BEGIN { d = b - a; exit !(d > -0.4 && d < 0.4) }' ||
        fail "$3: picture and music moved apart by $(awk -v a="$1" -v b="$2" 'BEGIN { print b - a }') s"
}

sleep 2
offset before
before=$offset
stop_for playing 5
sleep 3
offset after
same_offset "$before" "$offset" "a stop while playing"

xdotool key --window "$win" space
sleep 0.5
stop_for paused 3
sleep 1
xdotool key --window "$win" space
sleep 2
offset "after a stop in a pause"
same_offset "$before" "$offset" "a stop in a pause"

xdotool key --window "$win" Escape
wait_exit $app 10
code=$?
app=""
[ $code -eq 0 ] || fail "exit code $code after Escape"
echo PASS
