#!/usr/bin/env bash
# tessaryl.exe under Wine, full screen at a mode the display cannot set: the
# program ends with exit code 1 and shows no message box.
# Wine on Xvfb sets no display mode but the screen's own, and a 16-bit screen
# reports no mode of 32 bits or more: the list stays empty, "Demo" keeps the
# default 640x480 full screen, and the presenter cannot open.
# Usage: windows_fullscreen_fail.sh TESSARYL_EXE WORKDIR
set -u
exe=$1
. "$(dirname "$0")/xvfb.sh"
. "$(dirname "$0")/wine_session.sh"
SCREEN_DEPTH=16
wine_session_start "$2"

start_program "$exe"
wait_dialog 60 || e2e_fail "no dialog within 60 s"
screenshot "$WORKDIR/dialog.png"
echo "dialog: ${DIALOG_W}x${DIALOG_H} at ${DIALOG_X},${DIALOG_Y} (screenshot $WORKDIR/dialog.png)"
click_dialog_units 20 51   # "Demo", "Windowed" left unticked

watch_until_exit 60 "expect_no_message_box while_opening_the_display"
[ "$EXIT_CODE" -eq 1 ] || e2e_fail "exit code $EXIT_CODE, expected 1"
echo "PASS"
