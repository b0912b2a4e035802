"""A small writer of FastTracker 2 XM modules (version 0x0104 layout).

The fixture table (make_fixtures.py) describes each module with the records
below; `module_bytes` lays them out as the tracker does. A few knobs make
files that are deliberately off the usual shape (odd header sizes, pattern
data shorter than its rows, more than 16 samples in an instrument) for the
lenient loader; truncation is done on the finished bytes by the caller.

Everything is plain integer arithmetic over lists: the same bytes on every
run and every machine.
"""

import struct

NOTE_NAMES = ["C-", "C#", "D-", "D#", "E-", "F-", "F#", "G-", "G#", "A-", "A#", "B-"]
KEY_OFF = 97

# Effect letters as the tracker shows them, and the effect numbers stored.
EFFECT_CODES = {c: i for i, c in enumerate("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ")}


def note(name):
    """'C-4' -> 49 (C-0 is 1); 'off' -> key off."""
    if name == "off":
        return KEY_OFF
    return 1 + 12 * int(name[2]) + NOTE_NAMES.index(name[:2])


def effect(text):
    """'A0F' -> (10, 0x0F); 'E61' -> (14, 0x61); 'X15' -> (33, 0x15)."""
    return EFFECT_CODES[text[0]], int(text[1:], 16)


class Sample:
    def __init__(self, data, bits=8, loop="none", loop_start=0, loop_length=0, volume=64,
                 finetune=0, panning=128, relative_note=0, name=""):
        self.data = data                  # signed values in the sample's bit depth
        self.bits = bits                  # 8 or 16
        self.loop = loop                  # "none", "forward" or "pingpong"
        self.loop_start = loop_start      # in samples
        self.loop_length = loop_length    # in samples
        self.volume = volume
        self.finetune = finetune
        self.panning = panning
        self.relative_note = relative_note
        self.name = name


class Envelope:
    def __init__(self, points=(), sustain=None, loop=None):
        self.points = list(points)        # (tick, value) pairs, at most 12
        self.sustain = sustain            # point index or None
        self.loop = loop                  # (start, end) point indices or None

    def type_byte(self):
        if not self.points:
            return 0
        return 1 | (2 if self.sustain is not None else 0) | (4 if self.loop is not None else 0)


class Instrument:
    def __init__(self, samples, keymap=None, volume_envelope=None, panning_envelope=None,
                 vibrato=(0, 0, 0, 0), fadeout=0, name="", header_size=None):
        self.samples = samples
        self.keymap = keymap or [0] * 96  # sample index for notes 1..96
        self.volume_envelope = volume_envelope or Envelope()
        self.panning_envelope = panning_envelope or Envelope()
        self.vibrato = vibrato            # type, sweep, depth, rate
        self.fadeout = fadeout            # the file's value
        self.name = name
        self.header_size = header_size    # None: 263 (29 without samples)


class Pattern:
    def __init__(self, rows, cells=None, stored_rows=None):
        self.rows = rows
        self.cells = cells or {}          # (row, channel) -> (note, ins, vol, effect, param)
        self.stored_rows = stored_rows    # pack only the first rows: data shorter than its rows


class Module:
    def __init__(self, name, channels, speed=6, bpm=125, linear=True, orders=(0,), restart=0,
                 patterns=(), instruments=(), header_size=276, pattern_header_size=9):
        self.name = name
        self.channels = channels
        self.speed = speed
        self.bpm = bpm
        self.linear = linear
        self.orders = list(orders)
        self.restart = restart
        self.patterns = list(patterns)
        self.instruments = list(instruments)
        self.header_size = header_size            # from offset 60; 276 is the tracker's
        self.pattern_header_size = pattern_header_size   # 9 is the tracker's


def text(value, size):
    return value.encode("ascii")[:size].ljust(size, b"\0")


def pack_cells(rows):
    """XM's packed pattern data for rows of (note, instrument, volume, effect,
    parameter) cells: a full cell as its five bytes, any other as a mask byte
    (0x80 | one bit per field present) and the fields that are not zero."""
    out = bytearray()
    for row in rows:
        for fields in row:
            mask = 0
            for k, f in enumerate(fields):
                if f:
                    mask |= 1 << k
            if mask == 0x1F:
                out += bytes(fields)
            else:
                out.append(0x80 | mask)
                out += bytes(f for f in fields if f)
    return bytes(out)


def pack_pattern(module, pattern):
    rows = pattern.rows if pattern.stored_rows is None else pattern.stored_rows
    return pack_cells([[pattern.cells.get((r, c), (0, 0, 0, 0, 0)) for c in range(module.channels)]
                       for r in range(rows)])


def envelope_points(envelope):
    out = bytearray()
    for x, y in envelope.points[:12]:
        out += struct.pack("<HH", x, y)
    return bytes(out.ljust(48, b"\0"))


def sample_header(s):
    width = 2 if s.bits == 16 else 1
    kind = {"none": 0, "forward": 1, "pingpong": 2}[s.loop] | (0x10 if s.bits == 16 else 0)
    start, length = (s.loop_start, s.loop_length) if s.loop != "none" else (0, 0)
    out = struct.pack("<III", len(s.data) * width, start * width, length * width)
    out += struct.pack("<BbBBbB", s.volume, s.finetune, kind, s.panning, s.relative_note, 0)
    return out + text(s.name, 22)


def sample_data(s):
    """Differences from one sample to the next, as XM stores them."""
    out = bytearray()
    previous = 0
    for v in s.data:
        if s.bits == 16:
            out += struct.pack("<H", (v - previous) & 0xFFFF)
        else:
            out.append((v - previous) & 0xFF)
        previous = v
    return bytes(out)


def instrument_bytes(inst):
    n = len(inst.samples)
    size = inst.header_size if inst.header_size is not None else (263 if n else 29)
    head = bytearray()
    head += struct.pack("<I", size)
    head += text(inst.name, 22)
    head += struct.pack("<BH", 0, n)
    if n:
        head += struct.pack("<I", 40)
        head += bytes(inst.keymap)
        ve, pe = inst.volume_envelope, inst.panning_envelope
        head += envelope_points(ve) + envelope_points(pe)
        vl = ve.loop or (0, 0)
        pl = pe.loop or (0, 0)
        head += bytes([len(ve.points), len(pe.points), ve.sustain or 0, vl[0], vl[1],
                       pe.sustain or 0, pl[0], pl[1], ve.type_byte(), pe.type_byte()])
        head += bytes(inst.vibrato)
        head += struct.pack("<H", inst.fadeout)
    head = head.ljust(size, b"\0")[:size]
    out = bytes(head)
    for s in inst.samples:
        out += sample_header(s)
    for s in inst.samples:
        out += sample_data(s)
    return out


def module_bytes(module):
    out = bytearray()
    out += b"Extended Module: "
    # Blank-padded as the tracker pads it: openmpt123 takes a NUL-padded title
    # for another tracker's file and plays it with that tracker's quirks.
    out += module.name.encode("ascii")[:20].ljust(20, b" ")
    out += b"\x1a"
    out += b"FastTracker v2.00   "
    out += struct.pack("<H", 0x0104)
    header = struct.pack("<IHHHHHHHH", module.header_size, len(module.orders), module.restart,
                         module.channels, len(module.patterns), len(module.instruments),
                         1 if module.linear else 0, module.speed, module.bpm)
    header += bytes(module.orders).ljust(256, b"\0")
    out += header.ljust(module.header_size, b"\0")
    for p in module.patterns:
        packed = pack_pattern(module, p)
        head = struct.pack("<IBHH", module.pattern_header_size, 0, p.rows, len(packed))
        out += head.ljust(module.pattern_header_size, b"\0")
        out += packed
    for inst in module.instruments:
        out += instrument_bytes(inst)
    return bytes(out)
