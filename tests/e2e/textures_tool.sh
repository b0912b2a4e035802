#!/usr/bin/env bash
# tessaryl --textures DIR: one 256x256 8-bit RGB PNG per library entry, named
# <index>-<name>.png, texels as R, G, B, into DIR, made when missing; exit code
# 1 with one line when DIR's parent is missing or DIR is not a directory or not
# writable (2 when DIR is not given).
# Usage: textures_tool.sh TESSARYL
set -u
exe=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "$*"; exit 1; }

"$exe" --textures "$dir/out" || fail "--textures into a missing directory failed"
"$exe" --textures "$dir/out" || fail "--textures into a directory that is there failed"
names="0-bluewaves4.ctx 1-bluewaves2.ctx 2-new_hojas.ctx 3-piedras.ctx 4-pared.ctx
       5-fire2.ctx 6-final.ctx 7-bluewaves1.ctx 8-sky.ctx 9-azul03.ctx 10-azul02.ctx
       11-ondas1.ctx"
for name in $names; do
    info=$(file "$dir/out/$name.png")
    case "$info" in
        *"PNG image data, 256 x 256, 8-bit/color RGB"*) ;;
        *) fail "$name: not an 8-bit RGB 256x256 PNG: $info" ;;
    esac
done
[ "$(ls "$dir/out" | wc -l)" -eq 12 ] || fail "not twelve files: $(ls "$dir/out")"
# "sky.ctx" starts from the flat colour red 0, green 20, blue 150: blue above red.
if command -v convert >/dev/null; then
    rgb=$(convert "$dir/out/8-sky.ctx.png" -format '%[fx:int(255*p{0,0}.r)] %[fx:int(255*p{0,0}.b)]' info:)
    set -- $rgb
    [ "$2" -gt "$1" ] || fail "sky.ctx texel (0, 0) is not blue: $rgb"
fi

bad() {   # bad EXIT-CODE ARGS...
    local want=$1 err
    shift
    err=$("$exe" "$@" 2>&1 >/dev/null)
    local code=$?
    [ $code -eq $want ] || fail "'$*' gave exit code $code, not $want"
    [ "$(printf '%s\n' "$err" | wc -l)" -eq 1 ] || fail "'$*' printed more than one line: $err"
    [ -n "$err" ] || fail "'$*' printed nothing"
}
bad 2 --textures
bad 1 --textures "$dir/none/deeper"
[ ! -e "$dir/none" ] || fail "a directory was made under a missing parent"
bad 1 --textures "$dir/out/0-bluewaves4.ctx.png"
bad 1 --textures /proc   # a directory nobody can create files in
echo "textures tool ok"
