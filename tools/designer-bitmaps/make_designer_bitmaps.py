#!/usr/bin/python3
"""Writes the designer's own pictures to resources/BITMAP.

The same 4-bit bitmaps on an olive background as the image editor's icons
(tools/image-bitmaps writes them; its writer and palette are used here):
  FR_RADIO      a checked radio item of an owner-drawn menu: a dot
  FR_CHECK      a checked item of an owner-drawn menu: a tick
  FR_SCRIPT     drawn on an object that has script lines: a small page of code
  FR_HIGHLIGHT  drawn on a text object with a highlight condition: a marker
"""
import importlib.util
import os
import sys

_here = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location(
    "image_bitmaps", os.path.join(_here, "../image-bitmaps/make_image_bitmaps.py"))
image_bitmaps = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(image_bitmaps)

IMAGES = {
    "FR_RADIO": [
        "................",
        "................",
        "................",
        "................",
        "................",
        "......kkkk......",
        ".....kkkkkk.....",
        ".....kkkkkk.....",
        ".....kkkkkk.....",
        ".....kkkkkk.....",
        "......kkkk......",
        "................",
        "................",
        "................",
        "................",
        "................",
    ],
    "FR_CHECK": [
        "................",
        "................",
        "................",
        "................",
        "..........k.....",
        ".........kk.....",
        "....k...kkk.....",
        "....kk.kkk......",
        "....kkkkk.......",
        ".....kkk........",
        "......k.........",
        "................",
        "................",
        "................",
        "................",
        "................",
    ],
    "FR_SCRIPT": [
        "kkkkkkk.",
        "kwwwwwk.",
        "kwbbwwk.",
        "kwwbbwk.",
        "kwbbwwk.",
        "kwwwwwk.",
        "kkkkkkk.",
        "........",
    ],
    "FR_HIGHLIGHT": [
        "kkkkkkk.",
        "kyyyyyk.",
        "kyrryyk.",
        "kyrrryk.",
        "kyrryyk.",
        "kyyyyyk.",
        "kkkkkkk.",
        "........",
    ],
}


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(_here, "../../resources/BITMAP")
    for name, drawing in IMAGES.items():
        with open(os.path.join(out, name + ".bmp"), "wb") as f:
            f.write(image_bitmaps.bitmap(drawing))


if __name__ == "__main__":
    main()
