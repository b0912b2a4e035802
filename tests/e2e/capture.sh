#!/usr/bin/env bash
# The offline capture against the single-frame tool, and a whole show captured;
# the 4:3 picture kept inside a wider size; sizes a video cannot take; a
# capture over an earlier one.
# Usage: capture.sh TESSARYL short|whole|video|formats|letterbox|sizes|again
set -u
exe=$1
what=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

count_frames() { find "$1/frames" -name '*.png' | wc -l; }

case $what in
short)
    # --frame and --capture compute the same pixels for the same time and rate.
    # Two seconds at 30 fps are 60 frames, at 0 to 1966 ms, and two seconds of
    # music.
    "$exe" --capture "$dir/cap" --fps 30 --seconds 2 --size 320x240 || exit 1
    [ "$(count_frames "$dir/cap")" -eq 60 ] || { echo "expected 60 frames"; exit 1; }
    bytes=$(stat -c %s "$dir/cap/show.wav")
    [ "$bytes" -eq $((44 + 2 * 44100 * 4)) ] || { echo "show.wav has $bytes bytes"; exit 1; }
    for pair in 30:1000 45:1500 59:1966; do
        index=${pair%%:*}
        ms=${pair##*:}
        "$exe" --frame "$ms" --fps 30 --out "$dir/f.png" || exit 1
        diff=$(compare -metric AE "$dir/f.png" "$(printf "$dir/cap/frames/%06d.png" "$index")" null: 2>&1)
        [ "$diff" = "0" ] || { echo "frame $index differs from --frame $ms in $diff pixels"; exit 1; }
    done
    echo "60 frames, 2 s of music, three frames identical"
    ;;
whole)
    # The whole show ends with its frame at 175000 ms: 175 * 30 + 1 frames.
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
    [ "$frames" -eq 90 ] || exit 1
    # Picture and sound both 3 s (the audio encoder may pad a few ms).
    for stream in v:0 a:0; do
        d=$(ffprobe -v error -select_streams $stream -show_entries stream=duration -of csv=p=0 \
            "$dir/show.mp4")
        echo "stream $stream: $d s"
        awk -v d="$d" 'BEGIN { exit !(d >= 2.999 && d < 3.05) }' || exit 1
    done
    ;;
formats)
    # A name's extension in any case picks the container; anything else is a
    # folder of frames.
    command -v ffprobe >/dev/null || { echo "ffmpeg not installed: skipped"; exit 77; }
    for pair in x.MP4:mov,mp4,m4a,3gp,3g2,mj2 y.mov:mov,mp4,m4a,3gp,3g2,mj2 z.MKV:matroska,webm \
                w.webm:matroska,webm v.Avi:avi u.ogv:ogg t.GIF:gif; do
        name=${pair%%:*}
        want=${pair##*:}
        err=$("$exe" --capture "$dir/$name" --fps 2 --seconds 1 --size 64x48 2>&1 >/dev/null) ||
            { echo "$name: $err"; exit 1; }
        [ -f "$dir/$name" ] || { echo "$name is not a file"; exit 1; }
        got=$(ffprobe -v error -show_entries format=format_name -of default=nw=1:nk=1 "$dir/$name")
        [ "$got" = "$want" ] || { echo "$name: ffprobe says $got, not $want"; exit 1; }
        echo "$name: $got"
    done
    "$exe" --capture "$dir/x.mp4.d" --fps 2 --seconds 1 --size 64x48 2>/dev/null || exit 1
    [ -d "$dir/x.mp4.d/frames" ] || { echo "x.mp4.d is not a folder of frames"; exit 1; }
    ;;
letterbox)
    # 1280x720: the 960x720 picture in the middle, 160 black columns each side.
    "$exe" --capture "$dir/wide" --fps 2 --seconds 1 --size 1280x720 2>/dev/null || exit 1
    "$exe" --frame 500 --fps 2 --size 1280x720 --out "$dir/wide.png" || exit 1
    "$exe" --frame 500 --fps 2 --out "$dir/frame.png" || exit 1
    same() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = "0" ]; }
    same "$dir/wide.png" "$dir/wide/frames/000001.png" || { echo "--frame --size differs from the capture"; exit 1; }
    convert "$dir/frame.png" -sample '960x720!' "$dir/scaled.png"
    convert "$dir/wide.png" -crop 960x720+160+0 +repage "$dir/picture.png"
    same "$dir/scaled.png" "$dir/picture.png" || { echo "the picture is not the frame scaled 3 times"; exit 1; }
    for bar in 160x720+0+0 160x720+1120+0; do
        max=$(convert "$dir/wide.png" -crop "$bar" +repage -format '%[max]' info:)
        [ "$max" = 0 ] || { echo "bar $bar is not black (max $max)"; exit 1; }
    done
    # Without --size the frame is the 320x240 screen, as ever.
    [ "$(identify -format %wx%h "$dir/frame.png")" = 320x240 ] || exit 1
    echo "bars black, picture the 4:3 frame scaled"
    ;;
sizes)
    # Refused before any work: exit code 2, one line, nothing made.
    for size in 333x200 640x201 8194x6144; do
        err=$("$exe" --capture "$dir/c.mp4" --size $size --seconds 1 2>&1 >/dev/null)
        code=$?
        [ $code -eq 2 ] && [ "$(printf '%s\n' "$err" | wc -l)" -eq 1 ] ||
            { echo "--size $size: exit code $code: $err"; exit 1; }
        [ -z "$(ls -A "$dir")" ] || { echo "--size $size left $(ls -A "$dir")"; exit 1; }
        echo "$size: $err"
    done
    # A folder of PNG frames takes an odd size.
    "$exe" --capture "$dir/odd" --size 333x201 --fps 1 --seconds 1 2>/dev/null || exit 1
    [ "$(identify -format %wx%h "$dir/odd/frames/000000.png")" = 333x201 ] || exit 1
    ;;
again)
    # Over an earlier, longer capture: the old frames go, none is stale.
    "$exe" --capture "$dir/cap" --fps 4 --seconds 2 --size 64x48 2>/dev/null || exit 1
    "$exe" --capture "$dir/cap" --fps 2 --seconds 1 --size 64x48 2>/dev/null || exit 1
    [ "$(count_frames "$dir/cap")" -eq 2 ] || { echo "stale frames: $(ls "$dir/cap/frames")"; exit 1; }
    [ "$(ls -A "$dir")" = cap ] || { echo "left beside: $(ls -A "$dir")"; exit 1; }
    # A folder holding anything else is refused and kept as it is.
    mkdir "$dir/mine" && echo keep > "$dir/mine/notes.txt"
    err=$("$exe" --capture "$dir/mine" --fps 2 --seconds 1 --size 64x48 2>&1 >/dev/null)
    [ $? -eq 1 ] || { echo "a folder of other files was not refused: $err"; exit 1; }
    [ "$(ls -A "$dir/mine")" = notes.txt ] || { echo "the refused folder changed"; exit 1; }
    echo "$err"
    ;;
esac
