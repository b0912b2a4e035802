#!/usr/bin/env python3
"""Writes a copy of an XM module without what Tessaryl's player does not play.

Kept: notes, instruments, volume-column set volume (10..50), volume slides
(6x..9x), set panning (Cx) and panning slides (Dx, Ex), and the effects 0xy
arpeggio, 3xx tone portamento, Axy volume slide, Rxy multi retrig and K00 key
off (Kxx becomes K00: the player keys off at the start of the row). Removed:
every other effect, the volume-column vibrato and tone portamento, and the
instruments' panning envelopes and auto-vibrato. A reference player's render of
the copy can then be compared with Tessaryl's render of it.

usage: strip_xm_effects.py IN.xm OUT.xm
"""
import struct
import sys

KEPT_EFFECTS = {0x0, 0x3, 0xA, 0x14, 0x1B}


def strip_cell(note, inst, vol, eff, par):
    if eff not in KEPT_EFFECTS or (eff == 0 and par == 0):
        eff, par = 0, 0
    if eff == 0x14:
        par = 0
    if vol >= 0xA0 and not (0xC0 <= vol <= 0xEF):
        vol = 0
    if 0x51 <= vol <= 0x5F:
        vol = 0
    return note, inst, vol, eff, par


def pack(cells):
    out = bytearray()
    for cell in cells:
        mask = 0
        for k, v in enumerate(cell):
            if v:
                mask |= 1 << k
        out.append(0x80 | mask)
        out.extend(v for v in cell if v)
    return bytes(out)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    d = open(sys.argv[1], "rb").read()
    if d[:17] != b"Extended Module: ":
        sys.exit("not an XM module")
    header_size, = struct.unpack_from("<I", d, 60)
    channels, patterns, instruments = struct.unpack_from("<3H", d, 68)
    out = bytearray(d[:60 + header_size])
    pos = 60 + header_size
    for _ in range(patterns):
        length, packing, rows, size = struct.unpack_from("<IBHH", d, pos)
        data = d[pos + length:pos + length + size]
        pos += length + size
        cells, at = [], 0
        if size:
            for _ in range(rows * channels):
                b = data[at]
                at += 1
                cell = [0] * 5
                if b & 0x80:
                    for k in range(5):
                        if b & (1 << k):
                            cell[k] = data[at]
                            at += 1
                else:
                    cell = [b] + list(data[at:at + 4])
                    at += 4
                cells.append(strip_cell(*cell))
        packed = pack(cells) if size else b""
        out += struct.pack("<IBHH", 9, packing, rows, len(packed)) + packed
    for _ in range(instruments):
        ih, = struct.unpack_from("<I", d, pos)
        count, = struct.unpack_from("<H", d, pos + 27)
        head = bytearray(d[pos:pos + ih])
        pos += ih
        if count and len(head) > 237:
            head[234] = 0              # panning envelope off
            head[237] = 0              # auto-vibrato depth
        sample_heads = d[pos:pos + 40 * count]
        pos += 40 * count
        data_size = 0
        for k in range(count):
            length, = struct.unpack_from("<I", sample_heads, 40 * k)
            data_size += length
        out += head + sample_heads + d[pos:pos + data_size]
        pos += data_size
    open(sys.argv[2], "wb").write(out)


if __name__ == "__main__":
    main()
