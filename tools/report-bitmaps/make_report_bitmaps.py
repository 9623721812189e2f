#!/usr/bin/python3
"""Writes the pictures of the report's add-in objects to resources/BITMAP.

The same 4-bit bitmaps on an olive background as the image editor's icons
(tools/image-bitmaps writes them; its writer and palette are used here):
  FR_SHAPE          the shape object's button: a rectangle and an ellipse
  FR_ROUNDRECTVIEW  the rounded rectangle's button: a text box with a shadow
  FR_CHECKBOXVIEW   the check box's button: a ticked box
  FR_EMPTY          drawn where a picture or embedded document has nothing to show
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
    "FR_SHAPE": [
        "................",
        ".rrrrrrrrr......",
        ".rmmmmmmmr......",
        ".rmmmmmmmr......",
        ".rmmmmmmmr......",
        ".rmmmmmbbbbb....",
        ".rmmmmbBBBBBb...",
        ".rmmmbBBBBBBBb..",
        ".rrrrbBBBBBBBb..",
        "....bBBBBBBBBBb.",
        "....bBBBBBBBBBb.",
        "....bBBBBBBBBBb.",
        ".....bBBBBBBBb..",
        ".....bBBBBBBBb..",
        "......bBBBBBb...",
        ".......bbbbb....",
    ],
    "FR_ROUNDRECTVIEW": [
        "................",
        "................",
        "...kkkkkkkkkk...",
        "..kwwwwwwwwwwk..",
        ".kwwwwwwwwwwwwk.",
        ".kwwkkkkkkkwwwkg",
        ".kwwwwwwwwwwwwkg",
        ".kwwkkkkkkkkwwkg",
        ".kwwwwwwwwwwwwkg",
        ".kwwkkkkkwwwwwkg",
        ".kwwwwwwwwwwwwkg",
        "..kwwwwwwwwwwkgg",
        "...kkkkkkkkkkgg.",
        "....gggggggggg..",
        "................",
        "................",
    ],
    "FR_CHECKBOXVIEW": [
        "................",
        "................",
        "..gggggggggggg..",
        "..gkkkkkkkkkkw..",
        "..gkwwwwwwwwsw..",
        "..gkwwwwwwkwsw..",
        "..gkwwwwwkkwsw..",
        "..gkwkwwkkkwsw..",
        "..gkwkkkkkwwsw..",
        "..gkwkkkkwwwsw..",
        "..gkwwkkwwwwsw..",
        "..gkwwwwwwwwsw..",
        "..gkssssssssssw.",
        "..gwwwwwwwwwwww.",
        "................",
        "................",
    ],
    "FR_EMPTY": [
        "gggggggggggggggg",
        "gwwwwwwwwwwwwwwg",
        "gwwwwwwwwwyyywwg",
        "gwwwwwwwwyyyyywg",
        "gwwwwwwwwyyyyywg",
        "gwwwwwwwwwyyywwg",
        "gwwwwGwwwwwwwwwg",
        "gwwwGGGwwwwwwwwg",
        "gwwGGGGGwwwGwwwg",
        "gwGGGGGGGwGGGwwg",
        "gGGGGGGGGGGGGGwg",
        "gGGGGGGGGGGGGGGg",
        "gggggggggggggggg",
        "................",
    ],
}


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(_here, "../../resources/BITMAP")
    for name, drawing in IMAGES.items():
        with open(os.path.join(out, name + ".bmp"), "wb") as f:
            f.write(image_bitmaps.bitmap(drawing))


if __name__ == "__main__":
    main()
