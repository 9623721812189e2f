#!/usr/bin/python3
"""Writes the pager's button bitmaps to resources/RCDATA.

Each is an 8-bit Windows bitmap, rows bottom-up and padded to 4 bytes:
  file header 14 bytes: "BM", file size, two reserved words 0, pixel offset 1078
  info header 40 bytes: size 40, width, height (positive), 1 plane, 8 bits,
                        no compression, image size, pixels per metre x and y,
                        256 colours used, 256 important
  palette 1024 bytes:   B G R 0 per entry; 0 outline RGB(84,7B,42),
                        1 background RGB(EF,EF,DE), 2 white, the rest black
  pixels:               one palette index per pixel
A glyph is a white shape with an outline around it on the background; the
bottom-left pixel is always background, the colour drawn transparent.
"""
import os
import struct
import sys

OUTLINE, BACKGROUND, WHITE = 0, 1, 2


def chevron(w, h, x0, y0, direction):
    """Cells of a 3-wide chevron pointing in direction, starting at x0, y0."""
    cells = set()
    for i in range(3):
        for t in range(2):
            if direction == "down":
                cells |= {(x0 + i + t, y0 + i), (x0 + 6 - i - t, y0 + i)}
            elif direction == "up":
                cells |= {(x0 + i + t, y0 + 2 - i), (x0 + 6 - i - t, y0 + 2 - i)}
            elif direction == "right":
                cells |= {(x0 + i, y0 + i + t), (x0 + i, y0 + 6 - i - t)}
            else:
                cells |= {(x0 + 2 - i, y0 + i + t), (x0 + 2 - i, y0 + 6 - i - t)}
    return {(x, y) for (x, y) in cells if 0 <= x < w and 0 <= y < h}


def cross(w, h):
    cells = set()
    for i in range(2, 7):
        cells |= {(i, i), (i, 8 - i)}
    return cells


# name: (width, height, image size field, pixels per metre, white cells; y counts from the top)
GLYPHS = {
    "PGRAOCLOSE": (9, 9, 108, 3779, cross(9, 9)),
    "PGRAOLIST": (9, 9, 108, 3779, chevron(9, 9, 1, 3, "down")),
    "PGRAOPREV": (9, 9, 108, 3779, chevron(9, 9, 3, 1, "left")),
    "PGRAONEXT": (9, 9, 108, 3779, chevron(9, 9, 3, 1, "right")),
    "PGRAOFIRST": (16, 9, 0, 3780, chevron(16, 9, 4, 1, "left") | chevron(16, 9, 8, 1, "left")),
    "PGRAOLAST": (16, 9, 0, 3780, chevron(16, 9, 4, 1, "right") | chevron(16, 9, 8, 1, "right")),
    "PGRAODOWN": (9, 9, 108, 3779, chevron(9, 9, 1, 3, "down")),
    "PGRAOUP": (9, 9, 108, 3779, chevron(9, 9, 1, 3, "up")),
    "PGRAODOWNLAST": (9, 16, 192, 3779, chevron(9, 16, 1, 4, "down") | chevron(9, 16, 1, 8, "down")),
    "PGRAOUPFIRST": (9, 16, 192, 3779, chevron(9, 16, 1, 4, "up") | chevron(9, 16, 1, 8, "up")),
}


def bitmap(width, height, image_size, ppm, white):
    cells = {}
    for y in range(height):
        for x in range(width):
            if (x, y) in white:
                cells[x, y] = WHITE
            elif any((x + dx, y + dy) in white for dx in (-1, 0, 1) for dy in (-1, 0, 1)):
                cells[x, y] = OUTLINE
            else:
                cells[x, y] = BACKGROUND
    assert cells[0, height - 1] == BACKGROUND
    row = (width + 3) // 4 * 4
    pixels = bytearray()
    for y in reversed(range(height)):
        line = bytes(cells[x, y] for x in range(width))
        pixels += line + bytes(row - width)
    palette = bytes([0x42, 0x7B, 0x84, 0, 0xDE, 0xEF, 0xEF, 0, 0xFF, 0xFF, 0xFF, 0]) + bytes(1024 - 12)
    size = 14 + 40 + 1024 + len(pixels)
    header = b"BM" + struct.pack("<IHHI", size, 0, 0, 1078)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, image_size, ppm, ppm, 256, 256)
    return header + info + palette + bytes(pixels)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "../../resources/RCDATA")
    for name, (w, h, image_size, ppm, white) in GLYPHS.items():
        with open(os.path.join(out, name + ".bmp"), "wb") as f:
            f.write(bitmap(w, h, image_size, ppm, white))


if __name__ == "__main__":
    main()
