#!/usr/bin/env python3
"""Module files that cannot be used, given to every mode that opens one
(--song-info, --song-wav --song, --capture --song): each exits 1 with exactly
one line on stderr naming the file and the cause, prints nothing on stdout and
leaves no output behind. A FIFO or a device must be refused without being read:
every run has a time limit, so a mode that waits on a FIFO fails instead of
hanging. Root reads any file: there the unreadable file is given as the user
nobody (setpriv), or skipped when that cannot run the program.

Usage: song_files.py TESSARYL SONG.xm"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile


def edited(song, at, fmt, value):
    m = bytearray(song)
    struct.pack_into(fmt, m, at, value)
    return bytes(m)


NOBODY = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"]


def unprivileged(exe, good):
    """The prefix that runs the program without root's reading rights: none
    when not root, None when it cannot be had."""
    if os.geteuid() != 0:
        return []
    if not shutil.which("setpriv"):
        return None
    probe = subprocess.run(NOBODY + [exe, "--song-info", good], capture_output=True,
                           stdin=subprocess.DEVNULL, timeout=20)
    return NOBODY if probe.returncode == 0 else None


def cases(tmp, song):
    """(name, path, reason): the files are made here."""
    def write(name, data):
        path = os.path.join(tmp, name)
        with open(path, "wb") as f:
            f.write(data)
        return path

    yield "missing", os.path.join(tmp, "missing.xm"), "no such file"
    yield "missing folder", os.path.join(tmp, "nowhere", "song.xm"), "no such file"
    yield "below a file", os.path.join(write("plain.xm", song), "song.xm"), "no such file"
    os.mkdir(os.path.join(tmp, "folder.xm"))
    yield "directory", os.path.join(tmp, "folder.xm"), "is a directory"
    os.mkfifo(os.path.join(tmp, "fifo.xm"))
    yield "FIFO", os.path.join(tmp, "fifo.xm"), "not a regular file"
    yield "endless device", "/dev/zero", "not a regular file"
    yield "empty", write("empty.xm", b""), "empty"
    locked = write("locked.xm", song)
    os.chmod(locked, 0)
    yield "unreadable", locked, "permission denied"
    yield "not a module", write("text.xm", b"hello, this is no module\n"), "not an XM module"
    yield "speed 65535", write("speed.xm", edited(song, 76, "<H", 65535)), \
        "speed 65535 is out of range 1..32767"
    yield "BPM 40000", write("bpm.xm", edited(song, 78, "<H", 40000)), \
        "BPM 40000 is out of range 1..32767"
    yield "40 channels", write("channels.xm", edited(song, 68, "<H", 40)), \
        "channel count 40 is out of range 1..32"
    yield "song length 0", write("length.xm", edited(song, 64, "<H", 0)), \
        "song length 0 is out of range 1..256"


VALUE_REFUSALS = {"speed 65535", "BPM 40000", "40 channels", "song length 0"}


def main():
    exe, song_path = sys.argv[1], sys.argv[2]
    song = open(song_path, "rb").read()
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        os.chmod(tmp, 0o777)  # writable for the unprivileged run as well
        out = os.path.join(tmp, "out")
        good = os.path.join(tmp, "good.xm")
        with open(good, "wb") as f:
            f.write(song)
        os.chmod(good, 0o644)
        as_user = unprivileged(exe, good)
        for name, path, reason in list(cases(tmp, song)):
            prefix = []
            if name == "unreadable":
                if as_user is None:
                    print("skipped: unreadable (root, and setpriv cannot run the program as nobody)")
                    continue
                prefix = as_user
            # Values the show's loader refuses are the full player's lenient
            # loader's to take (malformed_modules.py): those run with the show's
            # player only; what keeps a file from being read at all, with both.
            players = ["show"] if name in VALUE_REFUSALS else ["show", "full"]
            modes = {}
            for player in players:
                modes[f"--song-info --player {player}"] = [exe, "--song-info", path, "--player",
                                                           player]
                modes[f"--song-wav --player {player}"] = [
                    exe, "--song-wav", out + ".wav", "--seconds", "1", "--song", path,
                    "--player", player]
                modes[f"--capture --player {player}"] = [
                    exe, "--capture", out, "--seconds", "1", "--fps", "5", "--size", "64x48",
                    "--song", path, "--player", player]
            expected = f"tessaryl: cannot use song {path}: {reason}"
            for mode, args in modes.items():
                what = f"{name}, {mode}"
                try:
                    run = subprocess.run(prefix + args, capture_output=True, text=True, timeout=20,
                                         stdin=subprocess.DEVNULL)
                except subprocess.TimeoutExpired:
                    failures.append(f"{what}: still running after 20 s")
                    continue
                left = [p for p in (out, out + ".wav") if os.path.exists(p)]
                if run.returncode != 1:
                    failures.append(f"{what}: exit code {run.returncode}\n{run.stderr}")
                elif run.stderr.splitlines() != [expected]:
                    failures.append(f"{what}: stderr {run.stderr!r}, expected {expected!r}")
                elif run.stdout:
                    failures.append(f"{what}: wrote to stdout {run.stdout!r}")
                elif left:
                    failures.append(f"{what}: left {left}")
                else:
                    print(f"ok: {what}: {expected}")
    for f in failures:
        print("FAIL:", f)
    sys.exit(1 if failures else 0)


main()
