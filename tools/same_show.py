#!/usr/bin/env python3
"""How far the show at a render size strays from the show as made.

At each reference time (two per timeline segment and the closing picture, on
the 60 fps grid) the frame at the render size is reduced to 320x240 with an
area-weighted box, and it and the exact 320x240 frame are both blurred with a
Gaussian of sigma 1 pixel (the blur forgives what got finer: an edge that is
sharp at the render size and stepped at 320x240 averages out alike). The
figure is the mean absolute difference per channel, 0..255, leaving out the
24 columns at the right and the 24 rows at the bottom: the exact show never
writes its last 8 and its trails carry that strip further in. A time passes
at --limit (4) or below in every channel.

The frames are the program's own PNGs:
  tessaryl --frame MS --out DIR/exact_MS.png
  tessaryl --frame MS --render WxH --out DIR/render_MS.png
made by this tool with --tessaryl, or read from DIR as they are with --reuse.
--regions says where a time over the limit differs: the mean over a 4x3 grid.
--crops writes, for a few regions, the exact frame scaled up beside the
render size's, each CROP_SCALE times the 320x240 region.

Needs numpy and PIL (python3-numpy, python3-pil of scripts/setup): where
another python3 comes first on PATH, run it with /usr/bin/python3.

Exit code 1 when a time is over the limit, 2 for a usage error.

usage: same_show.py --tessaryl BIN --dir DIR [--render 1440x1080]
                    [--threads N] [--reuse] [--limit 4] [--crops OUTDIR]
                    [--times MS,MS...] [--regions]
"""
import argparse
import os
import subprocess
import sys

import numpy as np
from PIL import Image

REFERENCE_TIMES = [2000, 6000, 13250, 23750, 30250, 32750, 35250, 37750, 40250,
                   42750, 45250, 47750, 50250, 52750, 60250, 72750, 90250,
                   112750, 128000, 140000, 162250]
TIMELINE_BOUNDS = [0, 8000, 29000, 34000, 39000, 44000, 49000, 54000, 79000,
                   124000, 180000]
EXACT_WIDTH, EXACT_HEIGHT = 320, 240
MARGIN = 24
SIGMA = 1.0

# Regions worth a look, in 320x240 pixels: (time, x, y, width, height, what).
CROPS = [
    (2000, 60, 60, 140, 80, "title"),
    (23750, 40, 0, 120, 90, "floor"),
    (32750, 140, 110, 160, 90, "credit-0"),
    (42750, 0, 130, 140, 90, "credit-2"),
    (72750, 80, 40, 140, 100, "slab"),
    (90250, 0, 0, 140, 100, "greetings"),
    (112750, 160, 0, 150, 100, "greetings-late"),
    (128000, 20, 40, 140, 110, "particles"),
    (162250, 100, 40, 120, 100, "closing"),
]
CROP_SCALE = 4


def segment(t):
    """The segment (counted from 1) that the time belongs to."""
    for k in range(1, len(TIMELINE_BOUNDS)):
        if t < TIMELINE_BOUNDS[k]:
            return k
    return len(TIMELINE_BOUNDS) - 1


def box_matrix(size, target):
    """target x size weights: row i averages source [i*k, (i+1)*k), k = size/target,
    each source pixel weighted by the length of it that the interval covers."""
    k = size / target
    m = np.zeros((target, size))
    for i in range(target):
        lo, hi = i * k, (i + 1) * k
        for j in range(int(np.floor(lo)), min(size, int(np.ceil(hi)))):
            m[i, j] = min(hi, j + 1) - max(lo, j)
    return m / k


def area_reduce(image, width, height):
    """The image (h x w x 3, float) reduced to width x height by area weights."""
    ry = box_matrix(image.shape[0], height)
    rx = box_matrix(image.shape[1], width)
    rows = np.tensordot(ry, image, axes=(1, 0))           # height x w x 3
    return np.tensordot(rows, rx, axes=(1, 1)).transpose(0, 2, 1)


def gaussian(image, sigma):
    """Separable Gaussian (taps to 4 sigma, normalised); edges repeated."""
    radius = int(np.ceil(4 * sigma))
    x = np.arange(-radius, radius + 1)
    w = np.exp(-0.5 * (x / sigma) ** 2)
    w /= w.sum()
    out = image
    for axis in (0, 1):
        pad = [(0, 0)] * 3
        pad[axis] = (radius, radius)
        padded = np.pad(out, pad, mode="edge")
        n = out.shape[axis]
        acc = np.zeros_like(out)
        for i, wi in enumerate(w):
            acc += wi * np.take(padded, range(i, i + n), axis=axis)
        out = acc
    return out


def load(path):
    return np.asarray(Image.open(path).convert("RGB"), dtype=np.float64)


def difference_map(exact, native):
    """|blurred exact - blurred reduced| per pixel and channel, margin left out."""
    reduced = area_reduce(native, EXACT_WIDTH, EXACT_HEIGHT)
    a = gaussian(exact, SIGMA)
    b = gaussian(reduced, SIGMA)
    keep = (slice(0, EXACT_HEIGHT - MARGIN), slice(0, EXACT_WIDTH - MARGIN))
    return np.abs(a[keep] - b[keep])


def region_lines(d, across=4, down=3):
    """The map's mean over a grid of regions (all channels), a line per row."""
    h, w = d.shape[0] // down, d.shape[1] // across
    return [" ".join(f"{d[y * h:(y + 1) * h, x * w:(x + 1) * w].mean():6.1f}"
                     for x in range(across)) for y in range(down)]


def render(tessaryl, t, path, extra):
    cmd = [tessaryl, "--frame", str(t), "--out", path] + extra
    result = subprocess.run(cmd, capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit(f"{' '.join(cmd)}: exit {result.returncode}: {result.stderr.strip()}")


def write_crops(outdir, frames):
    os.makedirs(outdir, exist_ok=True)
    for t, x, y, w, h, what in CROPS:
        if t not in frames:
            continue
        exact, native = frames[t]
        k = native.shape[1] / EXACT_WIDTH
        size = (w * CROP_SCALE, h * CROP_SCALE)
        left = Image.fromarray(exact[y:y + h, x:x + w].astype(np.uint8)).resize(
            size, Image.NEAREST)
        box = (round(x * k), round(y * k), round((x + w) * k), round((y + h) * k))
        right = Image.fromarray(native.astype(np.uint8)).crop(box).resize(
            size, Image.LANCZOS)
        both = Image.new("RGB", (size[0] * 2 + 8, size[1]), (255, 255, 255))
        both.paste(left, (0, 0))
        both.paste(right, (size[0] + 8, 0))
        both.save(os.path.join(outdir, f"{t:06d}-{what}.png"))


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--tessaryl", help="the program that renders the frames")
    ap.add_argument("--dir", required=True, help="where the PNGs are written or read")
    ap.add_argument("--render", default="1440x1080")
    ap.add_argument("--threads", type=int, help="workers for the render size's frames")
    ap.add_argument("--reuse", action="store_true", help="read the PNGs already in --dir")
    ap.add_argument("--limit", type=float, default=4.0)
    ap.add_argument("--crops", help="write the crops into this directory")
    ap.add_argument("--times", help="comma-separated times instead of the reference times")
    ap.add_argument("--regions", action="store_true",
                    help="for a time over the limit, the difference over a 4x3 grid of regions")
    args = ap.parse_args()
    if not args.reuse and not args.tessaryl:
        ap.error("--tessaryl is needed unless --reuse")
    times = [int(t) for t in args.times.split(",")] if args.times else REFERENCE_TIMES
    os.makedirs(args.dir, exist_ok=True)
    extra = ["--render", args.render]
    if args.threads:
        extra += ["--threads", str(args.threads)]

    print(f"{'ms':>7} {'seg':>3} {'R':>6} {'G':>6} {'B':>6}")
    worst = 0.0
    frames = {}
    for t in times:
        exact_path = os.path.join(args.dir, f"exact_{t}.png")
        native_path = os.path.join(args.dir, f"render_{t}.png")
        if not args.reuse:
            render(args.tessaryl, t, exact_path, [])
            render(args.tessaryl, t, native_path, extra)
        exact, native = load(exact_path), load(native_path)
        if exact.shape[:2] != (EXACT_HEIGHT, EXACT_WIDTH):
            sys.exit(f"{exact_path}: not {EXACT_WIDTH}x{EXACT_HEIGHT}")
        if native.shape[1] * 3 != native.shape[0] * 4:
            sys.exit(f"{native_path}: not a 4:3 frame")
        dmap = difference_map(exact, native)
        d = dmap.mean(axis=(0, 1))
        worst = max(worst, d.max())
        mark = "" if d.max() <= args.limit else "  over"
        print(f"{t:7d} {segment(t):3d} {d[0]:6.2f} {d[1]:6.2f} {d[2]:6.2f}{mark}", flush=True)
        if mark and args.regions:
            for line in region_lines(dmap):
                print(f"{'':12}{line}")
        if args.crops:
            frames[t] = (exact, native)
    print(f"largest {worst:.2f} (limit {args.limit:g})")
    if args.crops:
        write_crops(args.crops, frames)
    return 0 if worst <= args.limit else 1


if __name__ == "__main__":
    sys.exit(main())
