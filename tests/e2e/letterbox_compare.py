#!/usr/bin/env python3
"""Checks a screenshot of the show's drawable against the picture it must hold.

The expected picture: the 320x240 frame scaled to W x H by the presenter's
mapping (source column floor(c * 320 / W), row floor(r * 240 / H)), then drawn
nearest-neighbour at pixel centres into the largest 4:3 rectangle of the
drawable, centred (sizes floored, the odd pixel of a margin right or bottom),
black around it.

Where a drawable pixel's centre falls exactly on the edge between two texels,
(2i + 1) * W / (2 * rw) an integer, the GL sampler's rounding may take either
neighbour: such a pixel may show either one. Every other pixel must be exact,
and every bar pixel black.

usage: letterbox_compare.py SHOT FRAME W H X Y DW DH
  SHOT    screenshot (PNG) of the screen; the drawable is DW x DH at X, Y
  FRAME   the show's 320x240 frame at the same time (PNG)
"""
import sys

import numpy as np
from PIL import Image


def rgb(path):
    return np.asarray(Image.open(path).convert("RGB")).astype(np.int32)


def letterbox(dw, dh):
    w, h = dw, dh
    if w * 3 > h * 4:
        w = h * 4 // 3
    else:
        h = w * 3 // 4
    return (dw - w) // 2, (dh - h) // 2, w, h


def texels(size, texture):
    """For each of `size` pixels: the texel its centre samples and the one an
    exact-edge rounding may take instead."""
    i = np.arange(size, dtype=np.int64)
    num = (2 * i + 1) * texture
    nearest = num // (2 * size)
    exact = num % (2 * size) == 0
    other = np.where(exact, np.maximum(nearest - 1, 0), nearest)
    return nearest, other, exact


def main():
    shot_path, frame_path = sys.argv[1:3]
    W, H, X, Y, DW, DH = (int(a) for a in sys.argv[3:9])
    shot = rgb(shot_path)[Y:Y + DH, X:X + DW]
    frame = rgb(frame_path)
    if frame.shape[:2] != (240, 320):
        print("the frame is not 320x240")
        return 1
    if shot.shape[:2] != (DH, DW):
        print(f"the drawable {DW}x{DH} at {X},{Y} is not all on the screen")
        return 1
    scaled = frame[(np.arange(H) * 240) // H][:, (np.arange(W) * 320) // W]

    bx, by, bw, bh = letterbox(DW, DH)
    bars = np.ones((DH, DW), bool)
    bars[by:by + bh, bx:bx + bw] = False
    lit_bars = int(np.count_nonzero(shot[bars].any(axis=1)))

    cols, cols_alt, col_edge = texels(bw, W)
    rows, rows_alt, row_edge = texels(bh, H)
    area = shot[by:by + bh, bx:bx + bw]
    ok = np.zeros((bh, bw), bool)
    for r in (rows, rows_alt):
        for c in (cols, cols_alt):
            ok |= (area == scaled[r][:, c]).all(axis=2)
    exact = (area == scaled[rows][:, cols]).all(axis=2)
    edge_pixels = int(np.count_nonzero(row_edge[:, None] | col_edge[None, :]))
    wrong = int(np.count_nonzero(~ok))
    rounded = int(np.count_nonzero(ok & ~exact))
    print(f"drawable {DW}x{DH}, picture {bw}x{bh} at {bx},{by}: {lit_bars} bar pixels not black, "
          f"{wrong} picture pixels wrong, {rounded} of {edge_pixels} exact-edge pixels "
          f"took the other texel")
    return 0 if lit_bars == 0 and wrong == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
