#!/usr/bin/env python3
"""Makes IMAGE 158, the font sheet: 512x256 pixels, 16 x 8 cells of 32x32 in
character-code order, the printable ASCII characters 32..126 in rows 2 to 7;
rows 0 and 1 (codes 0..31) and the cell of code 127 stay empty.

The glyphs are DejaVu Sans Bold (fonts-dejavu-core, licence in
DejaVu-LICENSE.txt beside this tool), condensed to 80 % width so that texts
stay legible at the show's advances of 16, 20 and 24 pixels, rendered at
eight times the size and reduced with a box filter, then thresholded. All
glyphs share one baseline (row 24); the ink of a glyph narrower than 16
pixels is centred on column 9, a wider one starts at column 1, which leaves
room on the right for the softening blur. The widest glyphs (M, W, m, w, @,
%, ...) are squeezed further to 19 pixels so that neighbours at an advance of
16 overlap them by three pixels at most.

    python3 tools/artwork/font_sheet.py [--preview DIR]
"""

import argparse
import math

from PIL import Image, ImageDraw, ImageFont

import onebit

CELL = 32
SCALE = 8            # supersampling factor
EM = 29              # pixels per em: ascent and descent of ASCII fill rows 1..30
BASELINE = 24
CONDENSE = 0.8
CENTRE = 9
NARROW = 16
WIDEST = 19          # M, W, m, w and the like are squeezed to this
LEVEL = 120          # grey level from which a pixel is ink
FACE = "DejaVuSans-Bold.ttf"


def placement(font, ch):
    """How the glyph of ch is drawn into its cell: the ink's left edge in the
    big image (pixels of EM * SCALE per em, pen at x CELL * SCALE), the span
    of the big image that becomes the cell's `width` columns from column `x`.
    None for a glyph without ink. outlines.py places the outlines with it."""
    big = Image.new("L", (3 * CELL * SCALE, CELL * SCALE), 0)
    ImageDraw.Draw(big).text((CELL * SCALE, BASELINE * SCALE), ch, font=font, fill=255,
                             anchor="ls")
    box = big.getbbox()
    if box is None:
        return None, big
    left, right = box[0], box[2]
    width = max(1, math.ceil((right - left) * CONDENSE / SCALE))
    span = width * SCALE / CONDENSE
    width = min(width, WIDEST)
    x = 1 if width > NARROW else CENTRE - width // 2
    assert x + width <= CELL - 2, ch
    return (left, span, width, x), big


def glyph(font, ch):
    """The 32x32 mode "1" cell of one character."""
    place, big = placement(font, ch)
    cell = Image.new("L", (CELL, CELL), 0)
    if place is None:
        return onebit.threshold(cell, LEVEL)
    left, span, width, x = place
    reduced = big.resize((width, CELL), Image.BOX,
                         box=(left, 0, left + span, CELL * SCALE))
    cell.paste(reduced, (x, 0))
    return onebit.threshold(cell, LEVEL)


def sheet_font():
    return ImageFont.truetype(onebit.font_path(FACE), EM * SCALE)


def sheet():
    font = sheet_font()
    image = Image.new("1", (16 * CELL, 8 * CELL), 0)
    for code in range(33, 127):
        image.paste(glyph(font, chr(code)), ((code % 16) * CELL, (code // 16) * CELL))
    return image


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--preview", help="also write <id>.png of the result here")
    args = parser.parse_args()
    print(onebit.write(sheet(), 158, args.preview))


if __name__ == "__main__":
    main()
