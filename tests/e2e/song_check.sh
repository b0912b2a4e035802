#!/usr/bin/env bash
# Checks the show's module (resources/song.xm) from outside:
#   song_check.sh mix TESSARYL SOURCE_DIR        our render against the mixing targets
#   song_check.sh reference TESSARYL SOURCE_DIR  openmpt123 reads it without warnings and
#                                                its render follows ours over time
#   song_check.sh composed SOURCE_DIR            the composer still writes the committed bytes
set -u
mode=$1
shift
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

# The analysis needs numpy; Debian's python3 has it once python3-numpy is installed.
py=""
for p in python3 /usr/bin/python3; do
    if "$p" -c "import numpy" 2>/dev/null; then py=$p; break; fi
done

case "$mode" in
mix)
    exe=$1 src=$2
    [ -n "$py" ] || { echo "no python3 with numpy (scripts/setup installs python3-numpy)"; exit 1; }
    "$exe" --song-wav "$dir/ours.wav" --seconds 175 || exit 1
    "$py" "$src/tools/analyse_song.py" "$dir/ours.wav" --check --seconds 175
    ;;
reference)
    exe=$1 src=$2
    command -v openmpt123 >/dev/null || { echo "SKIP: openmpt123 is not installed"; exit 0; }
    cp "$src/resources/song.xm" "$dir/song.xm"
    info=$(openmpt123 --info "$dir/song.xm" 2>&1) || { echo "$info"; exit 1; }
    if echo "$info" | grep -qi "warn"; then echo "$info"; exit 1; fi
    # openmpt123 counts a tick in whole frames, rounded down; at 48 kHz the tick
    # of BPM 120 is exactly 1000 frames, so its render keeps the module's time.
    # (At 44.1 kHz it would be 918 frames where ours rounds 918.75 to 919, and
    # the two renders would drift apart by 0.1%.)
    openmpt123 --quiet --render --samplerate 48000 --no-float --force "$dir/song.xm" \
        >/dev/null 2>&1 || { echo "openmpt123 could not render"; exit 1; }
    "$exe" --song-wav "$dir/ours.wav" --seconds 175 || exit 1
    python3 - "$dir/song.xm.wav" <<'PY' || exit 1
import sys, wave
w = wave.open(sys.argv[1], "rb")
seconds = w.getnframes() / w.getframerate()
print("openmpt123 render: %.2f s" % seconds)
sys.exit(0 if seconds >= 175.0 else 1)
PY
    python3 "$src/tools/compare_rms.py" "$dir/ours.wav" "$dir/song.xm.wav" --seconds 175 --min 0.9
    ;;
composed)
    src=$1
    python3 "$src/tools/compose_song.py" "$dir/song.xm" >/dev/null || exit 1
    cmp "$dir/song.xm" "$src/resources/song.xm" ||
        { echo "resources/song.xm is not what tools/compose_song.py writes"; exit 1; }
    ;;
*)
    echo "usage: song_check.sh mix|reference|composed ..."; exit 2
    ;;
esac
