#!/usr/bin/env bash
# tessaryl --scene: a scene frame as an 8-bit RGB 320x240 PNG, the same frame
# again when rendered several times at one time, a --render WxH frame of that
# size with the same bytes for any --threads (or TESSARYL_THREADS), and exit
# code 2 with one line for every bad argument (1 for an output folder that
# cannot be made).
# Usage: scene_tool.sh TESSARYL
set -u
exe=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "$*"; exit 1; }

"$exe" --scene 7 --time 5000 --out "$dir/a.png" || fail "--scene 7 --time 5000 failed"
info=$(file "$dir/a.png")
case "$info" in
    *"PNG image data, 320 x 240, 8-bit/color RGB"*) ;;
    *) fail "not an 8-bit RGB 320x240 PNG: $info" ;;
esac
"$exe" --scene 7 --time 5000 --frames 3 --step 0 --out "$dir/b.png" || fail "--frames failed"
cmp -s "$dir/a.png" "$dir/b.png" || fail "three renders at one time differ from one"
"$exe" --scene 8 --time 0 --frames 4 --step 40 --out "$dir/c.png" || fail "--step failed"

"$exe" --scene 8 --time 13500 --render 640x480 --threads 1 --out "$dir/d1.png" || fail "--render failed"
info=$(file "$dir/d1.png")
case "$info" in
    *"PNG image data, 640 x 480, 8-bit/color RGB"*) ;;
    *) fail "--render 640x480 is not a 640x480 PNG: $info" ;;
esac
"$exe" --scene 8 --time 13500 --render 640x480 --threads 7 --out "$dir/d7.png" || fail "--threads 7 failed"
cmp -s "$dir/d1.png" "$dir/d7.png" || fail "7 workers wrote other bytes than 1"
TESSARYL_THREADS=3 "$exe" --scene 8 --time 13500 --render 640x480 --out "$dir/d3.png" ||
    fail "TESSARYL_THREADS=3 failed"
cmp -s "$dir/d1.png" "$dir/d3.png" || fail "3 workers wrote other bytes than 1"

bad() {   # bad EXIT-CODE ARGS...
    local want=$1 err
    shift
    err=$("$exe" "$@" 2>&1 >/dev/null)
    local code=$?
    [ $code -eq $want ] || fail "'$*' gave exit code $code, not $want"
    [ "$(printf '%s\n' "$err" | wc -l)" -eq 1 ] || fail "'$*' printed more than one line: $err"
    [ -n "$err" ] || fail "'$*' printed nothing"
}
bad 2 --scene 9 --time 0 --out "$dir/x.png"
bad 2 --scene -1 --time 0 --out "$dir/x.png"
bad 2 --scene seven --time 0 --out "$dir/x.png"
bad 2 --scene 3 --time -5 --out "$dir/x.png"
bad 2 --scene 3 --time soon --out "$dir/x.png"
bad 2 --scene 3 --out "$dir/x.png"
bad 2 --scene 3 --time 0
bad 1 --scene 3 --time 0 --out "$dir/no/such/dir/x.png"
bad 2 --scene 3 --time 0 --frames 0 --out "$dir/x.png"
bad 2 --scene 3 --time 0 --frames 2 --step x --out "$dir/x.png"
bad 2 --scene 3 --time 0 --render 640x360 --out "$dir/x.png"
bad 2 --scene 3 --time 0 --render 400x300 --out "$dir/x.png"
bad 2 --scene 3 --time 0 --render 4000x3000 --out "$dir/x.png"
bad 2 --scene 3 --time 0 --render big --out "$dir/x.png"
bad 2 --scene 3 --time 0 --render 640x480 --threads 0 --out "$dir/x.png"
bad 2 --scene 3 --time 0 --render 640x480 --threads 65 --out "$dir/x.png"
[ ! -e "$dir/x.png" ] || fail "a bad argument still wrote a file"
echo "scene tool ok"
