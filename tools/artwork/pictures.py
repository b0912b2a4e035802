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


def lettering(text, face, size, tracking=0, squeeze=1.0):
    """A mode "L" image of the text's ink (0 or 255), `size` pixels per em,
    `tracking` extra pixels between letters, letters narrowed by `squeeze`."""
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
    for ch, _, advance in glyphs:
        draw.text((x, ascent + SCALE), ch, font=font, fill=255, anchor="ls")
        x += advance + tracking * SCALE / squeeze
    big = big.crop(big.getbbox())
    width = max(1, round(big.size[0] * squeeze / SCALE))
    height = max(1, round(big.size[1] / SCALE))
    small = big.resize((width, height), Image.BOX)
    return small.point(lambda v: 255 if v >= 128 else 0)


def fade_foot(ink, start):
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
    return ink


def credit(handle, role, on_left):
    image = Image.new("L", (WIDTH, HEIGHT), 0)
    draw = ImageDraw.Draw(image)
    name = fade_foot(lettering(handle, BOLD, 64, tracking=1, squeeze=0.9), 0.55)
    if name.size[0] > WIDTH - 24:
        name = name.resize((WIDTH - 24, name.size[1]), Image.NEAREST)
    label = lettering(role, BOLD, 20, tracking=3)
    name_y = HEIGHT - 22 - name.size[1]
    label_y = name_y - 14 - label.size[1]
    rule_y = label_y + label.size[1] // 2
    if on_left:
        name_x, label_x = 14, 28
        image.paste(name, (name_x, name_y), name)
        draw.rectangle([14, label_y + 3, 14 + 7, label_y + label.size[1] - 4], fill=255)
        image.paste(label, (label_x, label_y), label)
        draw.line([(label_x + label.size[0] + 8, rule_y), (WIDTH - 1, rule_y)], fill=255)
    else:
        name_x = WIDTH - 14 - name.size[0]
        label_x = WIDTH - 28 - label.size[0]
        image.paste(name, (name_x, name_y), name)
        draw.rectangle([WIDTH - 22, label_y + 3, WIDTH - 15, label_y + label.size[1] - 4],
                       fill=255)
        image.paste(label, (label_x, label_y), label)
        draw.line([(0, rule_y), (label_x - 9, rule_y)], fill=255)
    # A thin rule under the name closes the block.
    base = name_y + name.size[1] + 6
    draw.line([(name_x, base), (name_x + name.size[0] - 1, base)], fill=255)
    return onebit.threshold(image)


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
    draw = ImageDraw.Draw(image)
    emblem(draw, WIDTH // 2, 74, 40, 27)
    word = fade_foot(lettering("QUORVANE", BOLD, 44, tracking=4, squeeze=0.95), 0.6)
    word_y = 134
    image.paste(word, ((WIDTH - word.size[0]) // 2, word_y), word)
    rule_y = word_y + word.size[1] + 10
    left = (WIDTH - word.size[0]) // 2
    draw.line([(left, rule_y), (left + word.size[0] - 1, rule_y)], fill=255)
    tag = lettering("tessaryl", BOOK, 16, tracking=6)
    image.paste(tag, ((WIDTH - tag.size[0]) // 2, rule_y + 10), tag)
    return onebit.threshold(image)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--preview", help="also write <id>.png of each result here")
    args = parser.parse_args()
    for resource, handle, role, on_left in CREDITS:
        print(onebit.write(credit(handle, role, on_left), resource, args.preview))
    print(onebit.write(closing(), 188, args.preview))


if __name__ == "__main__":
    main()
