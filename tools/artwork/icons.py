#!/usr/bin/env python3
"""Makes the program's icon in the hicolor sizes 16 to 256: the Q mark of the
closing picture (pictures.py, resource 188), white on the picture's black, on
a rounded square with transparent corners. Each size is drawn four times as
large with the mark's own geometry and reduced with a box filter, so the
small sizes stay smooth and the files depend only on this and pictures.py.

    python3 tools/artwork/icons.py      # writes packaging/icons/NxN/tessaryl.png
"""

import os

from PIL import Image, ImageDraw

import onebit
import pictures

SIZES = (16, 32, 48, 64, 128, 256)
SCALE = 4
OUTER, INNER = 40, 27          # the ring's radii in the closing picture
# The mark's extent around the ring's centre in picture pixels: the ring to
# the left and top, the tail's square end to the right and bottom.
LOW, HIGH = -OUTER, (OUTER + 14) / 2 ** 0.5 + (OUTER - INNER) / 2 / 2 ** 0.5
MARK_SHARE = 0.74              # of the icon's width that the mark spans
ICONS = os.path.join(onebit.ROOT, "packaging", "icons")


def icon(size):
    big = size * SCALE
    unit = big * MARK_SHARE / (HIGH - LOW)
    centre = (big - (HIGH + LOW) * unit) / 2
    mark = Image.new("L", (big, big), 0)
    pictures.q_mark(ImageDraw.Draw(mark), centre, centre, OUTER * unit, INNER * unit, unit)
    tile = Image.new("L", (big, big), 0)
    ImageDraw.Draw(tile).rounded_rectangle([0, 0, big - 1, big - 1], radius=big * 3 // 16,
                                           fill=255)
    image = Image.merge("RGBA", (mark, mark, mark, tile))
    return image.resize((size, size), Image.BOX)


def main():
    for size in SIZES:
        folder = os.path.join(ICONS, "%dx%d" % (size, size))
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, "tessaryl.png")
        icon(size).save(path, optimize=True)
        print(path)


if __name__ == "__main__":
    main()
