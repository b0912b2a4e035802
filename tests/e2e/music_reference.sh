#!/bin/bash
# The show's player against a reference player (openmpt123) on ../shared/xm/theday.xm:
# the loudness over time (RMS per 100 ms) of both renders of a copy without the
# effects our player ignores must correlate at least 0.95 over the first 60 s;
# that checks timing, pitch, envelopes and loops. The original module, effects
# and all, is compared too and only reported (it uses speed and jump commands).
# Skips (exit 77) without ../shared/xm or openmpt123.
# usage: music_reference.sh TESSARYL SOURCE_DIR WORK_DIR
set -u
exe=$1 src=$2 dir=$3
module="$src/../shared/xm/theday.xm"
if [ ! -f "$module" ]; then echo "SKIP: $module is not there"; exit 77; fi
if ! command -v openmpt123 >/dev/null; then echo "SKIP: openmpt123 is not installed"; exit 77; fi
rm -rf "$dir" && mkdir -p "$dir" || exit 1

cp "$module" "$dir/theday.xm" || exit 1
python3 "$src/tools/strip_xm_effects.py" "$dir/theday.xm" "$dir/stripped.xm" || exit 1
for name in stripped theday; do
    "$exe" --song-wav "$dir/$name.ours.wav" --seconds 60 --song "$dir/$name.xm" --player show \
        || exit 1
    openmpt123 --quiet --render --samplerate 44100 --no-float "$dir/$name.xm" >/dev/null 2>&1 \
        || { echo "openmpt123 could not render $name.xm"; exit 1; }
done
echo "original theday.xm (reported only):"
python3 "$src/tools/compare_rms.py" "$dir/theday.ours.wav" "$dir/theday.xm.wav" --seconds 60
echo "theday.xm without ignored effects:"
python3 "$src/tools/compare_rms.py" "$dir/stripped.ours.wav" "$dir/stripped.xm.wav" --seconds 60 \
    --min 0.95
