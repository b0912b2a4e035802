# Sourced by the end-to-end scripts that watch the running show: its process's
# CPU time and the lines it prints with --stats.

# start_show_session: a private Xvfb (1280x1024, DISPLAY set) and a scratch
# folder $dir, both gone when the script ends.
start_show_session() {
    . "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"
    dir=$(mktemp -d)
    start_xvfb 1280x1024x24 || return 1
    trap 'rm -rf "$dir"; kill $XVFB_PID 2>/dev/null' EXIT
}

# cpu_seconds PID: user + system CPU time of the process so far, in seconds
# (all its threads, the renderer's among them).
cpu_seconds() {
    local f
    f=$(sed 's/^.*) //' "/proc/$1/stat" 2>/dev/null) || return 1
    # After the command name: field 14 (utime) and 15 (stime) are 12 and 13 here.
    echo "$f" | awk -v hz="$(getconf CLK_TCK)" '{ printf "%.3f\n", ($12 + $13) / hz }'
}

# wait_for_line FILE PATTERN SECONDS: FILE has a line matching PATTERN.
wait_for_line() {
    for _ in $(seq $(( $3 * 10 ))); do
        grep -q "$2" "$1" 2>/dev/null && return 0
        sleep 0.1
    done
    return 1
}

# The frame loop's start: --stats names the renderer on stderr as it begins.
LOOP_START="^tessaryl: renderer "

# stat_field FILE NAME: the number after NAME in the --stats line of FILE.
stat_field() {
    grep "^frames computed" "$1" | sed -E "s|.*$2 ([0-9.]+).*|\\1|"
}

# within VALUE LOW HIGH: LOW <= VALUE <= HIGH, decimals allowed.
within() { awk -v v="$1" -v lo="$2" -v hi="$3" 'BEGIN { exit !(v >= lo && v <= hi) }'; }

# fail MESSAGE: the test fails; the show under test (pid in `app`) goes.
app=""
fail() {
    echo "FAIL: $*"
    [ -n "$app" ] && kill -9 "$app" 2>/dev/null
    exit 1
}

# need_numpy_python: $py is a python3 with numpy and PIL, or the test skips.
need_numpy_python() {
    py=""
    for p in python3 /usr/bin/python3; do
        "$p" -c "import numpy, PIL" 2>/dev/null && { py=$p; return 0; }
    done
    echo "skipped: no python3 with numpy and PIL"
    exit 77
}

# need_tools TOOL...: each is installed, or the test skips.
need_tools() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
    done
}

# SHOW_NAME: the show window's name, as xdotool searches for it.
SHOW_NAME="^ Quorvane  /  Tessaryl \$"

# watch_show OUT ARGS...: the show with --stats and ARGS in the background,
# its output in OUT/show.out and OUT/show.err; once its frame loop runs, `app`
# is its pid and `win` its window.
watch_show() {
    local out=$1
    shift
    "$exe" --stats "$@" >"$out/show.out" 2>"$out/show.err" &
    app=$!
    wait_for_line "$out/show.err" "$LOOP_START" 60 || fail "the frame loop did not start"
    win=$(xdotool search --name "$SHOW_NAME" | tail -1)
    [ -n "$win" ] || fail "no show window"
}

# start_overlay_session: what the tests that read the overlay need, $out
# made and rid of earlier screenshots, and a private 1280x1024 Xvfb (xvfb.sh
# sourced first).
start_overlay_session() {
    need_tools Xvfb xdotool xwd convert
    need_numpy_python
    mkdir -p "$out"
    rm -f "$out"/*.png
    start_xvfb 1280x1024x24 || exit 1
}

# shot NAME: a screenshot of the window $win in $shot_path, the overlay's text
# (read with the glyphs of $glyphs) in $text.
shot() {
    shot_path=$out/$1.png
    xwd -silent -id "$win" | convert xwd:- "$shot_path"
    text=$("$py" "$here/overlay_text.py" "$shot_path" "$glyphs")
}

# same_picture A B: the two screenshots are equal below the overlay's rows.
same_picture() {
    "$py" -c "
import sys, numpy
from PIL import Image
a, b = (numpy.asarray(Image.open(p).convert('RGB'))[40:] for p in sys.argv[1:3])
sys.exit(0 if a.shape == b.shape and (a == b).all() else 1)" "$1" "$2"
}
