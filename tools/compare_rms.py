#!/usr/bin/env python3
"""Compares the loudness of two 16-bit PCM WAV files over time.

Both are cut into windows of 100 ms; the RMS of each window (both channels
together) forms one curve per file, and the Pearson correlation of the two
curves is printed. With --min the exit code is 1 when the correlation is below
it. Files of other rates or channel counts are compared window by window of
their own rate.

usage: compare_rms.py A.wav B.wav [--seconds S] [--window-ms MS] [--min C]
"""
import argparse
import math
import struct
import sys
import wave


def rms_curve(path, seconds, window_ms):
    with wave.open(path, "rb") as w:
        if w.getsampwidth() != 2:
            sys.exit(f"{path}: not 16-bit PCM")
        rate, channels = w.getframerate(), w.getnchannels()
        frames = w.getnframes()
        if seconds is not None:
            frames = min(frames, int(seconds * rate))
        window = max(1, rate * window_ms // 1000)
        curve = []
        for _ in range(frames // window):
            data = w.readframes(window)
            values = struct.unpack(f"<{len(data) // 2}h", data)
            curve.append(math.sqrt(sum(v * v for v in values) / max(1, len(values))))
    return curve


def correlation(a, b):
    n = min(len(a), len(b))
    if n < 2:
        return float("nan")
    a, b = a[:n], b[:n]
    ma, mb = sum(a) / n, sum(b) / n
    cov = sum((x - ma) * (y - mb) for x, y in zip(a, b))
    va = sum((x - ma) ** 2 for x in a)
    vb = sum((y - mb) ** 2 for y in b)
    if va == 0 or vb == 0:
        return float("nan")
    return cov / math.sqrt(va * vb)


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("a")
    p.add_argument("b")
    p.add_argument("--seconds", type=float, default=None, help="compare only the first S seconds")
    p.add_argument("--window-ms", type=int, default=100)
    p.add_argument("--min", type=float, default=None, help="fail below this correlation")
    args = p.parse_args()
    a = rms_curve(args.a, args.seconds, args.window_ms)
    b = rms_curve(args.b, args.seconds, args.window_ms)
    c = correlation(a, b)
    n = min(len(a), len(b))
    print(f"windows: {n} of {args.window_ms} ms")
    print(f"mean rms: {sum(a[:n]) / max(1, n):.1f} vs {sum(b[:n]) / max(1, n):.1f}")
    print(f"correlation: {c:.4f}")
    if args.min is not None and not (c >= args.min):
        print(f"below the required {args.min}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
