#!/usr/bin/env python3
"""Measures a render of the show's music against its mixing targets.

    tools/analyse_song.py WAV [--check] [--seconds S]

Reads a 16-bit PCM WAV (mono or stereo, any rate), prints the peak, and per
section of the show the RMS level and the share of the energy below 200 Hz and
above 4 kHz. With --check it exits with status 1 unless:
  - the peak is at most -1 dBFS,
  - every main section has an RMS between -22 and -12 dBFS,
  - every main section has at least 5% of its energy below 200 Hz and at least
    5% above 4 kHz,
  - the file lasts at least S seconds (default 175).
Levels are relative to full scale of a sine (0 dBFS RMS = a full-scale square).
"""

import struct
import sys

import numpy as np

# Sections of the show (seconds) and whether they are main sections, i.e. the
# ones the level and band targets apply to.
SECTIONS = [
    ("opening", 0.0, 8.0, False),
    ("build", 8.0, 29.0, True),
    ("credits", 29.0, 54.0, True),
    ("full", 54.0, 79.0, True),
    ("peak", 79.0, 124.0, True),
    ("breakdown", 124.0, 146.5, False),
    ("ending", 146.5, 175.0, False),
]

PEAK_MAX_DB = -1.0
RMS_RANGE_DB = (-22.0, -12.0)
BAND_MIN_SHARE = 0.05


def read_wav(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise ValueError("not a RIFF WAVE file")
    pos, fmt, pcm = 12, None, None
    while pos + 8 <= len(data):
        tag, size = data[pos:pos + 4], struct.unpack_from("<I", data, pos + 4)[0]
        body = data[pos + 8:pos + 8 + size]
        if tag == b"fmt ":
            fmt = struct.unpack_from("<HHIIHH", body)
        elif tag == b"data":
            pcm = body
        pos += 8 + size + (size & 1)
    if fmt is None or pcm is None:
        raise ValueError("missing fmt or data chunk")
    tag, channels, rate, _, _, bits = fmt
    if tag not in (1, 0xFFFE) or bits != 16:
        raise ValueError("only 16-bit PCM is read")
    samples = np.frombuffer(pcm[:len(pcm) // (2 * channels) * 2 * channels], dtype="<i2")
    return samples.reshape(-1, channels).astype(np.float64) / 32768.0, rate


def db(x):
    return 20.0 * np.log10(max(x, 1e-12))


def band_shares(mono, rate):
    spectrum = np.abs(np.fft.rfft(mono)) ** 2
    freqs = np.fft.rfftfreq(len(mono), 1.0 / rate)
    total = spectrum[1:].sum() or 1.0
    low = spectrum[(freqs > 0) & (freqs < 200.0)].sum() / total
    high = spectrum[freqs > 4000.0].sum() / total
    return low, high


def analyse(frames, rate):
    peak = np.abs(frames).max() if len(frames) else 0.0
    rows = []
    for name, start, end, main in SECTIONS:
        a, b = int(start * rate), min(int(end * rate), len(frames))
        if b <= a:
            rows.append((name, start, end, main, None, None, None))
            continue
        part = frames[a:b]
        rms = np.sqrt(np.mean(part ** 2))
        low, high = band_shares(part.mean(axis=1), rate)
        rows.append((name, start, end, main, db(rms), low, high))
    return db(peak), rows


def main(argv):
    args = [a for a in argv[1:] if not a.startswith("--")]
    check = "--check" in argv
    seconds = 175.0
    if "--seconds" in argv:
        seconds = float(argv[argv.index("--seconds") + 1])
        args = [a for a in args if a != argv[argv.index("--seconds") + 1]]
    if len(args) != 1:
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    frames, rate = read_wav(args[0])
    duration = len(frames) / rate
    peak, rows = analyse(frames, rate)
    failures = []
    print("duration %.2f s, peak %.2f dBFS" % (duration, peak))
    if duration + 1e-6 < seconds:
        failures.append("duration %.2f s is below %.1f s" % (duration, seconds))
    if peak > PEAK_MAX_DB:
        failures.append("peak %.2f dBFS is above %.1f dBFS" % (peak, PEAK_MAX_DB))
    print("%-10s %7s %7s %8s %8s %8s" % ("section", "from", "to", "rms dB", "<200Hz", ">4kHz"))
    for name, start, end, main, rms, low, high in rows:
        if rms is None:
            print("%-10s %7.1f %7.1f %8s" % (name, start, end, "-"))
            if main:
                failures.append("%s: no audio" % name)
            continue
        print("%-10s %7.1f %7.1f %8.2f %7.1f%% %7.1f%%%s" % (
            name, start, end, rms, 100 * low, 100 * high, "  (main)" if main else ""))
        if not main:
            continue
        if not RMS_RANGE_DB[0] <= rms <= RMS_RANGE_DB[1]:
            failures.append("%s: RMS %.2f dBFS outside %.0f..%.0f" % ((name, rms)
                                                                      + RMS_RANGE_DB))
        if low < BAND_MIN_SHARE:
            failures.append("%s: %.1f%% below 200 Hz" % (name, 100 * low))
        if high < BAND_MIN_SHARE:
            failures.append("%s: %.1f%% above 4 kHz" % (name, 100 * high))
    for f in failures:
        print("FAIL " + f)
    return 1 if check and failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
