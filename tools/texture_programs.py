#!/usr/bin/env python3
"""The twelve texture programs of the show, as a readable listing.

Writes resources/textures/<id>.bin (the BIN resources the generator runs) from
the listing below, or with --check verifies that the committed files hold
exactly these bytes.

Listing notation, one op per line:
    NAME d [<-s] [R|G|B] [a=N] [b=N] [s=N]
NAME is the operation without its OP_ prefix, d the destination layer, s the
source layer, R/G/B the channel (shift 16, 8, 0), a= and b= the two 32-bit
parameters, s= the seed. A field the opcode does not carry must not be given;
a field it carries and that is not given is 0.

BIN format: marker 0xFF, op count (one byte), then each op as opcode and
destination layer (one signed byte each) followed by the opcode's fields in
the order of FIELDS: one-byte fields signed, four-byte fields little-endian.
"""

import argparse
import os
import struct
import sys

# Opcode and field order of each operation. "src", "channel" and "seed" are
# one byte; "a" and "b" four bytes.
FIELDS = {
    "CELLS": (0, ("channel", "a", "b", "seed")),
    "SPOT": (1, ("channel", "a")),
    "FRACTAL_NOISE": (2, ("channel", "seed")),
    "SINE_PLASMA": (3, ("channel", "a", "b")),
    "VALUE_NOISE": (4, ("channel", "a", "seed")),
    "ADD": (5, ("src",)),
    "MODULATE": (6, ("src", "channel")),
    "NOP": (7, ()),
    "EMBOSS": (8, ("src",)),
    "INVERT": (9, ("src",)),
    "ADD_COLOR": (10, ("src", "a")),
    "SUB_COLOR": (11, ("src", "a")),
    "SINE_WARP": (12, ("src", "channel", "a", "b")),
    "BLUR": (13, ("a",)),
    "DISPLACE": (14, ("src", "channel", "a", "b")),
    "BLEND": (15, ("src", "a", "b")),
    "SCROLL": (16, ("a", "b")),
    "MASK": (17, ("src", "channel")),
}
CHANNELS = {"R": 16, "G": 8, "B": 0}

AZUL03 = """
    SINE_PLASMA 0 B a=4 b=4
    SINE_PLASMA 0 G a=4 b=4
    VALUE_NOISE 2 R a=5 s=6
    DISPLACE 0<-2 R a=200 b=200
    CELLS 0 B a=10 b=0 s=3
    ADD 0<-1
    BLUR 0 a=10
    FRACTAL_NOISE 3 R s=3
    DISPLACE 0<-3 R a=32 b=32
"""

# (resource id, library name, expected size in bytes, listing), in the order
# the driver generates them.
PROGRAMS = [
    (162, "bluewaves4.ctx", 70, """
        CELLS 0 B a=40 b=0 s=14
        CELLS 0 G a=40 b=0 s=14
        VALUE_NOISE 1 R a=2 s=8
        FRACTAL_NOISE 0 B s=8
        MODULATE 0<-1 R
        CELLS 2 R a=30 b=0 s=3
        DISPLACE 1<-2 R a=32 b=32
        MODULATE 0<-1 R
    """),
    (160, "bluewaves2.ctx", 96, """
        VALUE_NOISE 1 R a=1 s=3
        VALUE_NOISE 2 G a=4 s=3
        DISPLACE 1<-2 G a=230 b=240
        DISPLACE 0<-1 R a=32 b=32
        FRACTAL_NOISE 0 B s=3
        FRACTAL_NOISE 0 G s=11
        DISPLACE 0<-1 R a=32 b=32
        VALUE_NOISE 3 B a=2 s=8
        BLUR 3 a=10
        DISPLACE 0<-3 B a=170 b=90
        MODULATE 0<-1 R
        MODULATE 0<-2 G
    """),
    (172, "new_hojas.ctx", 84, """
        CELLS 0 B a=4 b=1 s=10
        SPOT 0 R a=2
        FRACTAL_NOISE 0 G s=11
        VALUE_NOISE 1 G a=6 s=14
        DISPLACE 0<-1 G a=64 b=64
        EMBOSS 2<-0
        MODULATE 0<-2 R
        MODULATE 0<-2 G
        MODULATE 0<-2 B
        VALUE_NOISE 3 G a=2 s=6
        DISPLACE 3<-0 G a=32 b=54
        MODULATE 0<-3 G
    """),
    (159, "piedras.ctx", 76, """
        FRACTAL_NOISE 0 B s=2
        CELLS 1 G a=32 b=1 s=12
        VALUE_NOISE 2 R a=6 s=4
        SINE_WARP 3<-0 B a=3 b=0
        SINE_WARP 3<-1 G a=0 b=2
        MODULATE 3<-1 G
        MODULATE 3<-0 B
        EMBOSS 2<-3
        INVERT 2<-2
        MODULATE 3<-2 B
        MODULATE 3<-2 G
        MODULATE 3<-2 R
    """),
    (173, "pared.ctx", 49, """
        FRACTAL_NOISE 1 G s=12
        VALUE_NOISE 0 B a=4 s=3
        FRACTAL_NOISE 0 G s=3
        SINE_WARP 2<-1 G a=4 b=4
        DISPLACE 0<-2 G a=128 b=128
        EMBOSS 3<-0
        MODULATE 0<-3 G
    """),
    (170, "fire2.ctx", 69, """
        CELLS 0 B a=32 b=0 s=3
        CELLS 0 G a=32 b=0 s=6
        SINE_WARP 1<-0 G a=4 b=4
        ADD 2<-1
        SINE_WARP 1<-0 B a=4 b=4
        MODULATE 0<-0 B
        DISPLACE 0<-2 G a=64 b=64
    """),
    (167, "final.ctx", 68, """
        VALUE_NOISE 1 R a=3 s=3
        CELLS 0 B a=30 b=0 s=8
        CELLS 0 G a=30 b=0 s=3
        CELLS 0 B a=30 b=0 s=3
        DISPLACE 0<-1 R a=40 b=40
        MODULATE 0<-1 R
        BLUR 0 a=1
    """),
    (181, "bluewaves1.ctx", 92, """
        VALUE_NOISE 1 R a=1 s=3
        VALUE_NOISE 2 G a=4 s=3
        DISPLACE 1<-2 G a=230 b=240
        DISPLACE 0<-1 R a=32 b=32
        FRACTAL_NOISE 0 B s=3
        FRACTAL_NOISE 0 G s=7
        DISPLACE 0<-1 R a=32 b=32
        VALUE_NOISE 3 B a=2 s=8
        BLUR 3 a=10
        DISPLACE 0<-3 B a=170 b=90
        MODULATE 0<-1 R
    """),
    (179, "sky.ctx", 43, """
        FRACTAL_NOISE 3 R s=10
        ADD_COLOR 0<-1 a=0x001496
        FRACTAL_NOISE 0 R s=9
        FRACTAL_NOISE 0 G s=9
        FRACTAL_NOISE 0 B s=9
        BLUR 0 a=20
        DISPLACE 0<-3 R a=50 b=50
    """),
    (180, "azul03.ctx", 81, AZUL03),
    (182, "azul02.ctx", 93, AZUL03 + """
        VALUE_NOISE 1 R a=2 s=3
        MODULATE 0<-1 R
    """),
    (175, "ondas1.ctx", 61, """
        SINE_PLASMA 0 B a=256 b=4
        CELLS 0 G a=50 b=0 s=15
        CELLS 0 B a=50 b=0 s=15
        MODULATE 2<-2 B
        FRACTAL_NOISE 1 R s=3
        MODULATE 0<-1 R
        DISPLACE 0<-1 R a=90 b=90
    """),
]


def encode_op(line):
    words = line.split()
    name, layers, rest = words[0], words[1], words[2:]
    opcode, fields = FIELDS[name]
    dest, _, src = layers.partition("<-")
    given = {}
    if src:
        given["src"] = int(src)
    for word in rest:
        if word in CHANNELS:
            given["channel"] = CHANNELS[word]
        else:
            key, _, value = word.partition("=")
            given[{"a": "a", "b": "b", "s": "seed"}[key]] = int(value, 0)
    unknown = set(given) - set(fields)
    if unknown:
        raise ValueError(f"{line!r}: {name} carries no {', '.join(sorted(unknown))}")
    out = struct.pack("<bb", opcode, int(dest))
    for field in fields:
        value = given.get(field, 0)
        out += struct.pack("<I" if field in ("a", "b") else "<b", value)
    return out


def encode_program(listing):
    ops = [line.strip() for line in listing.strip().splitlines() if line.strip()]
    return bytes([0xFF, len(ops)]) + b"".join(encode_op(op) for op in ops)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true",
                        help="compare with the committed files instead of writing them")
    parser.add_argument("--out", default=os.path.join(os.path.dirname(__file__), "..",
                                                      "resources", "textures"))
    args = parser.parse_args()
    failed = False
    for resource, name, size, listing in PROGRAMS:
        data = encode_program(listing)
        path = os.path.join(args.out, f"{resource}.bin")
        if len(data) != size:
            print(f"{name}: {len(data)} bytes, expected {size}", file=sys.stderr)
            failed = True
            continue
        if args.check:
            try:
                with open(path, "rb") as f:
                    stored = f.read()
            except OSError as error:
                print(f"{path}: {error}", file=sys.stderr)
                failed = True
                continue
            if stored != data:
                print(f"{path}: differs from the listing of {name}", file=sys.stderr)
                failed = True
        else:
            os.makedirs(args.out, exist_ok=True)
            with open(path, "wb") as f:
                f.write(data)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
