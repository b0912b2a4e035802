#!/usr/bin/env python3
"""Makes the 320x240 1-bit pictures of the show: the credit pictures 150-154
(a handle in large lettering with its role label) and the closing picture 188
(the Quorvane logo). Handles and design are invented for the show.

The lettering is DejaVu Sans Bold and DejaVu Sans (fonts-dejavu-core, licence
in DejaVu-LICENSE.txt beside this tool), drawn at four times the size, reduced
with a box filter and thresholded, so the result depends only on the font and
this file. The show softens the credit pictures with one blur and adds them
onto the rendered scenes, so the thin stripes at the foot of the large letters
turn into a soft gradient there.

    python3 tools/artwork/pictures.py [--preview DIR]
"""

import argparse

from PIL import Image, ImageDraw, ImageFont

import onebit

WIDTH, HEIGHT = 320, 240
SCALE = 4
BOLD = "DejaVuSans-Bold.ttf"
BOOK = "DejaVuSans.ttf"

# resource id, handle, role label, handle on the left (True) or the right
CREDITS = [
    (150, "Mirelle", "design", True),
    (151, "Ondrix", "3D", False),
    (152, "Skaldi", "code", True),
    (153, "Pennywort", "graphics", False),
    (154, "Lumo", "music", True),
]


class Run:
    """Where lettering() put its glyphs: pen positions and the baseline in the
    big image (pixels of size * SCALE per em), the ink's crop box there and
    the size it was reduced to. outlines.py places the glyph outlines with it."""

    def __init__(self, text, face, size, pens, baseline, crop, reduced):
        self.text, self.face, self.size = text, face, size
        self.pens, self.baseline, self.crop, self.reduced = pens, baseline, crop, reduced
        self.ppem = size * SCALE


def lettering(text, face, size, tracking=0, squeeze=1.0):
    """A mode "L" image of the text's ink (0 or 255), `size` pixels per em,
    `tracking` extra pixels between letters, letters narrowed by `squeeze`;
    and the Run that says where each glyph went."""
    font = ImageFont.truetype(onebit.font_path(face), size * SCALE)
    glyphs = []
    for ch in text:
        box = font.getbbox(ch, anchor="ls")
        advance = font.getlength(ch)
        glyphs.append((ch, box, advance))
    ascent = -min(b[1] for _, b, _ in glyphs)
    descent = max(b[3] for _, b, _ in glyphs)
    total = sum(a for _, _, a in glyphs) + tracking * SCALE / squeeze * (len(text) - 1)
    big = Image.new("L", (int(total) + 8 * SCALE, ascent + descent + 2 * SCALE), 0)
    draw = ImageDraw.Draw(big)
    x = 4 * SCALE
    pens = []
    for ch, _, advance in glyphs:
        pens.append(x)
        draw.text((x, ascent + SCALE), ch, font=font, fill=255, anchor="ls")
        x += advance + tracking * SCALE / squeeze
    crop = big.getbbox()
    big = big.crop(crop)
    width = max(1, round(big.size[0] * squeeze / SCALE))
    height = max(1, round(big.size[1] / SCALE))
    small = big.resize((width, height), Image.BOX)
    run = Run(text, face, size, pens, ascent + SCALE, crop, (width, height))
    return small.point(lambda v: 255 if v >= 128 else 0), run


class Layout:
    """What a picture is made of, in the order it is drawn, for outlines.py:
    ("text", Run, x, y, stretch, striped) -- the run's reduced ink pasted with
    its top-left corner at (x, y), stretched horizontally by `stretch`, with
    the rows of `stripes` blacked out when striped; ("rect", x0, y0, x1, y1)
    -- the pixels x0..x1, y0..y1 (both inclusive, as PIL fills them);
    ("ellipse", x0, y0, x1, y1, fill); ("polygon", points, fill). `stripes`
    are picture rows."""

    def __init__(self):
        self.items = []
        self.stripes = []


def fade_foot(ink, start, layout=None, at_y=0):
    """Blacks out ever more rows below fraction `start` of the ink's height:
    every 4th row, then every 3rd, then every other one."""
    w, h = ink.size
    draw = ImageDraw.Draw(ink)
    top = int(h * start)
    for y in range(top, h):
        part = (y - top) * 3 // max(1, h - top)
        period = (4, 3, 2)[part]
        if (y - top) % period == period - 1:
            draw.line([(0, y), (w - 1, y)], fill=0)
            if layout is not None:
                layout.stripes.append(at_y + y)
    return ink


def credit(handle, role, on_left):
    image = Image.new("L", (WIDTH, HEIGHT), 0)
    layout = Layout()
    draw = ImageDraw.Draw(image)
    name, name_run = lettering(handle, BOLD, 64, tracking=1, squeeze=0.9)
    stretch = 1.0
    if name.size[0] > WIDTH - 24:
        stretch = (WIDTH - 24) / name.size[0]
        name = name.resize((WIDTH - 24, name.size[1]), Image.NEAREST)
    label, label_run = lettering(role, BOLD, 20, tracking=3)
    name_y = HEIGHT - 22 - name.size[1]
    name = fade_foot(name, 0.55, layout, name_y)
    label_y = name_y - 14 - label.size[1]
    rule_y = label_y + label.size[1] // 2
    if on_left:
        name_x, label_x = 14, 28
        rect = [14, label_y + 3, 14 + 7, label_y + label.size[1] - 4]
        rule = [(label_x + label.size[0] + 8, rule_y), (WIDTH - 1, rule_y)]
    else:
        name_x = WIDTH - 14 - name.size[0]
        label_x = WIDTH - 28 - label.size[0]
        rect = [WIDTH - 22, label_y + 3, WIDTH - 15, label_y + label.size[1] - 4]
        rule = [(0, rule_y), (label_x - 9, rule_y)]
    image.paste(name, (name_x, name_y), name)
    layout.items.append(("text", name_run, name_x, name_y, stretch, True))
    draw.rectangle(rect, fill=255)
    layout.items.append(("rect", *rect))
    image.paste(label, (label_x, label_y), label)
    layout.items.append(("text", label_run, label_x, label_y, 1.0, False))
    draw.line(rule, fill=255)
    layout.items.append(("rect", rule[0][0], rule_y, rule[1][0], rule_y))
    # A thin rule under the name closes the block.
    base = name_y + name.size[1] + 6
    draw.line([(name_x, base), (name_x + name.size[0] - 1, base)], fill=255)
    layout.items.append(("rect", name_x, base, name_x + name.size[0] - 1, base))
    return onebit.threshold(image), layout


class Recorder:
    """ImageDraw calls that also go into a Layout."""

    def __init__(self, draw, layout):
        self.draw, self.layout = draw, layout

    def ellipse(self, box, fill):
        self.draw.ellipse(box, fill=fill)
        self.layout.items.append(("ellipse", *box, fill))

    def polygon(self, points, fill):
        self.draw.polygon(points, fill=fill)
        self.layout.items.append(("polygon", list(points), fill))

    def line(self, points, fill):
        self.draw.line(points, fill=fill)
        (x0, y0), (x1, y1) = points
        assert y0 == y1 and fill == 255
        self.layout.items.append(("rect", min(x0, x1), y0, max(x0, x1), y0))


def q_mark(draw, cx, cy, outer, inner, unit=1):
    """The stylised Q: a ring with a diamond inside and a square-ended tail
    along the diagonal to the lower right, as thick as the ring, crossing it
    from the inner edge outwards. `unit` is the size of one picture pixel (the
    icons draw the mark larger)."""
    draw.ellipse([cx - outer, cy - outer, cx + outer, cy + outer], fill=255)
    draw.ellipse([cx - inner, cy - inner, cx + inner, cy + inner], fill=0)
    d = inner // 2
    draw.polygon([(cx, cy - d), (cx + d, cy), (cx, cy + d), (cx - d, cy)], fill=255)
    half = (outer - inner) / 2 / 2 ** 0.5   # half the ring's thickness, per axis
    near, far = (inner - 4 * unit) / 2 ** 0.5, (outer + 14 * unit) / 2 ** 0.5
    draw.polygon([(cx + near + half, cy + near - half), (cx + far + half, cy + far - half),
                  (cx + far - half, cy + far + half), (cx + near - half, cy + near + half)],
                 fill=255)


def emblem(draw, cx, cy, outer, inner):
    """The Q mark with thin wings left and right that balance it."""
    q_mark(draw, cx, cy, outer, inner)
    for y in (cy - 3, cy + 2):
        draw.line([(36, y), (cx - outer - 12, y)], fill=255)
        draw.line([(cx + outer + 12, y), (WIDTH - 37, y)], fill=255)


def closing():
    image = Image.new("L", (WIDTH, HEIGHT), 0)
    layout = Layout()
    draw = ImageDraw.Draw(image)
    emblem(Recorder(draw, layout), WIDTH // 2, 74, 40, 27)
    word, word_run = lettering("QUORVANE", BOLD, 44, tracking=4, squeeze=0.95)
    word_y = 134
    word = fade_foot(word, 0.6, layout, word_y)
    image.paste(word, ((WIDTH - word.size[0]) // 2, word_y), word)
    layout.items.append(("text", word_run, (WIDTH - word.size[0]) // 2, word_y, 1.0, True))
    rule_y = word_y + word.size[1] + 10
    left = (WIDTH - word.size[0]) // 2
    Recorder(draw, layout).line([(left, rule_y), (left + word.size[0] - 1, rule_y)], fill=255)
    tag, tag_run = lettering("tessaryl", BOOK, 16, tracking=6)
    image.paste(tag, ((WIDTH - tag.size[0]) // 2, rule_y + 10), tag)
    layout.items.append(("text", tag_run, (WIDTH - tag.size[0]) // 2, rule_y + 10, 1.0, False))
    return onebit.threshold(image), layout


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--preview", help="also write <id>.png of each result here")
    args = parser.parse_args()
    for resource, handle, role, on_left in CREDITS:
        print(onebit.write(credit(handle, role, on_left)[0], resource, args.preview))
    print(onebit.write(closing()[0], 188, args.preview))


if __name__ == "__main__":
    main()
