#!/usr/bin/python3
"""Writes the record navigator's glyph strip to resources/BITMAP/CXNAVIGATORBUTTONS.bmp.

A 16-colour Windows bitmap, 180 x 11, rows bottom-up, each row padded to 4 bytes:
  file header 14 bytes: "BM", file size, two reserved words 0, pixel offset 118
  info header 40 bytes: size 40, width 180, height 11 (positive), 1 plane, 4 bits,
                        no compression, image size, 3780 pixels per metre x and y,
                        16 colours used, 16 important
  palette 64 bytes:     B G R 0 per entry, the sixteen standard colours
                        (0 black, 3 olive RGB(80,80,00), 4 navy, 9 red, ...)
  pixels:               two palette indices per byte, high nibble first
Glyph i fills columns 12i .. 12i+11, in button order; olive is the background,
which the image list draws transparent.
"""
import os
import struct
import sys

PALETTE = [
    (0x00, 0x00, 0x00), (0x80, 0x00, 0x00), (0x00, 0x80, 0x00), (0x80, 0x80, 0x00),
    (0x00, 0x00, 0x80), (0x80, 0x00, 0x80), (0x00, 0x80, 0x80), (0xC0, 0xC0, 0xC0),
    (0x80, 0x80, 0x80), (0xFF, 0x00, 0x00), (0x00, 0xFF, 0x00), (0xFF, 0xFF, 0x00),
    (0x00, 0x00, 0xFF), (0xFF, 0x00, 0xFF), (0x00, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
]  # (R, G, B)
OLIVE = 3
INK = {".": OLIVE, "#": 0, "n": 4, "r": 1, "g": 2, "w": 15}

# Eleven rows of twelve characters each, in button order.
GLYPHS = [
    # First
    ["............",
     "............",
     "..##.....#..",
     "..##....##..",
     "..##...###..",
     "..##..####..",
     "..##...###..",
     "..##....##..",
     "..##.....#..",
     "............",
     "............"],
    # PriorPage
    ["............",
     "............",
     "......#....#",
     ".....##...##",
     "....###..###",
     "...####.####",
     "....###..###",
     ".....##...##",
     "......#....#",
     "............",
     "............"],
    # Prior
    ["............",
     "............",
     ".......#....",
     "......##....",
     ".....###....",
     "....####....",
     ".....###....",
     "......##....",
     ".......#....",
     "............",
     "............"],
    # Next
    ["............",
     "............",
     "....#.......",
     "....##......",
     "....###.....",
     "....####....",
     "....###.....",
     "....##......",
     "....#.......",
     "............",
     "............"],
    # NextPage
    ["............",
     "............",
     "#....#......",
     "##...##.....",
     "###..###....",
     "####.####...",
     "###..###....",
     "##...##.....",
     "#....#......",
     "............",
     "............"],
    # Last
    ["............",
     "............",
     "..#.....##..",
     "..##....##..",
     "..###...##..",
     "..####..##..",
     "..###...##..",
     "..##....##..",
     "..#.....##..",
     "............",
     "............"],
    # Insert
    ["............",
     "............",
     ".....##.....",
     ".....##.....",
     ".....##.....",
     "..########..",
     "..########..",
     ".....##.....",
     ".....##.....",
     ".....##.....",
     "............"],
    # Delete
    ["............",
     "............",
     "............",
     "............",
     "............",
     "..########..",
     "..########..",
     "............",
     "............",
     "............",
     "............"],
    # Edit
    ["............",
     "............",
     "............",
     ".....##.....",
     "....####....",
     "...######...",
     "..########..",
     ".##########.",
     "............",
     "............",
     "............"],
    # Post
    ["............",
     "............",
     "..........#.",
     ".........##.",
     "........##..",
     ".#.....##...",
     ".##...##....",
     "..##.##.....",
     "...###......",
     "....#.......",
     "............"],
    # Cancel
    ["............",
     "............",
     "..##....##..",
     "...##..##...",
     "....####....",
     ".....##.....",
     "....####....",
     "...##..##...",
     "..##....##..",
     "............",
     "............"],
    # Refresh
    ["............",
     "....####.#..",
     "...#....##..",
     "..#....###..",
     "..#.........",
     "..#......#..",
     "..#......#..",
     "...#.....#..",
     "..###...#...",
     "..##.###....",
     "..#........."],
    # SaveBookmark
    ["............",
     "..#######...",
     "..#nnnnn#...",
     "..#nnnnn#...",
     "..#nnnnn#.#.",
     "..#nnnnn#.#.",
     "..#nn#nn####",
     "..#n#.#n#.#.",
     "..##...##.#.",
     "..#.....#...",
     "............"],
    # GotoBookmark
    ["............",
     "..#######...",
     "..#nnnnn#...",
     "..#nnnnn#.#.",
     "..#nnnnn#.##",
     "..#nnnnn####",
     "..#nn#nn#.##",
     "..#n#.#n#.#.",
     "..##...##...",
     "..#.....#...",
     "............"],
    # Filter
    ["............",
     ".##########.",
     "..#......#..",
     "...#....#...",
     "....#..#....",
     ".....##.....",
     ".....##.....",
     ".....##.....",
     ".....##.....",
     ".....##.....",
     "............"],
]

WIDTH, HEIGHT, GLYPH = 180, 11, 12


def pixels():
    rows = []
    for y in range(HEIGHT):
        row = []
        for g in GLYPHS:
            line = g[y][:GLYPH].ljust(GLYPH, ".")
            row.extend(INK[c] for c in line)
        rows.append(row)
    return rows


def bitmap():
    assert len(GLYPHS) == 15 and all(len(g) == HEIGHT for g in GLYPHS)
    stride = ((WIDTH * 4 + 31) // 32) * 4
    body = b""
    for row in reversed(pixels()):
        data = bytes((row[x] << 4) | (row[x + 1] if x + 1 < WIDTH else 0) for x in range(0, WIDTH, 2))
        body += data.ljust(stride, b"\0")
    palette = b"".join(bytes((b, g, r, 0)) for (r, g, b) in PALETTE)
    offset = 14 + 40 + len(palette)
    head = struct.pack("<2sIHHI", b"BM", offset + len(body), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 4, 0, len(body), 3780, 3780, 16, 16)
    return head + info + palette + body


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "resources", "BITMAP", "CXNAVIGATORBUTTONS.bmp")
    with open(out, "wb") as f:
        f.write(bitmap())


if __name__ == "__main__":
    main()
