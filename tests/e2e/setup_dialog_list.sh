#!/usr/bin/env bash
# The SDL setup dialog alone (dialog_harness) with 40 made-up modes, the 26th
# preselected, under a private Xvfb: a list longer than its drop-down, and an
# empty one.
#  1. Keys: Tab twice reaches the mode list (the focus mark moves from "Demo"
#     to "Die" to the field); Down three times and Up once move the selection
#     by two; Enter is "Demo" with that entry.
#  2. Mouse: the list opens with a scroll bar, the wheel scrolls it to the top,
#     a click on the first row picks entry 0; Tab goes on to "Windowed" and
#     Space ticks it.
#  3. Escape with the list open closes the list and puts its mode back, and
#     the dialog stays; Escape again is "Die".
#  4. The keyboard alone: Alt+Down opens the list, Down and End move in it,
#     Enter keeps the mode and closes it; Tab and Space tick "Windowed";
#     Shift+Tab goes back to "Die", whose Enter is "Die"; Space on "Die" is
#     "Die" too; Space on "Demo", where the keyboard starts, is "Demo".
#  5. An empty list: "Demo" answers with no selection.
#  6. SDL's offscreen driver has no screen: the dialog is unavailable.
# Screenshots go to OUTDIR (long_list.png, long_list_top.png, focus_*.png).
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
item_height() { echo $(( (DH - 6) * 8 / DIALOG_UNITS_H + 2 )); }
# The centre of visible row N of the dropped list.
row_y() { echo $(( $(field_bottom) + 1 + $1 * $(item_height) + $(item_height) / 2 )); }
open_list() {
    click $(ux 80) $(( ( $(field_top) + $(field_bottom) ) / 2 ))
}

keys() { for key in "$@"; do xdotool key "$key"; sleep 0.1; done; }
# The inside of a push button (x, w in dialog units), where its focus mark is
# drawn around its text: X0 Y0 X1 Y1.
button_inside() { echo $(( $(ux $1) + 3 )) $(( $(uy 45) + 3 )) $(( $(ux $(($1 + 34))) - 3 )) $(( $(uy 58) - 3 )); }
# dark_in NAME X0 Y0 X1 Y1: dark pixels there in a fresh screenshot NAME.
dark_in() { shot "$1"; dark "$1" "$2" "$3" "$4" "$5"; }
# expect_mark WHAT BEFORE AFTER: the dotted mark added at least 20 dark pixels.
expect_mark() {
    [ $(( $3 - $2 )) -ge 20 ] || fail "$1: $2 dark pixels before, $3 after"
    echo "ok: $1 ($2 -> $3 dark pixels)"
}

run 40 25
sleep 0.3
die_bare=$(dark_in focus_demo.png $(button_inside 80))
demo_marked=$(dark "focus_demo.png" $(button_inside 3))
keys Tab
sleep 0.3
die_marked=$(dark_in focus_die.png $(button_inside 80))
demo_bare=$(dark "focus_die.png" $(button_inside 3))
expect_mark "Tab moves the focus mark to Die" "$die_bare" "$die_marked"
expect_mark "the focus mark starts on Demo" "$demo_bare" "$demo_marked"
keys Tab Down Down Down Up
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
keys Tab space
xdotool key Return
expect_answer "demo 0 1"

run 40 25
open_list
keys Down Escape
sleep 0.3
kill -0 "$app" 2>/dev/null || fail "Escape with the list open ended the dialog"
echo "ok: Escape closed the list and the dialog stayed"
xdotool key Escape
expect_answer "die"
run 40 25
open_list
keys Down Escape
xdotool key Return
expect_answer "demo 25 0"

run 40 25
keys Tab Tab alt+Down Down End Return Tab space shift+Tab shift+Tab
sleep 0.3
kill -0 "$app" 2>/dev/null || fail "the keys ended the dialog early"
xdotool key Return
expect_answer "die"
run 40 25
keys Tab space
expect_answer "die"
run 40 25
keys space
expect_answer "demo 25 0"
run 40 25
keys Tab Tab alt+Down End Return Tab space Tab
xdotool key Return
expect_answer "demo 39 1"

run 0 0
xdotool key Return
expect_answer "demo -1 0"

answer=$(SDL_VIDEODRIVER=offscreen timeout 10 "$harness" 3 0)
[ "$answer" = "unavailable" ] || fail "offscreen: answer '$answer', expected 'unavailable'"
echo "ok: unavailable without a screen"
echo "PASS"
