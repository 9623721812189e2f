#!/usr/bin/python3
"""Writes the image editor's menu images and the blob editor's icons to resources/BITMAP.

Each is a 4-bit Windows bitmap, rows bottom-up and padded to 4 bytes:
  file header 14 bytes: "BM", file size, two reserved words 0, pixel offset 118
  info header 40 bytes: size 40, width, height (positive), 1 plane, 4 bits,
                        no compression, image size, 3780 pixels per metre x and y,
                        16 colours used, 16 important
  palette 64 bytes:     B G R 0 per entry, the sixteen standard colours
  pixels:               two palette indexes per byte, the left pixel in the high half
The background is olive (index 3): the menu images' bottom-left pixel, the colour
their image list takes as transparent, and the colour the blob icons name.
"""
import os
import struct
import sys

PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
    (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
    (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
# Characters of the drawings and their palette indexes.
INK = {".": 3, "k": 0, "m": 1, "G": 2, "b": 4, "t": 6, "s": 7, "g": 8, "r": 9, "y": 11, "B": 12, "w": 15}

MENU = {
    "CUT": [
        "................",
        "....k......k....",
        "....k......k....",
        "....kk....kk....",
        ".....k....k.....",
        ".....kk..kk.....",
        "......k..k......",
        ".......kk.......",
        ".......kk.......",
        "......b..b......",
        "....bbb..bbb....",
        "...b..b..b..b...",
        "...b..b..b..b...",
        "...b..b..b..b...",
        "....bb....bb....",
        "................",
    ],
    "COPY": [
        "................",
        ".kkkkkkk........",
        ".kwwwwwkk.......",
        ".kwkkkwkwk......",
        ".kwwwwwkkkk.....",
        ".kwkkkwwwwk.....",
        ".kwwwkkkkkkkk...",
        ".kwkkkwkwwwwkk..",
        ".kwwwwwkwkkwkwk.",
        ".kkkkkkkwwwwkkkk",
        ".......kwkkkkwwk",
        ".......kwwwwwwwk",
        ".......kwkkkkkwk",
        ".......kwwwwwwwk",
        ".......kkkkkkkkk",
        "................",
    ],
    "PASTE": [
        "................",
        ".....kkkkk......",
        "..kkkksssskkk...",
        ".kmmkkkkkkkmmk..",
        ".kmmmmmmmmmmmk..",
        ".kmmmmmmmmmmmk..",
        ".kmmmmmkkkkkkkk.",
        ".kmmmmmkwwwwwwk.",
        ".kmmmmmkwkkkkwk.",
        ".kmmmmmkwwwwwwk.",
        ".kmmmmmkwkkkkwk.",
        ".kmmmmmkwwwwwwk.",
        ".kmmmmmkwkkkwwk.",
        "..kkkkkkwwwwwwk.",
        ".......kkkkkkkk.",
        "................",
    ],
    "DELETE": [
        "................",
        "................",
        "..rr.......rr...",
        "..rrr.....rrr...",
        "...rrr...rrr....",
        "....rrr.rrr.....",
        ".....rrrrr......",
        "......rrr.......",
        ".....rrrrr......",
        "....rrr.rrr.....",
        "...rrr...rrr....",
        "..rrr.....rrr...",
        "..rr.......rr...",
        "................",
        "................",
        "................",
    ],
    "LOAD": [
        "................",
        "................",
        "..........kkk...",
        ".........k...k.k",
        "..............kk",
        ".kkk.........kkk",
        "kwywk...........",
        "kywywkkkkkkkk...",
        "kwywywywywywk...",
        "kywywywkkkkkkkkk",
        "kwywywkmmmmmmmmk",
        "kywywkmmmmmmmmk.",
        "kwywkmmmmmmmmk..",
        "kywkmmmmmmmmk...",
        "kkkkkkkkkkkk....",
        "................",
    ],
    "SAVE": [
        "................",
        ".kkkkkkkkkkkkkk.",
        ".kbkwwwwwwwwkbk.",
        ".kbkwwwwwwwwkkk.",
        ".kbkwwwwwwwwkbk.",
        ".kbkwwwwwwwwkbk.",
        ".kbkwwwwwwwwkbk.",
        ".kbbkkkkkkkkbbk.",
        ".kbbbbbbbbbbbbk.",
        ".kbbkkkkkkkkbbk.",
        ".kbbkkkkkkwwbbk.",
        ".kbbkkkkkkwwbbk.",
        ".kbbkkkkkkwwbbk.",
        "..kkkkkkkkkkkkk.",
        "................",
        "................",
    ],
}

BLOB = {
    "BLOB": [
        "..................",
        "..................",
        "..kkkkkkkkkkkkkk..",
        "..kssssssssssssk..",
        "..ksGGsGsGGsGGsk..",
        "..ksGsGsGsGsGssk..",
        "..ksGGsGsGsGGssk..",
        "..kssssssssssssk..",
        "..ksGsGsGGsGsGsk..",
        "..ksGsGsGsGsGGsk..",
        "..ksGGsGsGsGsGsk..",
        "..kssssssssssssk..",
        "..kkkkkkkkkkkkkk..",
        "..................",
        "..................",
        "..................",
    ],
    "MEMO": [
        "..................",
        "...kkkkkkkkkkk....",
        "...kwwwwwwwwwkk...",
        "...kwkkkkkkwwkwk..",
        "...kwwwwwwwwwkkkk.",
        "...kwkkkkkkkkwwwk.",
        "...kwwwwwwwwwwwwk.",
        "...kwkkkkkkkkkwwk.",
        "...kwwwwwwwwwwwwk.",
        "...kwkkkkkkkkwwwk.",
        "...kwwwwwwwwwwwwk.",
        "...kwkkkkkkwwwwwk.",
        "...kwwwwwwwwwwwwk.",
        "...kkkkkkkkkkkkkk.",
        "..................",
        "..................",
    ],
    "PICT": [
        "..................",
        "..................",
        ".kkkkkkkkkkkkkkkk.",
        ".kBBBBBBBBBBBBBBk.",
        ".kBBBBBBBBBByyBBk.",
        ".kBBBBBBBBByyyyBk.",
        ".kBBBBGBBBBByyBBk.",
        ".kBBBGGGBBBBBBBBk.",
        ".kBBGGGGGBBBGBBBk.",
        ".kBGGGGGGGBGGGBBk.",
        ".kGGGGGGGGGGGGGBk.",
        ".kGGGGGGGGGGGGGGk.",
        ".kkkkkkkkkkkkkkkk.",
        "..................",
        "..................",
        "..................",
    ],
    "OLE": [
        "..................",
        "..kkkkkkkk........",
        "..krrrrrrk........",
        "..krrrrrrk........",
        "..krrrrrrk........",
        "..krrrkkkkkkkk....",
        "..krrrkttttttk....",
        "..kkkkkttttttk....",
        "......kttttttk....",
        "......kttkkkkkkkk.",
        "......kttkyyyyyyk.",
        "......kkkkyyyyyyk.",
        "..........yyyyyyk.",
        "..........kkkkkkk.",
        "..................",
        "..................",
    ],
}


def empty(drawing):
    """The outline of a drawing in gray: the icon of an empty value."""
    h, w = len(drawing), len(drawing[0])
    out = []
    for y in range(h):
        row = ""
        for x in range(w):
            c = drawing[y][x]
            if c == ".":
                row += "."
                continue
            edge = any(
                not (0 <= x + dx < w and 0 <= y + dy < h) or drawing[y + dy][x + dx] == "."
                for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))
            )
            row += "g" if edge else "."
        out.append(row)
    return out


def bitmap(drawing):
    height, width = len(drawing), len(drawing[0])
    assert all(len(r) == width for r in drawing)
    assert drawing[height - 1][0] == "."
    row = ((width + 1) // 2 + 3) // 4 * 4
    pixels = bytearray()
    for y in reversed(range(height)):
        idx = [INK[c] for c in drawing[y]] + [0]
        line = bytes((idx[x] << 4) | (idx[x + 1] if x + 1 < width else 0) for x in range(0, width, 2))
        pixels += line + bytes(row - len(line))
    palette = b"".join(bytes([b, g, r, 0]) for (r, g, b) in PALETTE)
    offset = 14 + 40 + len(palette)
    header = b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 4, 0, len(pixels), 3780, 3780, 16, 16)
    return header + info + palette + bytes(pixels)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "../../resources/BITMAP")
    images = {"CXMENUIMAGE_" + n: d for n, d in MENU.items()}
    for n, d in BLOB.items():
        images["CXBMBLOB_" + n] = d
        images["CXBMBLOB_" + n + "_NULL"] = empty(d)
    for name, drawing in images.items():
        with open(os.path.join(out, name + ".bmp"), "wb") as f:
            f.write(bitmap(drawing))


if __name__ == "__main__":
    main()
