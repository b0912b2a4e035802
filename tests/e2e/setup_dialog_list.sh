#!/usr/bin/env bash
# The SDL setup dialog alone (dialog_harness) with 40 made-up modes, the 26th
# preselected, under a private Xvfb: a list longer than its drop-down, and an
# empty one.
#  1. Keys: Down three times and Up once move the selection by two; Enter is
#     "Demo" with that entry.
#  2. Mouse: the list opens with a scroll bar, the wheel scrolls it to the top,
#     a click on the first row picks entry 0, Space ticks "Windowed".
#  3. Escape with the list open is "Die".
#  4. An empty list: "Demo" answers with no selection.
#  5. SDL's offscreen driver has no screen: the dialog is unavailable.
# Screenshots go to OUTDIR (long_list.png, long_list_top.png).
# Usage: setup_dialog_list.sh DIALOG_HARNESS OUTDIR
set -u
harness=$1
out=$2
. "$(dirname "$0")/dialog_lib.sh"

# run COUNT PRESELECTED: starts the dialog and waits for it.
run() {
    "$harness" "$1" "$2" >"$out/answer" &
    app=$!
    find_dialog
}
# expect_answer TEXT: the dialog closed and answered TEXT.
expect_answer() {
    expect_exit_zero "$1"
    [ "$(cat "$out/answer")" = "$1" ] || fail "answer '$(cat "$out/answer")', expected '$1'"
}
item_height() { echo $(( (DH - 6) * 8 / 62 + 2 )); }
# The centre of visible row N of the dropped list.
row_y() { echo $(( $(field_bottom) + 1 + $1 * $(item_height) + $(item_height) / 2 )); }
open_list() {
    click $(ux 80) $(( ( $(field_top) + $(field_bottom) ) / 2 ))
}

run 40 25
for key in Down Down Down Up; do xdotool key $key; sleep 0.1; done
xdotool key Return
expect_answer "demo 27 0"

run 40 25
open_list
expect_dark_soon long_list.png "list rows below the field" 100 100000 $(( $(ux 48) + 3 )) \
    $(( $(field_bottom) + 2 )) $(( $(ux 100) - 3 )) $(row_y 3)
for _ in $(seq 10); do xdotool click 4; sleep 0.05; done
sleep 0.3
shot long_list_top.png   # to look at; picking entry 0 below shows the scroll
click $(ux 70) $(row_y 0)
xdotool key space
sleep 0.1
xdotool key Return
expect_answer "demo 0 1"

run 40 25
open_list
xdotool key Escape
expect_answer "die"

run 0 0
xdotool key Return
expect_answer "demo -1 0"

answer=$(SDL_VIDEODRIVER=offscreen timeout 10 "$harness" 3 0)
[ "$answer" = "unavailable" ] || fail "offscreen: answer '$answer', expected 'unavailable'"
echo "ok: unavailable without a screen"
echo "PASS"
