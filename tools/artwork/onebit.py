"""1-bit IMAGE resources: headerless, row after row without padding, pixel n
in bit (n mod 8) of byte n div 8, so the least significant bit is the leftmost
pixel. The width is not stored; the show knows it."""

import os

from PIL import Image

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))
IMAGES = os.path.join(ROOT, "resources", "images")
DEJAVU = "/usr/share/fonts/truetype/dejavu"


def font_path(name):
    """A face of the fonts-dejavu-core package (licence: DejaVu-LICENSE.txt)."""
    return os.path.join(DEJAVU, name)


def pack(image):
    """Bytes of a mode "1" image, 8 pixels a byte, least significant bit first."""
    width, height = image.size
    assert (width * height) % 8 == 0
    bits = [1 if v else 0 for v in image.convert("L").getdata()]
    out = bytearray(len(bits) // 8)
    for n, bit in enumerate(bits):
        if bit:
            out[n >> 3] |= 1 << (n & 7)
    return bytes(out)


def unpack(data, width):
    """The mode "1" image of IMAGE bytes `width` pixels wide."""
    height = len(data) * 8 // width
    image = Image.new("1", (width, height), 0)
    pixels = image.load()
    for n in range(width * height):
        if data[n >> 3] >> (n & 7) & 1:
            pixels[n % width, n // width] = 1
    return image


def write(image, resource_id, preview_dir=None):
    """Writes resources/images/<id>.img and, if asked, a PNG of it to look at."""
    os.makedirs(IMAGES, exist_ok=True)
    path = os.path.join(IMAGES, "%d.img" % resource_id)
    data = pack(image)
    with open(path, "wb") as f:
        f.write(data)
    if preview_dir:
        os.makedirs(preview_dir, exist_ok=True)
        unpack(data, image.size[0]).convert("L").save(
            os.path.join(preview_dir, "%d.png" % resource_id))
    return path


def threshold(grey, level=128):
    """Mode "1" from a grey image: a pixel is lit when at least `level`."""
    return grey.point(lambda v: 255 if v >= level else 0).convert("1", dither=Image.NONE)
