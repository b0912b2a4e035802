#!/usr/bin/env python3
"""--song-info against the reference player's `openmpt123 --info` on real
modules (../shared/xm and our own song): the same name, the same tracker (the
reference names a "FastTracker v2.00" field "FastTracker 2 or compatible"), and
the same duration for a copy without the effects the show's player ignores
(tools/strip_xm_effects.py). The originals use jump and speed commands that
only the full player plays: its duration of each must agree with the
reference's within 0.1%.

Tick lengths differ by design: ours are whole frames at 44.1 kHz, rounded; the
reference's figures fit whole frames at 48 kHz, truncated (120000 / BPM). So
the duration expected from the reference is our tick count at its tick length,
to within a millisecond of printing on each side.

Skips (exit 77) without openmpt123. Usage: song_info_reference.py TESSARYL SOURCE_DIR"""
import glob
import math
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import wave


def f32(x):
    return struct.unpack("f", struct.pack("f", x))[0]


def frames_per_tick(bpm):
    """Our tick in frames: single precision as the player computes it."""
    frames = f32(f32(f32(1000.0) / f32(bpm * f32(0.4))) * f32(44100.0))
    return round(f32(frames * f32(0.001)))  # round half to even, as nearbyint


def ms_of(text):
    """m:ss.mmm or h:mm:ss.mmm in milliseconds."""
    parts = text.split(":")
    minutes = 0
    for p in parts[:-1]:
        minutes = minutes * 60 + int(p)
    return (minutes * 60 + float(parts[-1])) * 1000.0


def fields(text, separator):
    out = {}
    for line in text.splitlines():
        if separator in line:
            key, value = line.split(separator, 1)
            out[key.strip(" .")] = value
    return out


def ours(exe, path, player="show"):
    run = subprocess.run([exe, "--song-info", path, "--player", player], capture_output=True,
                         text=True, timeout=60)
    if run.returncode != 0:
        raise RuntimeError(f"--song-info {path}: exit {run.returncode}: {run.stderr}")
    return fields(run.stdout, ": ")


def reference(path):
    # The first subsong: the song from its first order to the first row that
    # comes round again. Orders that no jump or row reaches form further
    # subsongs, which the reference's duration would add by default.
    run = subprocess.run(["openmpt123", "--info", "--subsong", "0", path], capture_output=True,
                         text=True, timeout=60)
    return fields(run.stdout + run.stderr, ".: ")


def main():
    exe, src = sys.argv[1], sys.argv[2]
    if not shutil.which("openmpt123"):
        print("SKIP: openmpt123 is not installed")
        sys.exit(77)
    modules = sorted(glob.glob(os.path.join(src, "..", "shared", "xm", "*.xm")))
    modules.append(os.path.join(src, "resources", "song.xm"))
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        for module in modules:
            name = os.path.basename(module)
            stripped = os.path.join(tmp, name)
            subprocess.run([sys.executable, os.path.join(src, "tools", "strip_xm_effects.py"),
                            module, stripped], check=True)
            mine, theirs = ours(exe, module), reference(module)
            if mine["name"] != theirs.get("Title", ""):
                failures.append(f"{name}: name {mine['name']!r}, reference {theirs.get('Title')!r}")
            reference_tracker = theirs.get("Tracker", "")
            if mine["tracker"] != reference_tracker and not (
                    mine["tracker"].startswith("FastTracker")
                    and reference_tracker.startswith("FastTracker 2")):
                failures.append(f"{name}: tracker {mine['tracker']!r}, reference "
                                f"{reference_tracker!r}")
            print(f"{name}: original: ours {mine['duration']}, reference "
                  f"{theirs.get('Duration')} (reported only)")
            # The full player plays every effect: its song end is the reference's.
            full = ours(exe, module, "full")
            full_ms, theirs_ms = ms_of(full["duration"]), ms_of(theirs["Duration"])
            print(f"{name}: full player: {full['duration']}, reference {theirs['Duration']}, "
                  f"{(full_ms - theirs_ms) / theirs_ms * 100:+.3f}%")
            # --song-wav without --seconds writes the full player's song to that end.
            wav = os.path.join(tmp, name + ".wav")
            subprocess.run([exe, "--song-wav", wav, "--song", module], check=True,
                           capture_output=True, timeout=120)
            with wave.open(wav, "rb") as w:
                wav_ms = w.getnframes() * 1000.0 / w.getframerate()
            if abs(wav_ms - full_ms) > 0.5:
                failures.append(f"{name}: --song-wav wrote {wav_ms:.1f} ms, the song ends at "
                                f"{full_ms:.0f} ms")
            if abs(full_ms - theirs_ms) > 0.001 * theirs_ms:
                failures.append(f"{name}: full player {full['duration']}, reference "
                                f"{theirs['Duration']}: more than 0.1% apart")

            mine, theirs = ours(exe, stripped), reference(stripped)
            bpm = int(mine["bpm"])
            ours_ms, theirs_ms = ms_of(mine["duration"]), ms_of(theirs["Duration"])
            ticks = round(ours_ms * 44.1 / frames_per_tick(bpm))
            expected = ticks * math.floor(120000 / bpm) / 48.0
            print(f"{name}: without ignored effects: ours {mine['duration']} ({ticks} ticks at "
                  f"BPM {bpm}), reference {theirs['Duration']}, difference "
                  f"{ours_ms - theirs_ms:+.0f} ms, from the tick lengths {ours_ms - expected:+.1f} ms")
            if abs(theirs_ms - expected) > 1.5:
                failures.append(f"{name}: reference {theirs_ms} ms, expected {expected:.1f} ms "
                                f"from our {ticks} ticks")
    for f in failures:
        print("FAIL:", f)
    sys.exit(1 if failures else 0)


main()
