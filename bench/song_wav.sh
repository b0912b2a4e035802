#!/usr/bin/env bash
# The whole --song-wav process against xmp rendering the same module to raw
# PCM, in turns (ours, xmp, ours, xmp, ...) so that a drift of the machine's
# speed hits both. Prints each pair's wall seconds and the median of the
# ratios ours/xmp; the goal is a median of at most 0.5. (xmp stops at 173.5 s
# of theday.xm, ours renders 175 s.)
# Usage: bench/song_wav.sh TESSARYL [MODULE.xm] [RUNS]
set -euo pipefail
exe=$(realpath "$1")
module=$(realpath "${2:-$(dirname "$0")/../../shared/xm/theday.xm}")
runs=${3:-9}
command -v xmp >/dev/null || { echo "xmp is not installed (apt-get install xmp)"; exit 77; }
[ -f "$module" ] || { echo "no module $module"; exit 77; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

wall() { /usr/bin/time -f %e -o "$dir/t" "$@" >/dev/null 2>&1; cat "$dir/t"; }
ours() { wall "$exe" --song-wav "$dir/out.wav" --seconds 175 --song "$module"; }
theirs() { wall xmp -q --norc -o "$dir/out.raw" -f 44100 "$module"; }

ours >/dev/null; theirs >/dev/null   # warm-up: the files in the page cache
ratios=()
for ((i = 1; i <= runs; ++i)); do
    a=$(ours)
    b=$(theirs)
    r=$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.3f", (b > 0 ? a / b : 0) }')
    echo "run $i: tessaryl $a s, xmp $b s, ratio $r"
    ratios+=("$r")
done
printf '%s\n' "${ratios[@]}" | sort -n |
    awk '{ r[NR] = $1 } END { printf "ratio min %.3f median %.3f max %.3f\n", r[1], r[int((NR + 1) / 2)], r[NR] }'
