#!/usr/bin/env bash
# A full disk while writing a WAV, a PNG, a video and a capture folder: exit
# code 1, one line naming the file and "No space left on device", and nothing
# left of the output (no WAV whose header claims more than it holds, no cut
# PNG, no unplayable video). Needs root to mount a small tmpfs; skipped
# otherwise.
# Usage: full_disk.sh TESSARYL
set -u
exe=$1
dir=$(mktemp -d)
mnt=$dir/full
cleanup() { mountpoint -q "$mnt" && umount "$mnt"; rm -rf "$dir"; }
trap cleanup EXIT
fail() { echo "$*"; exit 1; }
mkdir "$mnt" "$dir/tmp"
if [ "$(id -u)" -ne 0 ] || ! mount -t tmpfs -o size=1m tessaryl-full "$mnt" 2>/dev/null; then
    echo "needs root and a tmpfs mount: skipped"
    exit 77
fi
# About 16 KB stay free: less than a second of music, a frame or a video.
head -c $((1024 * 1024 - 16 * 1024)) /dev/zero > "$mnt/filler" 2>/dev/null

check() {   # check OUTPUT ARGS...: the mode fails cleanly on the full disk
    local out=$1
    shift
    local err code
    err=$(TMPDIR=$dir/tmp "$exe" "$@" 2>&1 >/dev/null)
    code=$?
    [ $code -eq 1 ] || fail "'$*': exit code $code, not 1: $err"
    [ "$(printf '%s\n' "$err" | wc -l)" -eq 1 ] || fail "'$*': not one line: $err"
    case $err in
        "tessaryl: "*"$out"*"No space left on device") ;;
        *) fail "'$*': the line does not name $out and the cause: $err" ;;
    esac
    [ "$(ls -A "$mnt")" = filler ] || fail "'$*' left $(ls -A "$mnt")"
    [ -z "$(ls -A "$dir/tmp")" ] || fail "'$*' left in TMPDIR $(ls -A "$dir/tmp")"
    echo "$err"
}
check "$mnt/m.wav" --song-wav "$mnt/m.wav" --seconds 2
check "$mnt/f.png" --frame 60000 --size 640x480 --out "$mnt/f.png"
check "$mnt/cap" --capture "$mnt/cap" --seconds 1 --fps 5
if command -v ffmpeg >/dev/null; then
    check "$mnt/v.mp4" --capture "$mnt/v.mp4" --seconds 2 --fps 10
fi
echo "full disk ok"
