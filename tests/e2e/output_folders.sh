#!/usr/bin/env bash
# Every tool mode that writes follows one rule for its output folder: a
# missing folder is made when its parent exists; a missing parent, or a path
# that is there and is not a folder, is exit code 1 (a failure while running)
# with one line on stderr and nothing made.
# Usage: output_folders.sh TESSARYL
set -u
exe=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "$*"; exit 1; }
touch "$dir/file"

# Each mode with @ where its output goes: a folder, or a file in a folder.
modes=(
    "--capture @ --seconds 1 --size 64x48"
    "--textures @"
    "--frame 500 --out @/f.png"
    "--scene 2 --time 0 --out @/s.png"
    "--song-wav @/m.wav --seconds 1"
)

run() {   # run MODE PATH: sets code and err
    local args=${1//@/$2}
    err=$("$exe" $args 2>&1 >/dev/null)
    code=$?
}

n=0
for mode in "${modes[@]}"; do
    n=$((n + 1))
    run "$mode" "$dir/made$n"
    [ $code -eq 0 ] || fail "'$mode' into a missing folder: exit code $code: $err"
    [ -d "$dir/made$n" ] || fail "'$mode' did not make its folder"
    [ -n "$(ls "$dir/made$n")" ] || fail "'$mode' wrote nothing into its folder"

    for bad in "$dir/gone$n/deeper" "$dir/file"; do
        run "$mode" "$bad"
        [ $code -eq 1 ] || fail "'$mode' into $bad: exit code $code, not 1"
        [ -n "$err" ] && [ "$(printf '%s\n' "$err" | wc -l)" -eq 1 ] ||
            fail "'$mode' into $bad: not one line on stderr: $err"
    done
    [ ! -e "$dir/gone$n" ] || fail "'$mode' made a folder under a missing parent"
done
echo "output folders ok"
