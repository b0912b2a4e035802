#!/usr/bin/env python3
"""Compares the first BYTES bytes of raw 16-bit stereo PCM with the data chunk
of a WAV file: they must be equal and not silent.
Usage: compare_pcm.py REFERENCE.wav CAPTURED.raw BYTES"""
import struct
import sys


def wav_data(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        sys.exit(f"{path} is not a WAV file")
    at = 12
    while at + 8 <= len(data):
        kind, size = data[at:at + 4], struct.unpack_from("<I", data, at + 4)[0]
        if kind == b"data":
            return data[at + 8:at + 8 + size]
        at += 8 + size + (size & 1)
    sys.exit(f"{path} has no data chunk")


def main():
    reference, captured_path, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
    expected = wav_data(reference)[:count]
    with open(captured_path, "rb") as f:
        captured = f.read(count)
    seconds = count / (44100 * 4)
    if len(expected) < count or len(captured) < count:
        sys.exit(f"too short: reference {len(expected)}, device {len(captured)} of {count} bytes")
    if not any(captured):
        sys.exit(f"the first {seconds:.1f} s at the device are silent")
    if captured != expected:
        first = next(i for i in range(count) if captured[i] != expected[i])
        frames = sum(1 for i in range(0, count, 4) if captured[i:i + 4] != expected[i:i + 4])
        sys.exit(f"first difference at byte {first} (frame {first // 4}); "
                 f"{frames} of {count // 4} frames differ")
    print(f"the first {seconds:.1f} s at the device ({count} bytes) equal the Linux rendering")


main()
