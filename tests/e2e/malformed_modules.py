#!/usr/bin/env python3
"""Malformed modules made from our own song, given to --song-info and --song-wav:
with the show's player each is refused with exit code 1 (the song cannot be used) and one line on stderr that names the file and
the reason, writes nothing (no WAV, nothing on stdout); the full player's
lenient loader takes each (but the empty file) with exit code 0 and says on
stderr what it let through, or refuses it the same way. Under valgrind (when
the build has no sanitizer of its own) nothing reads or writes outside a buffer.

Usage: malformed_modules.py TESSARYL SONG.xm [--valgrind]"""
import os
import struct
import subprocess
import sys
import tempfile


def u16(b, at):
    return struct.unpack_from("<H", b, at)[0]


def u32(b, at):
    return struct.unpack_from("<I", b, at)[0]


def first_sampled_instrument(m):
    """Offset of the first instrument with samples: past the header and the
    stored patterns (each a header of its stated length, then the packed bytes)."""
    at = 60 + u32(m, 60)
    for _ in range(u16(m, 70)):
        at += u32(m, at) + u16(m, at + 7)
    while u16(m, at + 27) == 0:
        at += u32(m, at)
    return at


def edited(song, at, fmt, value):
    m = bytearray(song)
    struct.pack_into(fmt, m, at, value)
    return bytes(m)


def cases(song):
    inst = first_sampled_instrument(song)
    first_sample = inst + u32(song, inst)
    yield "truncated in the header", song[:100], "module header cut short"
    yield "truncated in the patterns", song[:60 + u32(song, 60) + 40], "pattern"
    yield "truncated in the samples", song[:len(song) - 1000], "goes past the end of the file"
    yield "header size past the end", edited(song, 60, "<I", 0x7FFFFFF0), \
        "header size 2147483632 goes past the end of the file"
    yield "300 patterns", edited(song, 70, "<H", 300), "pattern count 300 is out of range 0..256"
    yield "sample of 2 GB", edited(song, first_sample, "<I", 0x80000000), \
        "sample data of 2147483648 bytes goes past the end"
    yield "sample of 4 GB", edited(song, first_sample, "<I", 0xFFFFFFFF), \
        "sample data of 4294967295 bytes goes past the end"
    yield "instrument with 17 samples", edited(song, inst + 27, "<H", 17), \
        "sample count 17 is out of range 0..16"
    yield "BPM 0", edited(song, 78, "<H", 0), "BPM 0 is out of range 1..32767"
    yield "speed 65535", edited(song, 76, "<H", 65535), "speed 65535 is out of range 1..32767"
    yield "empty file", b"", "empty"


VALGRIND = ["valgrind", "-q", "--error-exitcode=99", "--leak-check=full",
            "--errors-for-leak-kinds=definite,indirect"]


def main():
    exe, song_path = sys.argv[1], sys.argv[2]
    valgrind = "--valgrind" in sys.argv[3:]
    song = open(song_path, "rb").read()
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        for name, data, reason in cases(song):
            bad = os.path.join(tmp, name.replace(" ", "_") + ".xm")
            open(bad, "wb").write(data)
            wav = os.path.join(tmp, "out.wav")
            for args in ([exe, "--song-info", bad, "--player", "show"],
                         [exe, "--song-wav", wav, "--seconds", "2", "--song", bad, "--player",
                          "show"]):
                command = args
                if valgrind:
                    command = VALGRIND + args
                run = subprocess.run(command, capture_output=True, text=True, timeout=300)
                what = f"{name}, {args[1]}"
                lines = run.stderr.splitlines()
                expected = f"tessaryl: cannot use song {bad}: "
                if run.returncode != 1:
                    failures.append(f"{what}: exit code {run.returncode}\n{run.stderr}")
                elif len(lines) != 1 or not lines[0].startswith(expected) or reason not in lines[0]:
                    failures.append(f"{what}: stderr {lines!r}, expected one line with '{reason}'")
                elif run.stdout:
                    failures.append(f"{what}: wrote to stdout {run.stdout!r}")
                elif os.path.exists(wav):
                    failures.append(f"{what}: wrote {wav}")
                else:
                    print(f"ok: {what}: {lines[0]}")
            command = [exe, "--song-wav", wav, "--seconds", "2", "--song", bad]
            if valgrind:
                command = VALGRIND + command
            run = subprocess.run(command, capture_output=True, text=True, timeout=300)
            what = f"{name}, --song-wav with the full player"
            lines = run.stderr.splitlines()
            if data == b"":
                ok = run.returncode == 1 and len(lines) == 1 and "empty" in lines[0]
            else:
                ok = run.returncode == 0 and os.path.exists(wav) and all(
                    line.startswith(f"tessaryl: {bad}: ") for line in lines)
            if os.path.exists(wav):
                os.remove(wav)
            if ok:
                print(f"ok: {what}: exit {run.returncode}, {len(lines)} lines on stderr")
            else:
                failures.append(f"{what}: exit code {run.returncode}, stderr {lines!r}")
    for f in failures:
        print("FAIL:", f)
    sys.exit(1 if failures else 0)


main()
