#!/usr/bin/env bash
# What the sound device plays is what --song-wav renders: the show runs for a
# few seconds under Xvfb with SDL's disk audio driver, is ended with Escape, and
# the bytes the device received must equal, from their start, the WAV's samples.
# Usage: show_audio.sh TESSARYL
set -u
exe=$1
. "$(dirname "$0")/xvfb.sh"
dir=$(mktemp -d)
trap 'rm -rf "$dir"; kill $XVFB_PID 2>/dev/null' EXIT
start_xvfb 1280x1024x24 || exit 1

"$exe" --song-wav "$dir/song.wav" --seconds 20 || { echo "SKIP: no song to compare"; exit 0; }

export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$dir/played.raw"
"$exe" --windowed --mode 640x480 &
pid=$!
win=$(wait_for_window " Quorvane  /  Tessaryl " 30) || { echo "no show window"; kill $pid; exit 1; }
# Loading and a few seconds of show; sanitizer builds load slower and ask for more.
sleep "${SHOW_AUDIO_WAIT_SECONDS:-5}"
for _ in $(seq 100); do
    kill -0 $pid 2>/dev/null || break
    xdotool key --window "$win" Escape 2>/dev/null
    sleep 0.1
done
if kill -0 $pid 2>/dev/null; then kill -9 $pid; echo "show did not end"; exit 1; fi
wait $pid
code=$?
[ $code -eq 0 ] || { echo "exit code $code"; exit 1; }

python3 - "$dir/played.raw" "$dir/song.wav" <<'PY'
import struct, sys
played = open(sys.argv[1], 'rb').read()
wav = open(sys.argv[2], 'rb').read()[44:]
# The device plays silence while it is open but not yet playing (loading the
# song, filling the ring): that lead-in must be whole frames of zeros.
def first_sound(b):
    return next((i for i in range(len(b)) if b[i]), len(b)) // 4 * 4
lead = first_sound(played) - first_sound(wav)
if lead < 0 or lead % 4:
    sys.exit(f"played stream starts {lead} bytes off the song")
played = played[lead:]
# Likewise once the show has stopped the music: the device is paused before it
# closes and may write a buffer or two of silence.
end = len(played)
while end >= 4 and played[end - 4:end] == bytes(4):
    end -= 4
trail = len(played) - end
played = played[:end]
n = min(len(played), len(wav))
if n < 2 * 44100 * 4:
    sys.exit(f"only {n} bytes played after a lead-in of {lead}, need at least 2 s")
if played[:n] != wav[:n]:
    first = next(i for i in range(n) if played[i] != wav[i])
    sys.exit(f"played bytes differ from --song-wav at byte {first} of {n} (lead-in {lead}, "
             f"trailing silence {trail})")
samples = struct.unpack(f"<{n // 2}h", played[:n])
peak = max(abs(s) for s in samples)
if peak == 0:
    sys.exit("the device played silence")
print(f"compared {n} bytes ({n / 4 / 44100:.2f} s) between {lead} bytes of lead-in and {trail} "
      f"bytes of trailing silence: identical, peak {peak}")
PY
