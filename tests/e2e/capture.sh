#!/usr/bin/env bash
# The offline capture against the single-frame tool, and a whole show captured.
# Usage: capture.sh TESSARYL short|whole|video
set -u
exe=$1
what=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

count_frames() { find "$1/frames" -name '*.png' | wc -l; }

case $what in
short)
    # --frame and --capture compute the same pixels for the same time and rate.
    "$exe" --capture "$dir/cap" --fps 30 --seconds 2 --size 320x240 || exit 1
    [ "$(count_frames "$dir/cap")" -eq 61 ] || { echo "expected 61 frames"; exit 1; }
    for pair in 30:1000 45:1500 60:2000; do
        index=${pair%%:*}
        ms=${pair##*:}
        "$exe" --frame "$ms" --fps 30 --out "$dir/f.png" || exit 1
        diff=$(compare -metric AE "$dir/f.png" "$(printf "$dir/cap/frames/%06d.png" "$index")" null: 2>&1)
        [ "$diff" = "0" ] || { echo "frame $index differs from --frame $ms in $diff pixels"; exit 1; }
    done
    echo "three frames identical"
    ;;
whole)
    "$exe" --capture "$dir/cap" --fps 30 || exit 1
    n=$(count_frames "$dir/cap")
    [ "$n" -eq 5251 ] || { echo "expected 5251 frames, got $n"; exit 1; }
    bytes=$(stat -c %s "$dir/cap/show.wav")
    [ "$bytes" -eq $((44 + 175 * 44100 * 4)) ] || { echo "show.wav has $bytes bytes"; exit 1; }
    # Frames 1..3720 (t = 33 .. 124000 ms) belong to segments 1 to 9.
    black=$(ffmpeg -hide_banner -nostats -start_number 1 -i "$dir/cap/frames/%06d.png" -frames:v 3720 \
            -vf blackframe=amount=100:threshold=1 -f null - 2>&1 | grep -c 'blackframe' || true)
    [ "$black" -eq 0 ] || { echo "$black black frames in segments 1 to 9"; exit 1; }
    echo "5251 frames, show.wav of 175 s, no black frame in segments 1 to 9"
    ;;
video)
    "$exe" --capture "$dir/show.mp4" --fps 30 --seconds 3 || exit 1
    duration=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$dir/show.mp4")
    frames=$(ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames \
             -of csv=p=0 "$dir/show.mp4")
    echo "mp4: $duration s, $frames video frames"
    [ "$frames" -eq 91 ] || exit 1
    awk -v d="$duration" 'BEGIN { exit !(d > 2.9 && d < 3.2) }'
    ;;
esac
