#!/usr/bin/env python3
"""make_bitmaps.py OUT_DIR: draws the dial's bitmaps and the sample panel's
background as 8-bit Windows bitmaps with a colour table, the only form a
gauge's bitmap resources may take.  Standard library only.

  face.bmp              120 x 120  the dial: grey disc, white ring and ticks
  needle.bmp            7 x 50     the needle, pointing up, pivot (3, 44)
  panel_background.bmp  240 x 160  the sample panel's background (panel/)

Pure black (0, 0, 0) is transparent where a gauge is drawn: the face's
corners and the needle's surround are black for that reason.
"""
import math
import os
import struct
import sys

# The colour table: index -> (red, green, blue).
BLACK, FACE, WHITE, NEEDLE, PANEL, RIM = range(6)
PALETTE = [(0, 0, 0), (48, 48, 48), (255, 255, 255), (255, 190, 40), (70, 80, 90), (20, 20, 20)]


def write_bmp(path, width, height, pixels):
    """pixels[y][x] are colour indexes, row 0 at the top."""
    row_size = (width + 3) & ~3
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    table += b"\0" * (4 * 256 - len(table))
    data = b"".join(bytes(pixels[y]) + b"\0" * (row_size - width) for y in reversed(range(height)))
    offset = 14 + 40 + len(table)
    header = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, len(data), 2835, 2835, 256, 0)
    with open(path, "wb") as f:
        f.write(header + info + table + data)


def face():
    size, centre = 120, 59.5
    pixels = [[BLACK] * size for _ in range(size)]
    for y in range(size):
        for x in range(size):
            r = math.hypot(x - centre, y - centre)
            if r <= 58:
                pixels[y][x] = WHITE if r >= 55 else FACE
            elif r <= 59.5:
                pixels[y][x] = RIM
    # A tick every 20 knots over 270 degrees, clockwise from lower left.
    for k in range(11):
        angle = math.radians(-135 + 27 * k)
        for step in range(40, 52):
            x = centre + step * math.sin(angle)
            y = centre - step * math.cos(angle)
            pixels[int(round(y))][int(round(x))] = WHITE
    return size, size, pixels


def needle():
    width, height = 7, 50
    pixels = [[BLACK] * width for _ in range(height)]
    for y in range(height):
        half = 0 if y < 6 else 1 if y < 40 else 3
        for x in range(3 - half, 4 + half):
            pixels[y][x] = NEEDLE
    return width, height, pixels


def panel_background():
    width, height = 240, 160
    return width, height, [[PANEL] * width for _ in range(height)]


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_bitmaps.py OUT_DIR")
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, draw in (("face", face), ("needle", needle), ("panel_background", panel_background)):
        write_bmp(os.path.join(out, name + ".bmp"), *draw())


if __name__ == "__main__":
    main()
