#!/usr/bin/python3
"""Writes the about page's two pictures and the program's icon.

  resources/BITMAP/logo_keldro.bmp    160 x 120: a discrimination pattern of
                                      accepted (green) and rejected (grey)
                                      cells, with a "K" of rejected cells
  resources/BITMAP/logo_detector.bmp  160 x 120: a detector drawn in lines:
                                      search coil, shaft, control box, handle
  resources/ICON/KELDRO.ico           the notification-area icon: a small
                                      pattern of the same colours, 16 x 16
                                      and 32 x 32

The bitmaps are 24-bit Windows bitmaps, rows bottom-up, on the page's black.
The icon holds two 24-bit images, each with its 1-bit mask (nothing
transparent). Shapes are drawn four times larger and averaged down, so their
edges are smooth.
"""
import os
import struct
import sys

ACCEPT = (0xC0, 0xDC, 0xC0)  # the pattern grid's accepted cells
REJECT = (0x64, 0x64, 0x64)  # and its rejected ones
BLACK = (0, 0, 0)


def bmp_bytes(width, height, pixel):
    """A 24-bit bitmap file; pixel(x, y) gives (r, g, b), y from the top."""
    stride = (width * 3 + 3) & ~3
    rows = []
    for y in range(height - 1, -1, -1):
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        row += b"\0" * (stride - len(row))
        rows.append(bytes(row))
    image = b"".join(rows)
    header = struct.pack("<2sIHHI", b"BM", 54 + len(image), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(image), 0, 0, 0, 0)
    return header + info + image


def ico_bytes(images):
    """An icon file of 24-bit images: [(size, pixel)], each with an all-opaque mask."""
    blobs = []
    for size, pixel in images:
        stride = (size * 3 + 3) & ~3
        colour = b""
        for y in range(size - 1, -1, -1):
            row = bytearray()
            for x in range(size):
                r, g, b = pixel(x, y)
                row += bytes((b, g, r))
            colour += bytes(row) + b"\0" * (stride - len(row))
        mask_stride = ((size + 31) // 32) * 4
        mask = b"\0" * (mask_stride * size)
        info = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 24, 0, len(colour) + len(mask), 0, 0, 0, 0)
        blobs.append(info + colour + mask)
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for (size, _), blob in zip(images, blobs):
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 24, len(blob), offset)
        offset += len(blob)
    return out + b"".join(blobs)


# --- the pattern picture ----------------------------------------------------

COLS, ROWS, CELL = 26, 19, 6  # 5 pixels of cell and a 1-pixel gap
K = [
    "x...x",
    "x..x.",
    "x.x..",
    "xx...",
    "x.x..",
    "x..x.",
    "x...x",
]


def rejected(col, row):
    # The ferrous corner of a pattern: everything below a falling curve.
    if row > 5 + (COLS - col) * (COLS - col) / 55.0 + col * 0.35:
        return True
    # A "K" in the accepted part.
    kx, ky = col - 3, row - 2
    return 0 <= ky < len(K) and 0 <= kx < len(K[0]) and K[ky][kx] == "x"


def pattern_pixel(x, y):
    left = (160 - COLS * CELL) // 2 + 1
    top = (120 - ROWS * CELL) // 2 + 1
    cx, cy = x - left, y - top
    if cx < 0 or cy < 0:
        return BLACK
    col, row = cx // CELL, cy // CELL
    if col >= COLS or row >= ROWS or cx % CELL == CELL - 1 or cy % CELL == CELL - 1:
        return BLACK
    return REJECT if rejected(col, row) else ACCEPT


# --- the detector picture ---------------------------------------------------

SCALE = 4


# The shaft from the coil's middle up to the arm cuff; positions along it
# (0 at the coil, 1 at the cuff) and across it, in pixels.
SHAFT_A, SHAFT_B = (40.0, 96.0), (136.0, 22.0)


def along_across(x, y):
    dx, dy = SHAFT_B[0] - SHAFT_A[0], SHAFT_B[1] - SHAFT_A[1]
    length = (dx * dx + dy * dy) ** 0.5
    ux, uy = dx / length, dy / length
    px, py = x - SHAFT_A[0], y - SHAFT_A[1]
    return (px * ux + py * uy) / length, -px * uy + py * ux


def detector_colour(x, y):
    # The search coil: a flat ring.
    ex, ey = (x - 40) / 34.0, (y - 98) / 11.0
    d = (ex * ex + ey * ey) ** 0.5
    if 0.78 <= d <= 1.0:
        return (0xC0, 0xC0, 0xC0)
    t, across = along_across(x, y)
    # The control box, in the accepted cells' green, and the grip above it.
    if 0.50 <= t <= 0.64 and -4 <= across <= 9:
        return ACCEPT
    if 0.70 <= t <= 0.86 and abs(across) <= 3.2:
        return (0xE0, 0xE0, 0xE0)
    # The arm cuff: a short bow across the shaft's top end.
    if 0.96 <= t <= 1.02 and abs(across) <= 9 and abs(across) ** 2 / 40.0 - (t - 0.96) * 120 <= 1.2:
        return (0xA0, 0xA0, 0xA0)
    if 0.02 <= t <= 1.0 and abs(across) <= 2.0:
        return (0xA0, 0xA0, 0xA0)
    return BLACK


def smooth(colour_at, width, height):
    cache = {}

    def pixel(x, y):
        if (x, y) not in cache:
            total = [0, 0, 0]
            for sy in range(SCALE):
                for sx in range(SCALE):
                    c = colour_at(x + (sx + 0.5) / SCALE, y + (sy + 0.5) / SCALE)
                    for i in range(3):
                        total[i] += c[i]
            cache[(x, y)] = tuple(int(round(t / (SCALE * SCALE))) for t in total)
        return cache[(x, y)]

    return pixel


# --- the icon ---------------------------------------------------------------


def icon_pixel(size):
    cell = size // 8

    def pixel(x, y):
        if x % cell == cell - 1 or y % cell == cell - 1:
            return BLACK
        col, row = x // cell, y // cell
        return REJECT if row > 2 + (7 - col) * (7 - col) / 12.0 else ACCEPT

    return pixel


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "resources")
    os.makedirs(os.path.join(root, "BITMAP"), exist_ok=True)
    os.makedirs(os.path.join(root, "ICON"), exist_ok=True)
    with open(os.path.join(root, "BITMAP", "logo_keldro.bmp"), "wb") as f:
        f.write(bmp_bytes(160, 120, pattern_pixel))
    with open(os.path.join(root, "BITMAP", "logo_detector.bmp"), "wb") as f:
        f.write(bmp_bytes(160, 120, smooth(detector_colour, 160, 120)))
    with open(os.path.join(root, "ICON", "KELDRO.ico"), "wb") as f:
        f.write(ico_bytes([(16, icon_pixel(16)), (32, icon_pixel(32))]))


if __name__ == "__main__":
    main()
