#!/usr/bin/env python3
"""Reads the viewer's overlay off a screenshot of the show's window.

Usage: overlay_text.py SHOT.png GLYPHS.cpp [SCALE]

Prints the overlay's text ("00:34.0  seg 4  60 fps  paused"), or "-" when no
overlay is there. The overlay is a black box at the top left, 4 glyph dots
from the corner, with 5x7 glyphs in white 2 dots inside it, 6 dots apart;
a glyph dot is SCALE x SCALE pixels (2 in a 640x480 window). The glyphs come
from the program's own table, so a changed glyph cannot pass unnoticed.
"""
import re
import sys

import numpy
from PIL import Image

MARGIN, PADDING, W, H, ADVANCE = 4, 2, 5, 7, 6


def glyph_table(path):
    table = {}
    pattern = re.compile(r"\{'(.)', \{((?:\"[ #]{5}\",? ?){7})\}\}")
    for c, rows in pattern.findall(open(path).read()):
        table[tuple(re.findall(r'"([ #]{5})"', rows))] = c
    table[(" " * W,) * H] = " "
    return table


def main():
    shot = numpy.asarray(Image.open(sys.argv[1]).convert("RGB")).astype(int)
    table = glyph_table(sys.argv[2])
    s = int(sys.argv[3]) if len(sys.argv) > 3 else 2
    black = (shot == 0).all(axis=2)
    white = (shot == 255).all(axis=2)
    top = left = MARGIN * s
    box_rows = (H + 2 * PADDING) * s
    # The padding column at the box's left edge is black over the box's height.
    if shot.shape[0] < top + box_rows or not black[top:top + box_rows, left:left + PADDING * s].all():
        print("-")
        return
    text = ""
    for i in range(64):
        x0 = left + (PADDING + i * ADVANCE) * s
        y0 = top + PADDING * s
        if x0 + W * s > shot.shape[1]:
            break
        rows = []
        for r in range(H):
            row = ""
            for col in range(W):
                y, x = y0 + r * s, x0 + col * s
                cell_white, cell_black = white[y:y + s, x:x + s], black[y:y + s, x:x + s]
                row += "#" if cell_white.all() else " " if cell_black.all() else "?"
            rows.append(row)
        c = table.get(tuple(rows))
        if c is None:
            break
        text += c
    text = text.rstrip()
    print(text if text else "-")


main()
