# Shared by the Windows end-to-end tests (sourced, bash, after xvfb.sh): a
# private Xvfb, a private Wine prefix, a private HOME, and helpers to look at
# the screen.
# Each test calls wine_session_start WORKDIR once; everything it starts is
# stopped again on exit.
#   WORKDIR/prefix   the Wine prefix (made with wineboot once, then reused)
#   WORKDIR/home     HOME of the program (ALSA reads ~/.asoundrc from here)
#   WORKDIR/*.png    screenshots

SCREEN_WIDTH=1024
SCREEN_HEIGHT=768
SCREEN_DEPTH=${SCREEN_DEPTH:-24}

e2e_fail() {
  echo "FAIL: $*" >&2
  exit 1
}
e2e_skip() {
  echo "SKIP: $*"
  exit 77
}

wine_session_stop() {
  [ -n "${PROGRAM_PID:-}" ] && kill "$PROGRAM_PID" 2>/dev/null
  [ -n "${WINEPREFIX:-}" ] && wineserver -k >/dev/null 2>&1
  [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null
  wait 2>/dev/null
  return 0
}

wine_session_start() {
  mkdir -p "$1/home"
  WORKDIR=$(cd "$1" && pwd)   # Wine wants an absolute prefix
  start_xvfb "${SCREEN_WIDTH}x${SCREEN_HEIGHT}x${SCREEN_DEPTH}" || e2e_fail "Xvfb did not start"
  trap wine_session_stop EXIT
  export WINEPREFIX="$WORKDIR/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  export HOME="$WORKDIR/home"
  if [ ! -f "$WINEPREFIX/.ready" ]; then
    wineboot -i >/dev/null 2>&1 || e2e_fail "wineboot failed"
    wineserver -w
    touch "$WINEPREFIX/.ready"
  fi
}

# Starts the program in the background as PROGRAM_PID; wait_exit (xvfb.sh)
# collects its exit code.
start_program() {
  wine "$1" >"$WORKDIR/program.log" 2>&1 &
  PROGRAM_PID=$!
}

screenshot() {
  xwd -root -silent | convert xwd:- "$1"
}

# The bounding box of everything not black on the screen: "W H X Y", or
# nothing when the screen is black.
drawn_box() {
  local geometry
  geometry=$(xwd -root -silent | convert xwd:- -trim -format '%w %h %X %Y' info: 2>/dev/null)
  # A black screen trims to a single pixel.
  case "$geometry" in
    "1 1 "*) echo "" ;;
    *) echo "$geometry" | tr -d '+' ;;
  esac
}

# Windows whose name contains $1 (the show's window is " Quorvane  /  Tessaryl ").
windows_named() {
  xdotool search --name "$1" 2>/dev/null
}

# Waits up to $1 seconds for the setup dialog; sets DIALOG_X/Y/W/H from the
# screen (the dialog is the only thing drawn).
wait_dialog() {
  local deadline=$((SECONDS + $1)) box
  while [ $SECONDS -lt $deadline ]; do
    kill -0 "$PROGRAM_PID" 2>/dev/null || e2e_fail "the program ended before its dialog showed"
    box=$(drawn_box)
    if [ -n "$box" ]; then
      sleep 1   # let it finish drawing
      read -r DIALOG_W DIALOG_H DIALOG_X DIALOG_Y <<<"$(drawn_box)"
      return 0
    fi
    sleep 0.5
  done
  return 1
}

# Clicks at dialog units (x, y) of the dialog's client area. The frame is 3
# pixels on each side (border and client edge); the unit size follows from the
# measured size of the 119 x 62 unit dialog.
click_dialog_units() {
  local px py
  px=$(( DIALOG_X + 3 + ($1 * (DIALOG_W - 6) + 59) / 119 ))
  py=$(( DIALOG_Y + 3 + ($2 * (DIALOG_H - 6) + 31) / 62 ))
  xdotool mousemove "$px" "$py" click 1
  sleep 0.5
}

SHOW_WINDOW="^ Quorvane  /  Tessaryl \$"

# The dialog is centred on the desktop (the division truncates).
expect_centred() {
  local x=$(( (SCREEN_WIDTH - DIALOG_W) / 2 )) y=$(( (SCREEN_HEIGHT - DIALOG_H) / 2 ))
  [ "$DIALOG_X" -eq "$x" ] && [ "$DIALOG_Y" -eq "$y" ] ||
    e2e_fail "dialog at ${DIALOG_X},${DIALOG_Y}, centred would be ${x},${y}"
}

# Fails when a message box ("Error") is on the screen.
expect_no_message_box() {
  [ -z "$(windows_named '^Error$')" ] || e2e_fail "a message box appeared: $1"
}

# Waits up to $1 seconds for the program to end, running the check $2 (a
# command that fails the test) every 0.1 s meanwhile; sets EXIT_CODE.
watch_until_exit() {
  local deadline=$((SECONDS + $1))
  while kill -0 "$PROGRAM_PID" 2>/dev/null; do
    $2
    [ $SECONDS -ge $deadline ] && e2e_fail "the program did not end within $1 s"
    sleep 0.1
  done
  wait_exit "$PROGRAM_PID" 1
  EXIT_CODE=$?
  PROGRAM_PID=""
  echo "exit code $EXIT_CODE"
}
