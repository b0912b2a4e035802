#!/usr/bin/env python3
"""Makes resources/outlines/160.bin, the OUTLINE resource: the glyph outlines
and shapes the show needs to draw its texts and pictures at any size, and
where the 1-bit artwork put them, so that an outline drawn at 320x240 lands on
the pixels of IMAGE 150-154, 188 and of the font sheet (IMAGE 158).

The outlines are the TrueType quadratic contours of DejaVu Sans Bold and
DejaVu Sans (fonts-dejavu-core, licence in DejaVu-LICENSE.txt), read with
fontTools (python3-fonttools) and subset to the characters the show draws:
the greeting names (fx2d/greeting_names.cpp), the texts drawn with the font
sheet and the lettering of pictures.py. The placements come from the code
that made the artwork (pictures.py and font_sheet.py, run again here with
PIL), so they follow it when it changes. Linux program and page only: the
Windows program keeps its bitmaps.

Format, little-endian; "varint" is 7 bits a byte, low bits first, the top
bit set on every byte but the last; "zigzag" maps 0, -1, 1, -2 .. to 0, 1,
2, 3 ..; "f32" an IEEE single.

    "OUTL", u8 version 1, u8 picture count (6)
    varint outline count, then each outline:
        varint contour count, each contour: varint point count, then per
        point varint (zigzag(dx) * 2 + on_curve) and varint zigzag(dy), dx
        and dy from the previous point of the outline (from (0, 0) for its
        first). Points as in TrueType: between two off-curve points lies an
        implied on-curve point halfway; a contour is closed. Glyphs are in
        font units (2048 per em, y up), shapes in 1/64 picture pixels (y down).
    per picture (credit pictures in the show's order, IMAGE 151, 150, 152,
    154, 153, then the closing picture 188):
        varint item count, each item: varint outline, u8 flags (bit 0: the
        item's ink loses the picture's stripe rows), f32 sx, sy, tx, ty: an
        outline point (X, Y) lands at picture position (sx X + tx, sy Y + ty)
        of the 320x240 picture, whose pixel (c, r) is the square c..c+1, r..r+1.
        varint stripe count, then the stripe rows, each as the varint
        difference from the previous one (from 0 for the first): picture rows
        r..r+1 that are black in striped ink.
    the font sheet: varint glyph count, each: u8 character code, varint
    outline, f32 sx, sy, tx, ty: outline point (X, Y) at (sx X + tx, sy Y +
    ty) of the glyph's 32x32 cell, whose top-left corner is where draw_text
    puts the cell.

    python3 tools/artwork/outlines.py
"""

import math
import os
import re
import struct

from fontTools.ttLib import TTFont

import font_sheet
import onebit
import pictures

OUT = os.path.join(onebit.ROOT, "resources", "outlines", "160.bin")
UNITS_PER_EM = 2048
SHAPE_UNIT = 64          # shapes are stored in 1/64 picture pixels
CIRCLE_SEGMENTS = 16     # quadratic arcs per circle: 0.0002 of the radius off at most
# Texts the show draws with the font sheet besides the greeting names.
SHEET_TEXTS = ["Tessaryl", "TESSARYL!"]
PICTURE_ORDER = [151, 150, 152, 154, 153]   # the credits' `pictures` order


def greeting_names():
    path = os.path.join(onebit.ROOT, "fx2d", "greeting_names.cpp")
    with open(path) as f:
        return re.findall(r'"([^"@]*)@"', f.read())


def varint(n):
    assert n >= 0
    out = bytearray()
    while True:
        byte = n & 0x7F
        n >>= 7
        if n:
            out.append(byte | 0x80)
        else:
            out.append(byte)
            return bytes(out)


def zigzag(n):
    return 2 * n if n >= 0 else -2 * n - 1


def f32(*values):
    return struct.pack("<%df" % len(values), *values)


def signed_area(points):
    return sum(x0 * y1 - x1 * y0 for (x0, y0, _), (x1, y1, _) in
               zip(points, points[1:] + points[:1]))


class Outlines:
    """The outline table: contours of (x, y, on_curve) integer points, one
    entry per glyph of a face or per shape, each stored once."""

    def __init__(self):
        self.entries = []
        self.index = {}
        self.fonts = {}

    def glyph(self, face, ch):
        key = (face, ch)
        if key not in self.index:
            if face not in self.fonts:
                self.fonts[face] = TTFont(onebit.font_path(face))
            font = self.fonts[face]
            assert font["head"].unitsPerEm == UNITS_PER_EM
            glyf = font["glyf"]
            coords, ends, flags = glyf[font.getBestCmap()[ord(ch)]].getCoordinates(glyf)
            contours, start = [], 0
            for end in ends:
                contours.append([(int(x), int(y), flags[i] & 1)
                                 for i, (x, y) in enumerate(coords[start:end + 1], start)])
                start = end + 1
            self.index[key] = len(self.entries)
            self.entries.append(contours)
        return self.index[key]

    def shape(self, contours):
        """A shape's contours, in picture pixels, outer ones counter-clockwise
        on the picture (positive area with y down) as the glyphs land."""
        scaled = [[(round(x * SHAPE_UNIT), round(y * SHAPE_UNIT), on) for x, y, on in c]
                  for c in contours]
        self.entries.append(scaled)
        return len(self.entries) - 1

    def encode(self):
        out = bytearray(varint(len(self.entries)))
        for contours in self.entries:
            out += varint(len(contours))
            px = py = 0
            for contour in contours:
                out += varint(len(contour))
                for x, y, on in contour:
                    out += varint(zigzag(x - px) * 2 + on) + varint(zigzag(y - py))
                    px, py = x, y
        return bytes(out)


def oriented(points, outer):
    area = signed_area(points)
    return points if (area > 0) == outer else points[::-1]


def rectangle(x0, y0, x1, y1):
    """PIL's pixels x0..x1, y0..y1 as the square-edged area they cover."""
    return [oriented([(x0, y0, 1), (x1 + 1, y0, 1), (x1 + 1, y1 + 1, 1), (x0, y1 + 1, 1)], True)]


def circle(x0, y0, x1, y1, outer):
    """PIL's ellipse in the box x0..x1, y0..y1 (a circle here): the disc of
    the box's pixels, centre at the box's middle, radius half its width."""
    assert x1 - x0 == y1 - y0
    cx, cy, r = (x0 + x1 + 1) / 2, (y0 + y1 + 1) / 2, (x1 - x0 + 1) / 2
    step = 2 * math.pi / CIRCLE_SEGMENTS
    control = r / math.cos(step / 2)
    points = []
    for i in range(CIRCLE_SEGMENTS):
        a = i * step
        points.append((cx + r * math.cos(a), cy + r * math.sin(a), 1))
        points.append((cx + control * math.cos(a + step / 2),
                       cy + control * math.sin(a + step / 2), 0))
    return [oriented(points, outer)]


def polygon(points):
    """PIL's filled polygon: the pixels whose centres are inside, and its
    one-pixel outline, which is about the polygon through the vertices'
    pixel centres grown by half a pixel on every side (convex ones here)."""
    centres = [(x + 0.5, y + 0.5) for x, y in points]
    n = len(centres)
    area = sum(centres[i][0] * centres[(i + 1) % n][1] - centres[(i + 1) % n][0] * centres[i][1]
               for i in range(n))
    sign = 1 if area > 0 else -1
    lines = []
    for i in range(n):
        (ax, ay), (bx, by) = centres[i], centres[(i + 1) % n]
        length = math.hypot(bx - ax, by - ay)
        # Outward normal for this orientation (y down).
        nx, ny = sign * (by - ay) / length, -sign * (bx - ax) / length
        lines.append((ax + 0.5 * nx, ay + 0.5 * ny, bx - ax, by - ay))
    grown = []
    for i in range(n):
        px, py, dx, dy = lines[i - 1]
        qx, qy, ex, ey = lines[i]
        t = ((qx - px) * ey - (qy - py) * ex) / (dx * ey - dy * ex)
        grown.append((px + t * dx, py + t * dy, 1))
    return [oriented(grown, True)]


def run_items(outlines, run, x, y, stretch, striped):
    """One item per glyph of a pictures.Run pasted at (x, y)."""
    left, top, right, bottom = run.crop
    width, height = run.reduced
    kx = width / (right - left) * stretch
    ky = height / (bottom - top)
    em = run.ppem / UNITS_PER_EM
    items = []
    for ch, pen in zip(run.text, run.pens):
        if ch == " ":
            continue
        items.append((outlines.glyph(run.face, ch), 1 if striped else 0,
                      em * kx, -em * ky, x + (pen - left) * kx, y + (run.baseline - top) * ky))
    return items


def picture_block(outlines, layout):
    items = []
    for item in layout.items:
        kind = item[0]
        if kind == "text":
            items += run_items(outlines, *item[1:])
            continue
        if kind == "rect":
            contours = rectangle(*item[1:])
        elif kind == "ellipse":
            contours = circle(*item[1:5], item[5] != 0)
        else:
            assert item[2] == 255
            contours = polygon(item[1])
        items.append((outlines.shape(contours), 0, 1 / SHAPE_UNIT, 1 / SHAPE_UNIT, 0.0, 0.0))
    out = bytearray(varint(len(items)))
    for outline, flags, sx, sy, tx, ty in items:
        out += varint(outline) + bytes([flags]) + f32(sx, sy, tx, ty)
    out += varint(len(layout.stripes))
    previous = 0
    for row in sorted(layout.stripes):
        out += varint(row - previous)
        previous = row
    return bytes(out)


def sheet_block(outlines):
    """Where font_sheet.py put each glyph in its cell: the big image's pen at
    x CELL * SCALE, baseline BASELINE * SCALE, EM * SCALE pixels per em; its
    columns left .. left + span become the cell's `width` columns from x."""
    font = font_sheet.sheet_font()
    chars = sorted(set("".join(greeting_names() + SHEET_TEXTS)) - {" "})
    out = bytearray(varint(len(chars)))
    scale = font_sheet.SCALE
    em = font_sheet.EM * scale / UNITS_PER_EM
    for ch in chars:
        place, _ = font_sheet.placement(font, ch)
        left, span, width, x = place
        kx = width / span
        out += bytes([ord(ch)]) + varint(outlines.glyph(font_sheet.FACE, ch))
        out += f32(em * kx, -em / scale, x + (font_sheet.CELL * scale - left) * kx,
                   font_sheet.BASELINE)
    return bytes(out)


def main():
    outlines = Outlines()
    credits = {resource: (handle, role, on_left)
               for resource, handle, role, on_left in pictures.CREDITS}
    blocks = [picture_block(outlines, pictures.credit(*credits[r])[1]) for r in PICTURE_ORDER]
    blocks.append(picture_block(outlines, pictures.closing()[1]))
    sheet = sheet_block(outlines)
    data = b"OUTL" + bytes([1, len(blocks)]) + outlines.encode() + b"".join(blocks) + sheet
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    with open(OUT, "wb") as f:
        f.write(data)
    points = sum(len(c) for contours in outlines.entries for c in contours)
    print("%s: %d bytes, %d outlines, %d points" % (OUT, len(data), len(outlines.entries), points))


if __name__ == "__main__":
    main()
