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
expect_no_show_window() {
  [ -z "$(windows_named "$SHOW_WINDOW")" ] || e2e_fail "a show window opened after Escape"
}
watch_until_exit 30 expect_no_show_window
[ "$EXIT_CODE" -eq 0 ] || e2e_fail "exit code $EXIT_CODE, expected 0"
echo "PASS"
