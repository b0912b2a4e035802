#!/usr/bin/env bash
# tessaryl.exe under Wine, in a window: tick "Windowed", press "Demo" and the
# show plays in a window; a screenshot a few seconds in shows the picture; the
# music that reaches the sound device (ALSA's file device, through waveOut) is
# not silent and equals, from its start, what the Linux program renders with
# --song-wav; Escape ends the show with exit code 0.
# The music comparison is skipped (exit code 77 once everything else passed)
# while the Linux program cannot render the song or the song is missing.
# Usage: windows_windowed_show.sh TESSARYL_EXE WORKDIR LINUX_TESSARYL SONG_XM
set -u
exe=$1
linux_program=$3
song=$4
compare_seconds=3
bytes_per_second=$((44100 * 4))
. "$(dirname "$0")/xvfb.sh"
. "$(dirname "$0")/wine_session.sh"
wine_session_start "$2"

audio="$WORKDIR/audio.raw"
rm -f "$audio" "$WORKDIR"/show*.png "$WORKDIR/linux.wav"
cat >"$HOME/.asoundrc" <<ASOUND
pcm.!default { type file; slave.pcm "null"; file "$audio"; format "raw" }
ASOUND

music_skip=""
if [ ! -f "$song" ]; then
  music_skip="the song resource ($song) does not exist yet"
elif [ ! -x "$linux_program" ]; then
  music_skip="the Linux program $linux_program is not built"
elif ! "$linux_program" --song-wav "$WORKDIR/linux.wav" --seconds $((compare_seconds + 1)) \
    >"$WORKDIR/linux.log" 2>&1; then
  music_skip="$linux_program --song-wav failed: $(head -c 200 "$WORKDIR/linux.log")"
fi

start_program "$exe"
wait_dialog 60 || e2e_fail "no dialog within 60 s"
click_dialog_units 58 38   # "Windowed"
screenshot "$WORKDIR/ticked.png"
click_dialog_units 20 51   # "Demo"
wait_for_window "$SHOW_WINDOW" 30 >/dev/null || e2e_fail "no show window within 30 s of Demo"
echo "show window open"

# The music starts right before the show clock, after loading. Loading ends
# with the first bytes at the device, or with a message box about the music.
deadline=$((SECONDS + 120))
while [ ! -s "$audio" ]; do
  kill -0 "$PROGRAM_PID" 2>/dev/null || e2e_fail "the program ended during loading"
  if [ -n "$(windows_named '^Error$')" ]; then
    screenshot "$WORKDIR/message.png"
    [ -n "$music_skip" ] || e2e_fail "a message box appeared (screenshot $WORKDIR/message.png)"
    echo "a message box appeared (the song is not there yet); closing it"
    xdotool key Return
    sleep 1
    continue
  fi
  [ $SECONDS -ge $deadline ] && break
  sleep 0.2
done
[ -s "$audio" ] && echo "the sound device is being written"
[ -s "$audio" ] || [ -n "$music_skip" ] || e2e_fail "nothing reached the sound device in 120 s"

sleep 4
screenshot "$WORKDIR/show.png"
colours=$(convert "$WORKDIR/show.png" -format '%k' info:)
echo "screenshot a few seconds into the show: $colours colours ($WORKDIR/show.png)"
[ "$colours" -ge 16 ] || e2e_fail "the show's picture has only $colours colours"

if [ -z "$music_skip" ]; then
  need=$((compare_seconds * bytes_per_second))
  deadline=$((SECONDS + 30))
  while [ "$(stat -c %s "$audio")" -lt "$need" ] && [ $SECONDS -lt $deadline ]; do sleep 0.5; done
  python3 "$(dirname "$0")/compare_pcm.py" "$WORKDIR/linux.wav" "$audio" "$need" ||
    e2e_fail "the music at the device differs from what $linux_program renders"
fi

for _ in 1 2 3; do
  xdotool search --name "$SHOW_WINDOW" windowfocus >/dev/null 2>&1
  xdotool key Escape
  wait_exit "$PROGRAM_PID" 10 && break
  kill -0 "$PROGRAM_PID" 2>/dev/null || break
done
wait_exit "$PROGRAM_PID" 20
code=$?
PROGRAM_PID=""
echo "exit code $code"
[ "$code" -eq 0 ] || e2e_fail "exit code $code after Escape, expected 0"
[ -z "$music_skip" ] || e2e_skip "picture and Escape passed; music not compared: $music_skip"
echo "PASS"
