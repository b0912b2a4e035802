# Sourced by the setup dialog's end-to-end scripts, after setting `out` (the
# directory for screenshots): checks the tools (exit 77 skips the test), starts
# a private Xvfb whose one display mode is 800x600, and offers helpers that find
# the dialog, place its controls and look at screenshots. `app` is the pid of
# the program under test.
for tool in Xvfb xdotool xwd convert xprop; do
    command -v $tool >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
mkdir -p "$out"
. "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"
start_xvfb 800x600x24 || exit 1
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
# (border and sunken client edge) of a 119 x 62 unit client area.
find_dialog() {
    dialog=$(wait_for_window "$DIALOG_NAME" 20) || fail "no dialog window"
    sleep 0.3
    [ "$(xdotool getwindowfocus)" = "$dialog" ] || fail "the dialog does not have the keyboard"
    eval "$(xdotool getwindowgeometry --shell "$dialog")"
    DX=$X DY=$Y DW=$WIDTH DH=$HEIGHT
}
ux() { echo $(( DX + 3 + $1 * (DW - 6) / 119 )); }
uy() { echo $(( DY + 3 + $1 * (DH - 6) / 62 )); }
# The combo box's field: as high as a line of its font plus 8 pixels.
field_top() { uy 17; }
field_bottom() { echo $(( $(uy 17) + (DH - 6) * 8 / 62 + 8 )); }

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

click() { xdotool mousemove "$1" "$2" click 1; sleep 0.3; }

# The program has ended, or ends within 5 s, with exit code 0.
expect_exit_zero() {
    wait_exit "$app" 5
    local code=$?
    [ $code -eq 0 ] || fail "$1 gave exit code $code"
    echo "ok: $1: exit code 0"
}

