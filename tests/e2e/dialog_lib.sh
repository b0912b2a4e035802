# Sourced by the setup dialog's end-to-end scripts, after setting `out` (the
# directory for screenshots): checks the tools (exit 77 skips the test), starts
# a private Xvfb whose one display mode is 800x600, and offers helpers that find
# the dialog, place its controls and look at screenshots. `app` is the pid of
# the program under test.
for tool in Xvfb xdotool xwd convert xprop; do
    command -v $tool >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
mkdir -p "$out"
. "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"   # wait_for_window, wait_exit
# The server picks a free display number itself; -noreset keeps it from
# resetting, and refusing connections for a moment, each time its last client
# leaves (between two runs of the program).
Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 800x600x24 3>"$out/display.$$" \
    >/dev/null 2>&1 &
XVFB_PID=$!
trap 'kill $XVFB_PID 2>/dev/null; wait $XVFB_PID 2>/dev/null; rm -f "$out/display.$$"' EXIT
for _ in $(seq 100); do
    [ -s "$out/display.$$" ] && break
    sleep 0.1
done
[ -s "$out/display.$$" ] || { echo "could not start Xvfb"; exit 1; }
export DISPLAY=:$(head -1 "$out/display.$$")
export SDL_AUDIODRIVER=dummy
DIALOG_NAME="^Quorvane/Tessaryl\$"

app=""
fail() {
    echo "FAIL: $*"
    [ -n "$app" ] && kill -9 "$app" 2>/dev/null
    exit 1
}

shot() { xwd -root -display "$DISPLAY" | convert xwd:- "$out/$1"; }

# The dialog's geometry; dialog units map to pixels inside the 3-pixel frame
# (border and sunken client edge) of a 119 x 73 unit client area: the
# template's 119 x 62 and the row of the "native resolution" box below the
# buttons (DIALOG_UNITS_H). SDL draws the
# window's surface through a renderer and replaces the X window for it at the
# first drawing, so the window found by name may be gone a moment later: the
# dialog is the window of that name that gets the keyboard, within 15 s (a
# bound against a hang on a loaded machine, not a speed check).
find_dialog() {
    local focus geometry=""
    wait_for_window "$DIALOG_NAME" 20 >/dev/null || fail "no dialog window"
    for _ in $(seq 150); do
        focus=$(xdotool getwindowfocus 2>/dev/null)
        if [[ "$(xdotool getwindowname "$focus" 2>/dev/null)" =~ $DIALOG_NAME ]]; then
            geometry=$(xdotool getwindowgeometry --shell "$focus" 2>/dev/null) && break
            geometry=""
        fi
        sleep 0.1
    done
    [ -n "$geometry" ] ||
        fail "the dialog does not have the keyboard ($focus '$(xdotool getwindowname "$focus" 2>&1)' has)"
    dialog=$focus
    eval "$geometry"
    DX=$X DY=$Y DW=$WIDTH DH=$HEIGHT
}
ux() { echo $(( DX + 3 + $1 * (DW - 6) / 119 )); }
DIALOG_UNITS_H=73
uy() { echo $(( DY + 3 + $1 * (DH - 6) / DIALOG_UNITS_H )); }
# The combo box's field: as high as a line of its font plus 8 pixels.
field_top() { uy 17; }
field_bottom() { echo $(( $(uy 17) + (DH - 6) * 8 / DIALOG_UNITS_H + 8 )); }

# dark IMAGE X0 Y0 X1 Y1: pixels darker than 40 % grey in [X0, X1) x [Y0, Y1).
dark() {
    convert "$out/$1" -crop "$(($4 - $2))x$(($5 - $3))+$2+$3" +repage -colorspace Gray \
        -threshold 40% -format "%[fx:round((1-mean)*w*h)]" info:
}
# expect_dark IMAGE WHAT MIN MAX X0 Y0 X1 Y1
expect_dark() {
    local n
    n=$(dark "$1" "$5" "$6" "$7" "$8")
    [ "$n" -ge "$3" ] && [ "$n" -le "$4" ] || fail "$2: $n dark pixels in $1, expected $3 to $4"
    echo "ok: $2 ($n dark pixels)"
}

# expect_dark_soon IMAGE WHAT MIN MAX X0 Y0 X1 Y1: expect_dark on a new
# screenshot IMAGE, taken again for up to 5 s while the program catches up.
expect_dark_soon() {
    local n
    for _ in $(seq 25); do
        shot "$1"
        n=$(dark "$1" "$5" "$6" "$7" "$8")
        [ "$n" -ge "$3" ] && [ "$n" -le "$4" ] && break
        sleep 0.2
    done
    expect_dark "$@"
}

click() { xdotool mousemove "$1" "$2" click 1; sleep 0.1; }

# The program has ended, or ends within 5 s, with exit code 0.
expect_exit_zero() {
    wait_exit "$app" 5
    local code=$?
    [ $code -eq 0 ] || fail "$1 gave exit code $code"
    echo "ok: $1: exit code 0"
}

