#!/usr/bin/python3
"""Writes the about page's two pictures and the program's icon.

  resources/RCDATA/logo_keldro.gif    457 x 80: a strip of a discrimination
                                      pattern, accepted (green) and rejected
                                      (grey) cells, "KELDRO" in rejected cells
  resources/RCDATA/logo_detector.gif  196 x 109: a detector drawn in lines:
                                      search coil, shaft, control box, handle
  resources/ICON/KELDRO.ico           the notification-area icon: a small
                                      pattern of the same colours, 16 x 16
                                      and 32 x 32

The pictures are GIF89a files as the main window keeps them: "GIF89a", a
256-entry global colour table (the picture's colours, then black), one
image without any extension, not interlaced, LZW minimum code size 8 and
the code stream in sub-blocks of 255 bytes (the last one shorter). Codes
grow from 9 bits as the table fills; before it passes 4093 entries a clear
code starts it again.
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


def lzw_codes(pixels):
    """The GIF code stream of 8-bit pixels as (code, width in bits) pairs."""
    clear, end = 256, 257
    codes = [(clear, 9)]
    table, next_code, size = {}, 258, 9
    current = None
    for p in pixels:
        if current is None:
            current = p
            continue
        key = (current, p)
        if key in table:
            current = table[key]
            continue
        codes.append((current, size))
        if next_code > 4093:
            # A full table: start again, as a reader expects, from 9 bits.
            codes.append((clear, size))
            table, next_code, size = {}, 258, 9
        else:
            table[key] = next_code
            # A reader adds this entry one code later: it widens its codes
            # once the entry 2^size exists, so the next code already is wider.
            if next_code == 1 << size and size < 12:
                size += 1
            next_code += 1
        current = p
    if current is not None:
        codes.append((current, size))
    codes.append((end, size))
    return codes


def gif_bytes(width, height, pixel):
    """A GIF89a file of one image; pixel(x, y) gives (r, g, b), y from the top."""
    colours, index, pixels = [], {}, []
    for y in range(height):
        for x in range(width):
            c = pixel(x, y)
            if c not in index:
                if len(colours) == 256:
                    raise ValueError("more than 256 colours")
                index[c] = len(colours)
                colours.append(c)
            pixels.append(index[c])
    colours += [BLACK] * (256 - len(colours))
    bits, bit_count = 0, 0
    stream = bytearray()
    for code, size in lzw_codes(pixels):
        bits |= code << bit_count
        bit_count += size
        while bit_count >= 8:
            stream.append(bits & 0xFF)
            bits >>= 8
            bit_count -= 8
    if bit_count:
        stream.append(bits & 0xFF)
    blocks = bytearray([8])
    for i in range(0, len(stream), 255):
        chunk = stream[i:i + 255]
        blocks += bytes([len(chunk)]) + chunk
    blocks.append(0)
    background = index.get(BLACK, 0)
    screen = struct.pack("<6sHHBBB", b"GIF89a", width, height, 0xF7, background, 0)
    table = b"".join(bytes(c) for c in colours)
    image = b"\x2C" + struct.pack("<HHHHB", 0, 0, width, height, 0)
    return screen + table + image + bytes(blocks) + b"\x3B"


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

BANNER_WIDTH, BANNER_HEIGHT = 457, 80
COLS, ROWS, CELL = 75, 13, 6  # 5 pixels of cell and a 1-pixel gap
LETTERS = {
    "K": ["x...x", "x..x.", "x.x..", "xx...", "x.x..", "x..x.", "x...x"],
    "E": ["xxxxx", "x....", "x....", "xxxx.", "x....", "x....", "xxxxx"],
    "L": ["x....", "x....", "x....", "x....", "x....", "x....", "xxxxx"],
    "D": ["xxxx.", "x...x", "x...x", "x...x", "x...x", "x...x", "xxxx."],
    "R": ["xxxx.", "x...x", "x...x", "xxxx.", "x.x..", "x..x.", "x...x"],
    "O": [".xxx.", "x...x", "x...x", "x...x", "x...x", "x...x", ".xxx."],
}
WORD = "KELDRO"
WORD_LEFT, WORD_TOP = (COLS - (6 * len(WORD) - 1)) // 2, 2


def rejected(col, row):
    # The ferrous side of a pattern: the bottom rows, rising to the left.
    if row > 7.5 + 5.0 * (col / float(COLS)) ** 0.6:
        return True
    # The name in the accepted part.
    kx, ky = col - WORD_LEFT, row - WORD_TOP
    if kx < 0 or ky < 0 or ky >= 7 or kx % 6 == 5 or kx // 6 >= len(WORD):
        return False
    return LETTERS[WORD[kx // 6]][ky][kx % 6] == "x"


def pattern_pixel(x, y):
    left = (BANNER_WIDTH - COLS * CELL) // 2 + 1
    top = (BANNER_HEIGHT - ROWS * CELL) // 2 + 1
    cx, cy = x - left, y - top
    if cx < 0 or cy < 0:
        return BLACK
    col, row = cx // CELL, cy // CELL
    if col >= COLS or row >= ROWS or cx % CELL == CELL - 1 or cy % CELL == CELL - 1:
        return BLACK
    return REJECT if rejected(col, row) else ACCEPT


# --- the detector picture ---------------------------------------------------

SCALE = 4
# The drawing below is laid out on 160 x 120; the picture shows it scaled to
# its height, centred across its width.
DETECTOR_WIDTH, DETECTOR_HEIGHT = 196, 109
DRAWING_SCALE = DETECTOR_HEIGHT / 120.0
DRAWING_LEFT = (DETECTOR_WIDTH - 160 * DRAWING_SCALE) / 2


# The shaft from the coil's middle up to the arm cuff; positions along it
# (0 at the coil, 1 at the cuff) and across it, in pixels.
SHAFT_A, SHAFT_B = (40.0, 96.0), (136.0, 22.0)


def along_across(x, y):
    dx, dy = SHAFT_B[0] - SHAFT_A[0], SHAFT_B[1] - SHAFT_A[1]
    length = (dx * dx + dy * dy) ** 0.5
    ux, uy = dx / length, dy / length
    px, py = x - SHAFT_A[0], y - SHAFT_A[1]
    return (px * ux + py * uy) / length, -px * uy + py * ux


def detector_colour(px, py):
    x, y = (px - DRAWING_LEFT) / DRAWING_SCALE, py / DRAWING_SCALE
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
    os.makedirs(os.path.join(root, "RCDATA"), exist_ok=True)
    os.makedirs(os.path.join(root, "ICON"), exist_ok=True)
    with open(os.path.join(root, "RCDATA", "logo_keldro.gif"), "wb") as f:
        f.write(gif_bytes(BANNER_WIDTH, BANNER_HEIGHT, pattern_pixel))
    with open(os.path.join(root, "RCDATA", "logo_detector.gif"), "wb") as f:
        f.write(gif_bytes(DETECTOR_WIDTH, DETECTOR_HEIGHT, smooth(detector_colour, DETECTOR_WIDTH, DETECTOR_HEIGHT)))
    with open(os.path.join(root, "ICON", "KELDRO.ico"), "wb") as f:
        f.write(ico_bytes([(16, icon_pixel(16)), (32, icon_pixel(32))]))


if __name__ == "__main__":
    main()
