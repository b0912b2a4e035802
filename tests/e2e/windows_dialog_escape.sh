#!/usr/bin/env bash
# tessaryl.exe under Wine: the setup dialog appears centred on the screen, and
# Escape ends the program with exit code 0 before any show window opens.
# Usage: windows_dialog_escape.sh TESSARYL_EXE WORKDIR
set -u
exe=$1
. "$(dirname "$0")/xvfb.sh"
. "$(dirname "$0")/wine_session.sh"
wine_session_start "$2"

start_program "$exe"
wait_dialog 60 || e2e_fail "no dialog within 60 s"
screenshot "$WORKDIR/dialog.png"
echo "dialog: ${DIALOG_W}x${DIALOG_H} at ${DIALOG_X},${DIALOG_Y} (screenshot $WORKDIR/dialog.png)"
expect_centred

xdotool key Escape
deadline=$((SECONDS + 30))
while kill -0 "$PROGRAM_PID" 2>/dev/null; do
  [ -n "$(windows_named "$SHOW_WINDOW")" ] && e2e_fail "a show window opened after Escape"
  [ $SECONDS -ge $deadline ] && e2e_fail "the program did not end within 30 s of Escape"
  sleep 0.1
done
wait_exit "$PROGRAM_PID" 1
code=$?
PROGRAM_PID=""
echo "exit code $code"
[ "$code" -eq 0 ] || e2e_fail "exit code $code, expected 0"
echo "PASS"
