#!/usr/bin/env bash
# The setup dialog of the Linux program under a private Xvfb whose one display
# mode is 800x600:
#  1. `tessaryl` without options shows the dialog, centred, with its texts at
#     the template's places; Escape ends the program with exit code 0 before
#     any show window opens.
#  2. With the mouse: the list opens and a mode is picked, "Windowed" is ticked,
#     "Demo" starts the show in a window of the chosen mode.
#  3. With the keys: Tab three times reaches "Windowed", Space ticks and
#     unticks it, Enter starts the show full screen.
#  4. "native resolution", below the buttons: Tab four times reaches it, Space
#     ticks it, Enter starts the show full screen, drawn at the size it picks.
# Screenshots go to OUTDIR (dialog.png, list.png, ticked.png, keys.png, keys2.png,
# native.png).
# Usage: setup_dialog.sh TESSARYL OUTDIR
set -u
exe=$1
out=$2
. "$(dirname "$0")/dialog_lib.sh"
SHOW_NAME="^ Quorvane  /  Tessaryl \$"

# The inside of the check box's square, which starts at the control's left
# edge, centred vertically: X0 Y0 X1 Y1.
box() {
    local cx cy
    cx=$(( $(ux 34) + 3 )) cy=$(( ( $(uy 33) + $(uy 43) ) / 2 ))
    echo $cx $((cy - 3)) $((cx + 7)) $((cy + 4))
}
# The same for the "native resolution" box.
native_box() {
    local cx cy
    cx=$(( $(ux 34) + 3 )) cy=$(( ( $(uy 60) + $(uy 70) ) / 2 ))
    echo $cx $((cy - 3)) $((cx + 7)) $((cy + 4))
}

# Keeps pressing Escape until the show ends (a press during loading is
# forgotten). The keys go through the X test extension to the focused window,
# as a keyboard's would: a full-screen SDL window does not take keys sent to it
# directly.
escape_show() {
    for _ in $(seq 150); do
        kill -0 "$app" 2>/dev/null || break
        xdotool key Escape 2>/dev/null
        sleep 0.2
    done
    expect_exit_zero "Escape in the show"
}

# expect_show WINDOWED: the show's window at 800x600, in a window or full
# screen. Show windows can be resized, so their size hints no longer tell; and
# without a window manager a full-screen request changes nothing X can see. The
# show says which it was given when its frame loop starts (--stats).
expect_show() {
    local show geometry want
    wait_for_window "$SHOW_NAME" 30 >/dev/null || fail "no show window"
    # SDL may replace its first window with another when the renderer starts;
    # the show's window is the one that ends up with the keyboard.
    # It can also be replaced between two questions about it (BadWindow): then
    # the questions are asked again.
    for _ in $(seq 50); do
        show=$(xdotool getwindowfocus 2>/dev/null)
        if [[ "$(xdotool getwindowname "$show" 2>/dev/null)" =~ $SHOW_NAME ]]; then
            geometry=$(xdotool getwindowgeometry "$show" 2>/dev/null | awk '/Geometry/ {print $2}')
            [ -n "$geometry" ] && break
        fi
        show=""
        sleep 0.1
    done
    [ -n "$show" ] || fail "no show window has the keyboard"
    [ "$geometry" = "800x600" ] || fail "show window is $geometry, not the chosen 800x600"
    [ "$1" = 1 ] && want="800x600 in a window" || want="800x600 full screen"
    for _ in $(seq 300); do
        grep -q "^tessaryl: renderer " "$out/show.err" && break
        sleep 0.1
    done
    grep "^tessaryl: renderer " "$out/show.err" | grep -q "; $want\$" ||
        fail "the show did not start $want: $(cat "$out/show.err")"
    echo "ok: show window $geometry, windowed $1"
    escape_show
}

# ---- 1. The dialog appears; Escape ends the program ------------------------
"$exe" &
app=$!
find_dialog
[ $DX -eq $(( (800 - DW) / 2 )) ] && [ $DY -eq $(( (600 - DH) / 2 )) ] ||
    fail "dialog ${DW}x${DH} at $DX,$DY is not centred on 800x600"
echo "ok: dialog ${DW}x${DH} centred at $DX,$DY"
# Text where the template puts it (insets keep the controls' edges out), and
# nothing where it puts nothing.
expect_dark_soon dialog.png "title line" 40 2000 $(( $(ux 3) + 3 )) $(( $(uy 3) + 3 )) \
    $(( $(ux 114) - 3 )) $(( $(uy 15) - 3 ))
expect_dark dialog.png "Resolution" 30 2000 $(ux 3) $(uy 19) $(ux 44) $(uy 27)
expect_dark dialog.png "mode text" 20 2000 $(( $(ux 48) + 3 )) $(( $(field_top) + 3 )) \
    $(( $(ux 100) - 3 )) $(( $(field_bottom) - 3 ))
expect_dark dialog.png "Windowed" 30 2000 $(ux 44) $(uy 33) $(ux 83) $(uy 43)
expect_dark dialog.png "Demo" 15 2000 $(( $(ux 3) + 4 )) $(( $(uy 45) + 4 )) \
    $(( $(ux 37) - 4 )) $(( $(uy 58) - 4 ))
expect_dark dialog.png "Die" 10 2000 $(( $(ux 80) + 4 )) $(( $(uy 45) + 4 )) \
    $(( $(ux 114) - 4 )) $(( $(uy 58) - 4 ))
expect_dark dialog.png "between the buttons" 0 0 $(ux 40) $(uy 46) $(ux 77) $(uy 57)
expect_dark dialog.png "left of the check box" 0 0 $(ux 3) $(uy 33) $(ux 30) $(uy 43)
expect_dark dialog.png "Windowed not ticked" 0 0 $(box)
expect_dark dialog.png "native resolution not ticked" 0 0 $(native_box)
expect_dark dialog.png "native resolution's label" 10 2000 $(( $(ux 34) + 12 )) $(uy 60) \
    $(ux 114) $(uy 70)

xdotool key Escape
for _ in $(seq 100); do
    kill -0 $app 2>/dev/null || break
    xdotool search --name "$SHOW_NAME" >/dev/null 2>&1 && fail "a show window opened after Escape"
    sleep 0.05
done
expect_exit_zero "Escape in the dialog, no show window"

# ---- 2. Mouse: pick the mode from the list, tick Windowed, press Demo -------
"$exe" --stats >/dev/null 2>"$out/show.err" &
app=$!
find_dialog
click $(ux 80) $(( ( $(field_top) + $(field_bottom) ) / 2 ))
# The one mode, highlighted, in the list dropped below the field; a row is as
# high as a line plus 2 pixels.
lx0=$(( $(ux 48) + 3 )) lx1=$(( $(ux 114) - 3 ))
ly0=$(( $(field_bottom) + 3 )) ly1=$(( $(field_bottom) + (DH - 6) * 8 / DIALOG_UNITS_H ))
half=$(( (lx1 - lx0) * (ly1 - ly0) / 2 ))
expect_dark_soon list.png "highlighted row" $half 100000 $lx0 $ly0 $lx1 $ly1
click $(ux 80) $(( (ly0 + ly1) / 2 ))
click $(ux 50) $(( ( $(uy 33) + $(uy 43) ) / 2 ))
expect_dark_soon ticked.png "Windowed ticked" 8 49 $(box)
expect_dark ticked.png "list closed" 0 $(( half - 1 )) $lx0 $ly0 $lx1 $ly1
click $(ux 20) $(( ( $(uy 45) + $(uy 58) ) / 2 ))
expect_show 1

# ---- 3. Keys: Space twice leaves Windowed unticked, Enter is Demo -----------
"$exe" --stats >/dev/null 2>"$out/show.err" &
app=$!
find_dialog
for _ in 1 2 3; do xdotool key Tab; sleep 0.1; done
xdotool key space
expect_dark_soon keys.png "Space ticks Windowed" 8 49 $(box)
xdotool key space
expect_dark_soon keys2.png "Space unticks Windowed" 0 0 $(box)
xdotool key Return
expect_show 0
grep "^tessaryl: renderer " "$out/show.err" | grep -q "drawn at 320x240; " ||
    fail "the show is not drawn at 320x240: $(cat "$out/show.err")"

# ---- 4. "native resolution": the show picks its size -------------------------
"$exe" --stats >/dev/null 2>"$out/show.err" &
app=$!
find_dialog
for _ in 1 2 3 4; do xdotool key Tab; sleep 0.1; done
xdotool key space
expect_dark_soon native.png "Space ticks native resolution" 8 49 $(native_box)
expect_dark native.png "Windowed stays unticked" 0 0 $(box)
xdotool key Return
expect_show 0
grep "^tessaryl: renderer " "$out/show.err" | grep -Eq "drawn at [0-9]+x[0-9]+ \(native\); " ||
    fail "the show did not pick its size: $(cat "$out/show.err")"
echo "ok: native resolution ticked, $(grep -o 'drawn at [0-9x]*' "$out/show.err")"
echo "PASS"
