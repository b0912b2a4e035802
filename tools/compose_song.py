#!/usr/bin/env python3
"""Composes the show's music and writes it as an XM module (resources/song.xm).

    tools/compose_song.py [OUT.xm]

Everything is made here: every instrument's sample is synthesised below (no
sample is taken from anywhere), and the patterns are generated from the
arrangement written out further down (chords, drum patterns, bass figures,
melodies, section list). The output is the same bytes on every run: plain
floating point, the math module and a fixed-seed generator, no clock, no
unordered containers.

Song: A minor, 120 beats per minute, XM speed 6 / BPM 120, so one row is a
sixteenth note of 125 ms and every picture cut of the show (all multiples of
0.5 s) falls on a beat.

The module keeps to what the show's player plays: linear frequency table, one
speed and BPM, effects 0xy, 3xx, Axy, Kxx, Rxy only, key-off notes, the volume
column for set volume and panning, volume envelopes (sustain, loop), fadeout,
no panning envelopes, no instrument vibrato. Every note carries its instrument
(so envelopes restart the same way in every player) except tone-portamento
targets, which carry none.
"""

import math
import os
import struct
import sys

# The packing of pattern cells is the fixture writer's, shared.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "xm_fixtures"))
from xm_writer import pack_cells  # noqa: E402

# ---------------------------------------------------------------------------
# Timing
# ---------------------------------------------------------------------------

SPEED = 6          # ticks per row
BPM = 120          # XM tempo: a tick lasts 2.5 / BPM seconds
ROWS_PER_BAR = 16  # sixteenth notes in 4/4
TICKS_PER_SECOND = BPM / 2.5

# ---------------------------------------------------------------------------
# Deterministic noise
# ---------------------------------------------------------------------------


class Noise:
    """32-bit LCG; the upper bits give a uniform value in [-1, 1)."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF

    def next(self):
        self.state = (self.state * 1664525 + 1013904223) & 0xFFFFFFFF
        return ((self.state >> 8) / 8388608.0) - 1.0


# ---------------------------------------------------------------------------
# Instrument synthesis
#
# Tuning: a sample made with relative note `rel` holds the pitch C in cycles
# of 32 * 2^(rel/12) samples, so written C-4 plays it at 8363 * 2^(rel/12) Hz
# and sounds C (the usual XM tuning, A-4 = 439.5 Hz). Looped tones are built
# from partials with a whole number of cycles per loop, so every loop closes
# without a seam.
# ---------------------------------------------------------------------------

TWO_PI = 2.0 * math.pi


def normalise(data, peak=0.97):
    top = max(abs(v) for v in data) or 1.0
    return [v * peak / top for v in data]


def one_pole_highpass(data, a):
    out, prev_in, prev_out = [], 0.0, 0.0
    for v in data:
        prev_out = a * (prev_out + v - prev_in)
        prev_in = v
        out.append(prev_out)
    return out


def synth_kick():
    rate = 16726.0  # relative note +12
    n = int(0.30 * rate)
    noise = Noise(11)
    out, phase = [], 0.0
    for i in range(n):
        t = i / rate
        freq = 44.0 + 120.0 * math.exp(-t / 0.035) + 40.0 * math.exp(-t / 0.006)
        phase += freq / rate
        body = math.sin(TWO_PI * phase)
        amp = 1.0 if t < 0.03 else math.exp(-(t - 0.03) / 0.11)
        click = noise.next() * math.exp(-t / 0.0025) * 0.5
        out.append(math.tanh(1.6 * body * amp + click))
    fade = 200
    for i in range(fade):
        out[n - fade + i] *= (fade - i) / fade
    return normalise(out)


def synth_snare():
    rate = 8363.0 * 2 ** (19 / 12)  # relative note +19
    n = int(0.22 * rate)
    noise = Noise(23)
    raw = [noise.next() for _ in range(n)]
    bright = one_pole_highpass(raw, 0.55)
    out = []
    for i in range(n):
        t = i / rate
        tone = (math.sin(TWO_PI * 182.0 * t) * 0.8 + math.sin(TWO_PI * 334.0 * t) * 0.4)
        tone *= math.exp(-t / 0.045)
        hiss = (bright[i] * 1.25 + raw[i] * 0.2) * math.exp(-t / 0.09)
        out.append(math.tanh(1.3 * (tone + hiss)))
    return normalise(out)


def synth_hat():
    rate = 33452.0  # relative note +24
    n = int(0.11 * rate)
    noise = Noise(37)
    hiss = one_pole_highpass([noise.next() for _ in range(n)], 0.35)
    metal = (3130.0, 4590.0, 5930.0, 7960.0, 8710.0, 10550.0)
    out = []
    for i in range(n):
        t = i / rate
        ring = sum(1.0 if math.sin(TWO_PI * f * t) >= 0 else -1.0 for f in metal) / 6.0
        out.append((hiss[i] * 0.8 + ring * 0.35) * math.exp(-t / 0.04))
    return normalise(one_pole_highpass(out, 0.7))


def synth_cymbal():
    """Crash/open hat: a bright attack followed by a looped noise wash."""
    rate = 33452.0
    loop_len, attack_len = 8192, 2048
    noise = Noise(41)
    raw = [noise.next() for _ in range(loop_len)]
    # Second-difference high pass around the loop: periodic by construction.
    wash = [raw[i] - 2.0 * raw[i - 1] + raw[i - 2] for i in range(loop_len)]
    metal = (3400.0, 5260.0, 7310.0, 9810.0)
    wash2 = []
    for i in range(loop_len):
        # metal partials rounded to whole cycles per loop
        ring = 0.0
        for f in metal:
            cycles = round(f * loop_len / rate)
            ring += 1.0 if math.sin(TWO_PI * cycles * i / loop_len) >= 0 else -1.0
        wash2.append(wash[i] * 0.5 + ring * 0.06)
    wash2 = normalise(wash2, 1.0)
    attack = []
    for i in range(attack_len):
        k = (i - attack_len) % loop_len
        boost = 1.0 + 0.8 * math.exp(-i / 300.0)
        attack.append(wash2[k] * boost)
    data = normalise(attack + wash2)
    return data, attack_len, loop_len


def synth_noise():
    """Soft wind noise loop (used for the wind bed and the risers)."""
    loop_len = 4096
    noise = Noise(53)
    raw = [noise.next() for _ in range(loop_len)]
    # Two passes of a one-pole low pass around the loop.
    out = raw[:]
    for _ in range(2):
        acc = 0.0
        for _ in range(2):
            nxt = []
            for v in out:
                acc += 0.18 * (v - acc)
                nxt.append(acc)
        out = nxt
    return normalise(out)


def harmonic_weight(h, cutoff):
    return 1.0 / math.sqrt(1.0 + (h / cutoff) ** 4)


def synth_bass():
    """Saw/square blend whose low pass closes over the first 12 cycles; the
    last cycle loops. 128 samples per cycle (relative note +24)."""
    period = 128
    attack_cycles = 12
    out = []
    for i in range((attack_cycles + 1) * period):
        c = min(i, attack_cycles * period) / (attack_cycles * period)
        cutoff = 30.0 * (1.0 - c) + 10.0 * c
        x = i / period
        v = 0.0
        for h in range(1, 60):
            w = harmonic_weight(h, cutoff) / h
            if h % 2 == 0:
                w *= 0.55   # between saw and square
            v += w * math.sin(TWO_PI * h * x)
        v += 0.2 * math.sin(TWO_PI * x)   # a little extra fundamental
        out.append(math.tanh(v * 1.2))
    return normalise(out), attack_cycles * period, period


def synth_pad():
    """Five detuned saws, each with a whole number of cycles in the 8192-sample
    loop (254..258 cycles against 256 for C: about +-7 and +-13 cents)."""
    loop_len = 8192
    noise = Noise(67)
    voices = []
    for cycles in (254, 255, 256, 257, 258):
        voices.append((cycles, [noise.next() * math.pi for _ in range(16)]))
    out = []
    for i in range(loop_len):
        x = i / loop_len
        v = 0.0
        for cycles, phases in voices:
            h = 1
            while h * cycles < loop_len // 2 and h <= 15:
                w = 1.0 / (h * (1.0 + (h / 5.0) ** 2))
                v += w * math.sin(TWO_PI * h * cycles * x + phases[h])
                h += 1
        out.append(v)
    return normalise(out)


def synth_lead():
    """Two oscillators (saw, detuned square) with a baked-in vibrato that
    starts after the attack; the loop holds two vibrato cycles and a whole
    number of cycles of both oscillators, so it closes without a seam."""
    period = 32            # relative note 0
    attack_len = 2048
    loop_len = 7680        # 240 cycles of C, 2 vibrato cycles
    vib_period = loop_len // 2
    depth = 0.009          # relative frequency swing, about +-15 cents
    fa = 1.0 / period
    fb = 241.0 / loop_len  # 7 cents sharp
    pa = pb = 0.0
    out = []
    for i in range(attack_len + loop_len):
        if i >= attack_len:
            vib = depth * math.sin(TWO_PI * (i - attack_len) / vib_period)
        else:
            vib = 0.0
        bright = 1.0 + 1.5 * math.exp(-i / 500.0)
        v = 0.0
        for h in range(1, 15):
            w = harmonic_weight(h, 9.0 * bright) / h
            v += w * math.sin(TWO_PI * h * pa)
            if h % 2 == 1:
                v += 0.7 * w * math.sin(TWO_PI * h * pb)
        out.append(v)
        pa += fa * (1.0 + vib)
        pb += fb * (1.0 + vib)
    return normalise([math.tanh(1.1 * v) for v in normalise(out)]), attack_len, loop_len


def synth_pluck():
    """Karplus-Strong string: a 32-sample delay with a symmetric three-tap
    average (a period of exactly 32 samples); the last cycle loops and the
    instrument's envelope lets it die away."""
    period = 32
    length = 4096
    noise = Noise(79)
    burst = [noise.next() for _ in range(period)]
    burst = [0.5 * (burst[i] + burst[i - 1]) for i in range(period)]
    buf = burst + [0.0] * (length - period)
    for n in range(period, length):
        a = buf[n - period + 1] if n - period + 1 < n else 0.0
        b = buf[n - period]
        c = buf[n - period - 1] if n - period - 1 >= 0 else 0.0
        buf[n] = 0.997 * (0.25 * a + 0.5 * b + 0.25 * c)
    dc = sum(buf[-period:]) / period
    return normalise([v - dc for v in buf]), length - period, period


def synth_chip():
    """One cycle of a 25% pulse (32 samples), for the arpeggios."""
    return [0.75 if i < 8 else -0.25 for i in range(32)]


def synth_bell():
    """Bell partials rounded to whole cycles of a 1024-sample loop (32 cycles
    of C); the upper partials die during the 2048-sample attack."""
    loop_len, attack_len = 1024, 2048
    partials = ((32, 1.0, 0.0), (64, 0.45, 900.0), (88, 0.35, 500.0),
                (173, 0.25, 350.0), (286, 0.12, 200.0), (96, 0.2, 0.0))
    out = []
    for i in range(attack_len + loop_len):
        k = min(i, attack_len)
        v = 0.0
        for cycles, amp, decay in partials:
            a = amp * (math.exp(-k / decay) if decay else 1.0)
            if decay:
                a += amp * 0.15
            v += a * math.sin(TWO_PI * cycles * i / loop_len)
        out.append(v)
    return normalise(out), attack_len, loop_len


# ---------------------------------------------------------------------------
# Instruments: sample, loop, tuning, envelope (points in ticks of 20.8 ms)
# ---------------------------------------------------------------------------


class Instrument:
    def __init__(self, name, data, rel=0, loop=None, pingpong=False, panning=128,
                 envelope=None, sustain=None, env_loop=None, fadeout=0):
        self.name = name
        self.data = data
        self.rel = rel
        self.loop = loop            # (start, length) in samples or None
        self.pingpong = pingpong
        self.panning = panning
        self.envelope = envelope or []
        self.sustain = sustain
        self.env_loop = env_loop    # (start point, end point)
        self.fadeout = fadeout


def make_instruments():
    kick = synth_kick()
    snare = synth_snare()
    hat = synth_hat()
    cym, cym_attack, cym_loop = synth_cymbal()
    bass, bass_attack, bass_loop = synth_bass()
    pad = synth_pad()
    lead, lead_attack, lead_loop = synth_lead()
    pluck, pluck_start, pluck_loop = synth_pluck()
    bell, bell_attack, bell_loop = synth_bell()
    return [
        Instrument("kick", kick, rel=12),
        Instrument("snare", snare, rel=19),
        Instrument("closed hat", hat, rel=24, panning=150),
        Instrument("cymbal", cym, rel=24, loop=(cym_attack, cym_loop), panning=110,
                   envelope=[(0, 64), (3, 48), (40, 22), (130, 0)], fadeout=2600),
        Instrument("bass", bass, rel=24, loop=(bass_attack, bass_loop),
                   envelope=[(0, 64), (5, 56), (40, 44)], sustain=2, fadeout=3000),
        Instrument("pad", pad, rel=0, loop=(0, len(pad)),
                   envelope=[(0, 20), (14, 64), (40, 50)], sustain=2, fadeout=900),
        Instrument("lead", lead, rel=0, loop=(lead_attack, lead_loop),
                   envelope=[(0, 0), (1, 64), (10, 52), (90, 40)], sustain=2,
                   fadeout=1400),
        Instrument("pluck", pluck, rel=0, loop=(pluck_start, pluck_loop), panning=96,
                   envelope=[(0, 64), (6, 44), (36, 16), (90, 0)], fadeout=1500),
        Instrument("chip", synth_chip(), rel=0, loop=(0, 32), panning=92,
                   envelope=[(0, 64), (4, 40), (18, 26)], sustain=2, fadeout=2500),
        Instrument("bell", bell, rel=0, loop=(bell_attack, bell_loop), panning=168,
                   envelope=[(0, 64), (5, 46), (50, 22), (160, 0)], fadeout=600),
        Instrument("wind", synth_noise(), rel=0, loop=(0, 4096), pingpong=True,
                   envelope=[(0, 0), (60, 48), (110, 26), (160, 48)], env_loop=(1, 3),
                   fadeout=260),
    ]


# Instrument numbers in the module, in this order from 1 (make_instruments
# builds them in the same order).
INSTRUMENT_NAMES = ["kick", "snare", "closed hat", "cymbal", "bass", "pad",
                    "lead", "pluck", "chip", "bell", "wind"]


def ins(name):
    return INSTRUMENT_NAMES.index(name) + 1


# ---------------------------------------------------------------------------
# Channels
# ---------------------------------------------------------------------------

KICK, SNARE, HAT, FX, BASS, LEAD, ECHO, PAD1, PAD2, PAD3, ARP, BELL = range(12)
CHANNELS = 12
PADS = (PAD1, PAD2, PAD3)

# ---------------------------------------------------------------------------
# Harmony: A minor
# ---------------------------------------------------------------------------

NOTE_NAMES = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}
KEY_OFF = 97


def note(name):
    """'A4', 'C#5', 'Bb3' -> XM note number (C-0 = 1, C-4 = 49)."""
    semitone = NOTE_NAMES[name[0]]
    rest = name[1:]
    if rest[0] == "#":
        semitone += 1
        rest = rest[1:]
    elif rest[0] == "b":
        semitone -= 1
        rest = rest[1:]
    return int(rest) * 12 + semitone + 1


# Pad voicings (voice-led), bass root, arpeggio root and shape (0xy).
CHORDS = {
    "Am": (("A3", "C4", "E4"), "A1", "A4", 0x37),
    "F":  (("A3", "C4", "F4"), "F1", "F4", 0x47),
    "C":  (("G3", "C4", "E4"), "C2", "C5", 0x47),
    "G":  (("G3", "B3", "D4"), "G1", "G4", 0x47),
    "Em": (("G3", "B3", "E4"), "E1", "E5", 0x37),
    "Dm": (("A3", "D4", "F4"), "D2", "D5", 0x37),
    "E":  (("G#3", "B3", "E4"), "E1", "E5", 0x47),
}

# ---------------------------------------------------------------------------
# Drum patterns: one character per sixteenth.
#   kick:  X full, x softer
#   snare: X full, x softer, o ghost, r roll (Rx3: two hits a row), R (Rx2: three)
#   hat:   X accent, x closed, o ghost, O open (cymbal, choked by the next hat),
#          - choke (key off)
# ---------------------------------------------------------------------------

DRUMS = {
    "none":     ("................", "................", "................"),
    "pulse":    ("X.......X.......", "................", "o.x.o.x.o.x.o.x."),
    "four":     ("X...X...X...X...", "................", "................"),
    "four_hat": ("X...X...X...X...", "................", "o.X.o.X.o.X.o.Xo"),
    "four_bk":  ("X...X...X...X...", "....X.......X...", "oxXxoxXxoxXxoxXx"),
    "drive":    ("X...X...X...X...", "....X.......X...", "xoXoxoXoxoXoxoXo"),
    "drive_op": ("X...X...X...X...", "....X.......X..o", "xoXoxoO-xoXoxoO-"),
    "half":     ("X.........X.....", "........X.......", "x.x.x.x.x.x.x.x."),
    "half_gh":  ("X.........X..x..", "...o....X....o..", "xoxoxoxoxoxoxoxo"),
    "break":    ("X.........X..X..", "....X..o.o..X..o", "x.x.x.xOx.x.x.xO"),
    "break2":   ("X..X......X.....", "....X..o.o..X.oo", "xoxoxoxOxoxoxoxO"),
    "soft":     ("X.......X.......", "................", "..o...o...o...o."),
    "soft_hat": ("X.......X.......", "............x...", "..x...x...x...x."),
    "roll8":    ("X.......", "rrrrRRRR", "........"),
    "roll4":    ("X...", "rrRR", "...."),
    "stop8":    ("X.......", "X.......", "........"),
    "fill8":    ("X...X...", "..o.xrRR", "x.x....."),
    "kickroll": ("X.X.X.X.XXXXXXXX", "................", "x.x.x.x.x.x.x.x."),
}

DRUM_VOLUME = {"X": 64, "x": 46, "o": 22, "O": 30, "r": None, "R": None}
HAT_VOLUME = {"X": 64, "x": 54, "o": 40, "O": 46}

# The mix: every volume written for an instrument is scaled by its factor.
MIX = {
    "kick": 0.68, "snare": 0.95, "closed hat": 1.0, "cymbal": 0.95, "bass": 0.45,
    "pad": 0.9, "lead": 0.9, "pluck": 0.9, "chip": 0.9, "bell": 0.9, "wind": 0.9,
}

# ---------------------------------------------------------------------------
# Bass figures, one token per sixteenth: 1 root, 8 octave up, 5 fifth,
# /8 glide up an octave, /1 glide back, - key off, . nothing.
# ---------------------------------------------------------------------------

BASS_FIGURES = {
    "whole": "1 . . . . . . . . . . . . . . .",
    "half":  "1 . . . . . . - 1 . . . 8 . . -",
    "pulse": "1 . - . 1 . - . 1 . - . 1 . - .",
    "off":   ". . 1 - . . 1 - . . 1 - . . 1 -",
    "drive": "1 . 8 . 1 1 8 . 1 . 8 . 1 5 8 .",
    "roll":  "1 - 1 8 - 1 8 - 1 - 1 8 - 5 8 -",
    "slide": "1 . . . . . /8 . . . . . /1 . 5 .",
    "stab":  "1 . . - . . . . . . . . . . . .",
}

# ---------------------------------------------------------------------------
# Melodies, one token per sixteenth: a note (A5, C#6), /note glides to it,
# - key off, . holds.
# ---------------------------------------------------------------------------

# The hook, over Am F C G | Am F C G.
HOOK_A = [
    "E5 . . . A5 . . G5 A5 . . . C6 . B5 .",
    "A5 . . . . . . - F5 . G5 . A5 . . -",
    "G5 . . . E5 . . C5 D5 . E5 . G5 . . -",
    "D5 . . . . . B4 . D5 . . . . . - .",
    "E5 . . . A5 . . G5 A5 . . . C6 . D6 .",
    "E6 . . . . . D6 . C6 . . A5 . . - .",
    "G5 . . . C6 . . B5 C6 . D6 . E6 . . -",
    "D6 . . . B5 . . G5 B5 . . . . . - .",
]

# The peak's second theme, over F G Em Am | F G Em Am.
HOOK_B = [
    "A5 . C6 . F6 . . E6 . . C6 . A5 . C6 .",
    "D6 . . . B5 . . G5 . . B5 . D6 . G6 .",
    "E6 . . . . . B5 . G5 . . B5 . . E6 .",
    "C6 . . . . . B5 . A5 . . . . . - .",
    "A5 . C6 . F6 . . E6 . . C6 . A5 . C6 .",
    "D6 . . . B5 . . G5 . . B5 . D6 . G6 .",
    "E6 . . . G6 . . E6 . . B5 . E6 . G6 .",
    "/A6 . . . . . . . . . . . . . - .",
]

# Peak turnaround over Dm | E | (E, two beats).
TURN = [
    "F6 . . . E6 . . D6 E6 . . . A5 . . .",
    "B5 . . . . . . . G#5 . . . B5 . E6 .",
    "/G#6 . . . . . - .",
]

# Credits calls (lead), each over two bars.
CALL_1 = ["A5 . . C6 . . E6 . D6 . C6 . D6 . E6 .",
          "F6 . . . E6 . C6 . A5 . . . . . - ."]
CALL_3 = ["A5 . . C6 . . E6 . G6 . E6 . D6 . C6 .",
          "C6 . . . . . A5 . F5 . A5 . C6 . - ."]
CALL_5 = ["D6 . . . F6 . . A6 . . G6 . F6 . D6 .",
          "E6 . . . . . D6 . B5 . . G#5 . B5 . D6 .",
          "E6 . . . . . . -"]

# Bell lines.
BELL_INTRO = [
    "E5 . . . . . . . A5 . . . . . . .",
    "C6 . . . . . . . A5 . . . . . . .",
    "G5 . . . . . . . E5 . . . C5 . . .",
    "D5 . . . . . . . B4 . . . . . . .",
]
BELL_COUNTER = [
    "E6 . . . D6 . C6 . . . G5 . . . . .",
    "D6 . . . B5 . G5 . . . D6 . . . . .",
]
BELL_BREAK = [
    "C6 . . . . . A5 . . . . . F5 . . .",
    "E5 . . . . . G5 . . . . . C6 . . .",
    "D6 . . . . . C6 . . . A5 . . . . .",
    "E5 . . . . . . . . . . . . . . .",
    "C6 . . . . . A5 . . . . . F5 . . .",
    "G5 . . . . . C6 . . . . . E6 . . .",
    "F6 . . . . . E6 . . . D6 . . . . .",
    "E6 . . . . . . . B5 . . . G#5 . . .",
]
LEAD_RETURN = [
    "A5 . . . C6 . . . F6 . . . E6 . . .",
    "D6 . . . B5 . . . G5 . . . D6 . . .",
    "E6 . . . . . . . . . . . . . . .",
    "- . . .",
]
BELL_END = [
    "E5 . . . . . . . A5 . . . . . . .",
    "C6 . . . . . . . A5 . . . . . . .",
    "G5 . . . . . . . E5 . . . C5 . . .",
    "D5 . . . . . . . B4 . . . . . . .",
    "A4 . . . . . . . . . . . . . . .",
]

# Broken-chord figure for the pluck: indices into the chord an octave and two
# octaves above the pad voicing.
PLUCK_FIGURE = (0, 2, 1, 3, 2, 4, 3, 5, 0, 2, 1, 3, 5, 4, 3, 1)

# ---------------------------------------------------------------------------
# The section list. Each bar: chord name and length in rows (16 = a 4/4 bar,
# 8 = two beats, 4 = one beat); the times are where the picture changes.
# ---------------------------------------------------------------------------

SECTIONS = [
    # name, start in seconds, bars
    ("opening", 0.0, [("Am", 16), ("F", 16), ("C", 16), ("G", 16)]),
    ("build", 8.0, [("Am", 16), ("F", 16), ("C", 16), ("G", 16),
                    ("Am", 16), ("F", 16), ("C", 16), ("G", 16),
                    ("Am", 16), ("F", 16), ("G", 8)]),
    ("credits", 29.0, [("Am", 16), ("F", 16), ("F", 8),
                       ("C", 16), ("G", 16), ("G", 8),
                       ("Am", 16), ("F", 16), ("F", 8),
                       ("C", 16), ("G", 16), ("G", 8),
                       ("Dm", 16), ("E", 16), ("E", 8)]),
    ("full", 54.0, [("Am", 16), ("F", 16), ("C", 16), ("G", 16)] * 3 + [("G", 8)]),
    ("peak", 79.0, [("Am", 16), ("F", 16), ("C", 16), ("G", 16)] * 2
                   + [("F", 16), ("G", 16), ("Em", 16), ("Am", 16)] * 2
                   + [("Am", 16), ("F", 16), ("C", 16), ("G", 16)]
                   + [("Dm", 16), ("E", 16), ("E", 8)]),
    ("breakdown", 124.0, [("F", 16), ("C", 16), ("Dm", 16), ("Am", 16),
                          ("F", 16), ("C", 16), ("Dm", 16), ("E", 16),
                          ("F", 16), ("G", 16), ("E", 16), ("E", 4)]),
    ("ending", 146.5, [("Am", 16), ("F", 16), ("C", 16), ("G", 16)] * 3
                      + [("Am", 16)] * 3),
]

RESTART_SECTION = "opening"   # the ending dies away into the opening's wind


# ---------------------------------------------------------------------------
# The song as one long grid of cells per channel
# ---------------------------------------------------------------------------


class Song:
    def __init__(self):
        self.bars = []       # (start row, rows, chord, section name, index in section)
        row = 0
        self.section_start = {}
        for name, seconds, bars in SECTIONS:
            expected = round(seconds * BPM / 2.5 / SPEED)
            assert row == expected, (name, row, expected)
            self.section_start[name] = row
            for i, (chord, rows) in enumerate(bars):
                self.bars.append((row, rows, chord, name, i))
                row += rows
        self.rows = row
        self.cells = [[[0, 0, 0, 0, 0] for _ in range(CHANNELS)] for _ in range(row)]

    def put(self, row, ch, note=None, ins=None, vol=None, eff=None, par=None):
        if row < 0 or row >= self.rows:
            return
        if ins and vol and 0x10 <= vol <= 0x50:
            vol = 0x10 + min(64, int(round((vol - 0x10) * MIX[INSTRUMENT_NAMES[ins - 1]])))
        cell = self.cells[row][ch]
        for k, v in enumerate((note, ins, vol, eff, par)):
            if v is not None:
                cell[k] = v

    def free(self, row, ch):
        return 0 <= row < self.rows and self.cells[row][ch] == [0, 0, 0, 0, 0]

    def section_bars(self, name):
        return [b for b in self.bars if b[3] == name]


def vol(v):
    """Volume column: set volume 0..64."""
    return 0x10 + max(0, min(64, int(round(v))))


def pan(p):
    """Volume column: set panning (0..15, times 16)."""
    return 0xC0 + p


def tokens(text):
    return text.split()


# --- writers -----------------------------------------------------------------


def write_drums(song, row, rows, name, level=1.0, hats=True, snares=True, kicks=True):
    kick, snare, hat = DRUMS[name]
    roll_step = 0
    for i in range(rows):
        k = kick[i % len(kick)]
        if kicks and k in "Xx":
            song.put(row + i, KICK, note("C4"), ins("kick"), vol(DRUM_VOLUME[k] * level))
        s = snare[i % len(snare)]
        if snares and s in "Xxo":
            song.put(row + i, SNARE, note("C4"), ins("snare"), vol(DRUM_VOLUME[s] * level))
        elif snares and s in "rR":
            v = (26 + 4 * roll_step) * level
            roll_step += 1
            song.put(row + i, SNARE, note("C4"), ins("snare"), vol(v), 0x1B,
                     0x03 if s == "r" else 0x02)
        h = hat[i % len(hat)]
        if hats and h in "Xxo":
            song.put(row + i, HAT, note("C4"), ins("closed hat"), vol(HAT_VOLUME[h] * level))
        elif hats and h == "O":
            song.put(row + i, HAT, note("E4"), ins("cymbal"), vol(HAT_VOLUME[h] * level))
        elif hats and h == "-":
            song.put(row + i, HAT, KEY_OFF)


def write_crash(song, row, level=40):
    song.put(row, FX, note("C4"), ins("cymbal"), vol(level))


def write_riser(song, row, rows, start="C3", end="C7", top=40):
    """Noise swept up with tone portamento while its volume climbs row by row."""
    song.put(row, FX, note(start), ins("wind"), vol(4))
    total = (note(end) - note(start)) * 64          # period units to travel
    speed = max(1, min(255, -(-total // (4 * (SPEED - 1) * (rows - 1)))))
    song.put(row + 1, FX, note(end), None, vol(6), 0x03, speed)
    for i in range(2, rows):
        song.put(row + i, FX, None, None, vol(4 + (top - 4) * i / (rows - 1)), 0x03, 0)


def write_wind(song, row, note_name="A3", level=34):
    song.put(row, FX, note(note_name), ins("wind"), vol(level))


def write_bass(song, row, rows, chord, figure, level=50):
    root = note(CHORDS[chord][1])
    last = root
    for i, t in enumerate(tokens(BASS_FIGURES[figure])[:rows]):
        if t == ".":
            continue
        if t == "-":
            song.put(row + i, BASS, KEY_OFF)
            continue
        glide = t.startswith("/")
        t = t.lstrip("/")
        n = root + {"1": 0, "8": 12, "5": 7}[t]
        if glide:
            song.put(row + i, BASS, n, None, None, 0x03, glide_speed(last, n))
        else:
            song.put(row + i, BASS, n, ins("bass"), vol(level))
        last = n


def write_pads(song, row, chord, level=30):
    for ch, name in zip(PADS, CHORDS[chord][0]):
        song.put(row, ch, note(name), ins("pad"), vol(level))


def write_arp(song, row, rows, chord, level=30, every=2):
    """Chip arpeggio: a note every `every` rows, the chord shape in 0xy on each
    row so the pitch cycles root/third/fifth tick by tick."""
    root = note(CHORDS[chord][2])
    shape = CHORDS[chord][3]
    for i in range(rows):
        if i % every == 0:
            song.put(row + i, ARP, root, ins("chip"), vol(level), 0x00, shape)
        else:
            song.put(row + i, ARP, None, None, None, 0x00, shape)


def write_pluck(song, row, rows, chord, level=34, channel=ARP, octave=12, step=1):
    voicing = [note(n) + octave for n in CHORDS[chord][0]]
    tones = voicing + [n + 12 for n in voicing]
    for i in range(0, rows, step):
        n = tones[PLUCK_FIGURE[i % 16]]
        song.put(row + i, channel, n, ins("pluck"), vol(level * (1.0 if i % 4 == 0 else 0.8)))


def glide_speed(start, target):
    """Tone portamento speed (4 period units a tick) that covers the distance
    within the five effect ticks of one row."""
    distance = abs(target - start) * 64
    return max(1, min(255, -(-distance // (4 * (SPEED - 1)))))


def write_melody(song, row, lines, channel, instrument, level):
    last = None
    for line in lines:
        ts = tokens(line)
        for i, t in enumerate(ts):
            if t == ".":
                continue
            if t == "-":
                song.put(row + i, channel, KEY_OFF)
            elif t.startswith("/"):
                target = note(t[1:])
                song.put(row + i, channel, target, None, None, 0x03,
                         glide_speed(last or target, target))
                last = target
            else:
                song.put(row + i, channel, note(t), ins(instrument), vol(level))
                last = note(t)
        row += len(ts)


def write_echo(song, delay=3, ratio=0.42, side=4):
    """The lead's echo: the lead channel delayed by a dotted eighth, quieter,
    panned to the left on the row after each echoed note."""
    for r in range(song.rows - 1, -1, -1):
        src = song.cells[r][LEAD]
        if src[0] == 0:
            continue
        d = r + delay
        if d >= song.rows:
            continue
        cell = list(src)
        if cell[2] >= 0x10 and cell[2] <= 0x50:
            cell[2] = vol((cell[2] - 0x10) * ratio)
        song.cells[d][ECHO] = cell
    for r in range(song.rows - 1):
        c = song.cells[r][ECHO]
        if c[1] != 0 and song.free(r + 1, ECHO):
            song.put(r + 1, ECHO, vol=pan(side))


def write_fade(song, row, rows, channels, every=8):
    """A slow fade: a volume slide down by one a tick (A01, five a row) on every
    `every`-th row, so the volume falls by about 5 / `every` a row."""
    for i in range(0, rows, every):
        for ch in channels:
            c = song.cells[row + i][ch]
            if c[3] == 0 and c[4] == 0:
                song.put(row + i, ch, eff=0x0A, par=0x01)


# ---------------------------------------------------------------------------
# The arrangement
# ---------------------------------------------------------------------------


def arrange(song):
    # Opening (0-8 s, title sphere): wind, swelling pads, the hook hinted on the
    # bell; a noise riser into the groove.
    bars = song.section_bars("opening")
    write_wind(song, bars[0][0], "A3", 40)
    for (row, rows, chord, _, i) in bars:
        write_pads(song, row, chord, 20 + 4 * i)
    write_melody(song, bars[0][0], BELL_INTRO, BELL, "bell", 26)
    write_riser(song, bars[3][0], 16, "C3", "C6", 30)

    # Build (8-29 s, boxes): kick, then bass, hats, snare, arps, a roll.
    bars = song.section_bars("build")
    write_crash(song, bars[0][0], 36)
    for (row, rows, chord, _, i) in bars:
        write_pads(song, row, chord, 24)
        if i < 2:
            write_drums(song, row, rows, "pulse", 0.8)
            write_bass(song, row, rows, chord, "whole", 44)
        elif i < 4:
            write_drums(song, row, rows, "four_hat", 0.85)
            write_bass(song, row, rows, chord, "pulse", 46)
        elif i < 6:
            write_drums(song, row, rows, "four_bk", 0.9)
            write_bass(song, row, rows, chord, "off", 48)
            write_pluck(song, row, rows, chord, 22)
        elif i < 8:
            write_drums(song, row, rows, "drive", 0.95)
            write_bass(song, row, rows, chord, "drive", 48)
            write_pluck(song, row, rows, chord, 28)
        elif i < 10:
            write_drums(song, row, rows, "drive_op", 1.0)
            write_bass(song, row, rows, chord, "drive", 50)
            write_arp(song, row, rows, chord, 24)
        else:
            write_drums(song, row, rows, "roll8", 1.0)
            write_bass(song, row, rows, chord, "stab", 50)
            write_arp(song, row, rows, chord, 24)
    write_riser(song, bars[8][0], 32, "C3", "C7", 34)
    write_melody(song, bars[8][0], ["A5 . . . . . . . . . . . . . . .",
                                    "C6 . . . . . . . . . . . . . B5 .",
                                    "/E6 . . . . . - ."], LEAD, "lead", 30)

    # Credits (29-54 s): five variations, one per picture, two bars and a
    # two-beat tail each.
    bars = song.section_bars("credits")
    plans = [
        ("half", "half", None, CALL_1),
        ("four_bk", "pulse", "arp", None),
        ("break", "roll", "pluck", CALL_3),
        ("soft_hat", "slide", "bell", None),
        ("drive", "drive", "arp", CALL_5),
    ]
    for v in range(5):
        drum, figure, extra, call = plans[v]
        group = bars[3 * v:3 * v + 3]
        write_crash(song, group[0][0], 40)
        for (row, rows, chord, _, i) in group:
            tail = rows == 8
            write_pads(song, row, chord, 26 if v != 3 else 32)
            if tail:
                fill = "fill8" if v < 4 else "roll8"
                write_drums(song, row, rows, fill, 1.0)
                write_bass(song, row, rows, chord, "stab", 50)
            else:
                write_drums(song, row, rows, drum, 1.0)
                write_bass(song, row, rows, chord, figure, 50)
            if extra == "arp":
                write_arp(song, row, rows, chord, 30)
            elif extra == "pluck":
                write_pluck(song, row, rows, chord, 32)
        if call:
            write_melody(song, group[0][0], call, LEAD, "lead", 44)
        if extra == "bell":
            write_melody(song, group[0][0], BELL_COUNTER, BELL, "bell", 44)
            write_pluck(song, group[0][0], 32, group[0][2], 20, ARP, 12, 2)

    # Full track (54-79 s, second box scene): the hook over the whole band.
    bars = song.section_bars("full")
    write_crash(song, bars[0][0], 44)
    write_crash(song, bars[8][0], 38)
    for (row, rows, chord, _, i) in bars:
        write_pads(song, row, chord, 26)
        if rows == 8:
            write_drums(song, row, rows, "roll8", 1.0)
            write_bass(song, row, rows, chord, "stab", 52)
            write_arp(song, row, rows, chord, 26)
            continue
        write_drums(song, row, rows, "drive" if i % 4 != 3 else "drive_op", 1.0)
        write_bass(song, row, rows, chord, "drive" if i < 8 else "roll", 52)
        if i < 8:
            write_pluck(song, row, rows, chord, 28)
        else:
            write_arp(song, row, rows, chord, 28)
    write_melody(song, bars[0][0], HOOK_A, LEAD, "lead", 46)
    write_melody(song, bars[8][0], HOOK_A[4:], LEAD, "lead", 48)
    write_melody(song, bars[8][0], [l for l in BELL_INTRO], BELL, "bell", 30)

    # Peak (79-124 s, greetings): the hook, the second theme soaring, the hook's
    # answer, a turnaround; arps, plucks and the bell all in.
    bars = song.section_bars("peak")
    for k in (0, 8, 16):
        write_crash(song, bars[k][0], 46)
    for (row, rows, chord, _, i) in bars:
        write_pads(song, row, chord, 28)
        if rows == 8:
            write_drums(song, row, rows, "roll8", 1.0)
            write_bass(song, row, rows, chord, "stab", 52)
            continue
        drum = "drive_op" if i % 4 == 3 else "drive"
        if 8 <= i < 16 and i % 2 == 1:
            drum = "break2"
        write_drums(song, row, rows, drum, 1.0)
        write_bass(song, row, rows, chord, "roll" if 8 <= i < 16 else "drive", 52)
        write_arp(song, row, rows, chord, 24)
        if 8 <= i < 16:
            write_pluck(song, row, rows, chord, 24, BELL, 12, 2)
    write_melody(song, bars[0][0], HOOK_A, LEAD, "lead", 50)
    write_melody(song, bars[8][0], HOOK_B, LEAD, "lead", 50)
    write_melody(song, bars[16][0], HOOK_A[4:], LEAD, "lead", 52)
    write_melody(song, bars[20][0], TURN, LEAD, "lead", 52)
    write_melody(song, bars[0][0], BELL_COUNTER * 4, BELL, "bell", 30)
    write_riser(song, bars[20][0], 40, "C3", "C7", 36)

    # Breakdown (124-146.5 s, text particles): no drums, pads, plucks and the
    # bell; the kick and the lead return, a one-beat pickup.
    bars = song.section_bars("breakdown")
    write_wind(song, bars[0][0], "E3", 38)
    for (row, rows, chord, _, i) in bars:
        if rows == 4:
            write_drums(song, row, rows, "roll4", 1.0)
            write_bass(song, row, rows, chord, "stab", 50)
            continue
        write_pads(song, row, chord, 34)
        write_bass(song, row, rows, chord, "whole" if i < 8 else "half", 44)
        write_pluck(song, row, rows, chord, 26 if i < 8 else 30)
        if i >= 8:
            write_drums(song, row, rows, "soft" if i < 10 else "kickroll", 0.9)
    write_melody(song, bars[0][0], BELL_BREAK, BELL, "bell", 40)
    write_melody(song, bars[8][0], LEAD_RETURN, LEAD, "lead", 44)
    write_riser(song, bars[9][0], 32, "C3", "C7", 34)

    # Ending (146.5 s on, closing picture): the landing hit, the hook once more
    # over a half-time beat, then bell and pads die away into the wind.
    bars = song.section_bars("ending")
    write_crash(song, bars[0][0], 50)
    for (row, rows, chord, _, i) in bars:
        if i < 12:
            write_pads(song, row, chord, 28 if i < 8 else 24)
        if i < 8:
            write_drums(song, row, rows, "half_gh" if i % 4 != 3 else "half", 0.9)
            write_bass(song, row, rows, chord, "half", 48)
            write_pluck(song, row, rows, chord, 20)
        elif i < 12:
            write_drums(song, row, rows, "soft", 0.6)
            write_bass(song, row, rows, chord, "whole", 40)
    write_melody(song, bars[0][0], HOOK_A, LEAD, "lead", 44)
    write_melody(song, bars[8][0], BELL_END, BELL, "bell", 34)
    last = bars[12][0]
    write_pads(song, last, "Am", 24)
    write_bass(song, last, 16, "Am", "whole", 36)
    write_wind(song, bars[10][0], "A3", 30)
    write_fade(song, last, 48, PADS + (BASS, BELL))
    for ch in PADS + (BASS,):
        song.put(last + 44, ch, KEY_OFF)

    write_echo(song)


# ---------------------------------------------------------------------------
# XM writer
# ---------------------------------------------------------------------------


def quantise8(data):
    return [max(-128, min(127, int(round(v * 127.0)))) for v in data]


def instrument_bytes(inst):
    pcm = quantise8(inst.data)
    length = len(pcm)
    if inst.loop:
        loop_start, loop_len = inst.loop
        kind = 2 if inst.pingpong else 1
    else:
        loop_start, loop_len, kind = 0, 0, 0
    env = inst.envelope
    head = bytearray()
    head += struct.pack("<I", 263)
    head += inst.name.encode("ascii")[:22].ljust(22, b"\0")
    head += struct.pack("<BH", 0, 1)
    head += struct.pack("<I", 40)
    head += bytes(96)
    points = bytearray()
    for x, y in env[:12]:
        points += struct.pack("<HH", x, y)
    points = points.ljust(48, b"\0")
    head += points + bytes(48)
    vtype = 0
    if len(env) >= 2:
        vtype = 1
        if inst.sustain is not None:
            vtype |= 2
        if inst.env_loop is not None:
            vtype |= 4
    sustain = inst.sustain or 0
    loop_a, loop_b = inst.env_loop or (0, 0)
    head += struct.pack("<BBBBBBBBBB", len(env), 0, sustain, loop_a, loop_b, 0, 0, 0,
                        vtype, 0)
    head += bytes(4)                       # no instrument vibrato
    head += struct.pack("<H", inst.fadeout)
    head = head.ljust(263, b"\0")
    sample = bytearray()
    sample += struct.pack("<III", length, loop_start, loop_len)
    sample += struct.pack("<BbBBbB", 64, 0, kind, inst.panning, inst.rel, 0)
    sample += inst.name.encode("ascii")[:22].ljust(22, b"\0")
    delta, prev = bytearray(), 0
    for v in pcm:
        delta.append((v - prev) & 0xFF)
        prev = v
    return bytes(head) + bytes(sample) + bytes(delta)


def build_module(song, instruments):
    # One pattern per bar, identical bars shared.
    patterns, order = [], []
    index = {}
    for (row, rows, _, _, _) in song.bars:
        packed = pack_cells(song.cells[row:row + rows])
        key = (rows, packed)
        if key not in index:
            index[key] = len(patterns)
            patterns.append(key)
        order.append(index[key])
    assert len(order) <= 256 and len(patterns) <= 256
    restart = [b[3] for b in song.bars].index(RESTART_SECTION)
    out = bytearray()
    out += b"Extended Module: "
    out += b"Tessaryl".ljust(20, b" ")
    out += b"\x1a"
    out += b"FastTracker v2.00   "
    out += struct.pack("<H", 0x0104)
    out += struct.pack("<I", 276)
    out += struct.pack("<HHHHHHHH", len(order), restart, CHANNELS, len(patterns),
                       len(instruments), 1, SPEED, BPM)
    out += bytes(order).ljust(256, b"\0")
    for rows, packed in patterns:
        out += struct.pack("<IBHH", 9, 0, rows, len(packed))
        out += packed
    for inst in instruments:
        out += instrument_bytes(inst)
    return bytes(out)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "resources",
                                                                "song.xm")
    song = Song()
    arrange(song)
    instruments = make_instruments()
    assert [i.name for i in instruments] == INSTRUMENT_NAMES
    module = build_module(song, instruments)
    with open(target, "wb") as f:
        f.write(module)
    seconds = song.rows * SPEED * 2.5 / BPM
    print("%s: %d bytes, %d rows, %.1f s" % (target, len(module), song.rows, seconds))


if __name__ == "__main__":
    main()
