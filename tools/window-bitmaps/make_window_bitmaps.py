#!/usr/bin/python3
"""Writes the main window's frame-button glyphs to resources/BITMAP.

Each is a 24-bit Windows bitmap of 16 x 16 pixels, rows bottom-up, three bytes
a pixel (B G R), rows already a multiple of 4 bytes:
  file header 14 bytes: "BM", file size, two reserved words 0, pixel offset 54
  info header 40 bytes: size 40, width 16, height 16, 1 plane, 24 bits,
                        no compression, image size 768, 0 pixels per metre, 0 colours
The background is silver, as that of the sound button's glyphs beside them: the
button takes it as transparent, so the light strokes stand on the black window.
"""
import os
import struct
import sys

INK = {".": (192, 192, 192), "k": (230, 230, 230)}

GLYPHS = {
    "minimize": [
        "................",
        "................",
        "................",
        "................",
        "................",
        "................",
        "................",
        "................",
        "................",
        "................",
        "................",
        "...kkkkkkkkkk...",
        "...kkkkkkkkkk...",
        "................",
        "................",
        "................",
    ],
    "maximize": [
        "................",
        "................",
        "...kkkkkkkkkk...",
        "...kkkkkkkkkk...",
        "...k........k...",
        "...k........k...",
        "...k........k...",
        "...k........k...",
        "...k........k...",
        "...k........k...",
        "...k........k...",
        "...k........k...",
        "...kkkkkkkkkk...",
        "................",
        "................",
        "................",
    ],
    "restore": [
        "................",
        "................",
        ".....kkkkkkkkk..",
        ".....kkkkkkkkk..",
        ".....k.......k..",
        "..kkkkkkkkk..k..",
        "..kkkkkkkkk..k..",
        "..k.......k..k..",
        "..k.......k..k..",
        "..k.......kkkk..",
        "..k.......k.....",
        "..k.......k.....",
        "..kkkkkkkkk.....",
        "................",
        "................",
        "................",
    ],
    "exit": [
        "................",
        "................",
        "...kk......kk...",
        "...kkk....kkk...",
        "....kkk..kkk....",
        ".....kkkkkk.....",
        "......kkkk......",
        "......kkkk......",
        ".....kkkkkk.....",
        "....kkk..kkk....",
        "...kkk....kkk...",
        "...kk......kk...",
        "................",
        "................",
        "................",
        "................",
    ],
}


def bitmap(rows):
    pixels = bytearray()
    for row in reversed(rows):
        for ch in row:
            r, g, b = INK[ch]
            pixels += bytes((b, g, r))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, 16, 16, 1, 24, 0, len(pixels), 0, 0, 0, 0)
    return header + info + bytes(pixels)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "resources", "BITMAP")
    for name, rows in GLYPHS.items():
        assert len(rows) == 16 and all(len(r) == 16 for r in rows), name
        with open(os.path.join(out, name + ".bmp"), "wb") as f:
            f.write(bitmap(rows))


if __name__ == "__main__":
    main()
