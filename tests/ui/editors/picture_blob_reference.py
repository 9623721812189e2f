"""Reference reading of pictures stored in blob fields.

Reads lines "file<TAB>header<TAB>width<TAB>height<TAB>tolerance<TAB>pixels"
from the file named by argv[1]: a field's bytes saved in file, whether they
start with the 8-byte graphic header (1 / 0x0100 / length - 8, little-endian),
the picture's size, the largest difference allowed in any colour channel
(0 for a bitmap, more for a JPEG) and the picture's pixels as RRGGBB words,
row by row. Prints every line whose bytes PIL decodes to another size or to
pixels further apart than the tolerance.
"""
import io
import struct
import sys

from PIL import Image


def main():
    bad = 0
    with open(sys.argv[1]) as f:
        for line in f:
            name, header, w, h, tol, pixels = line.rstrip("\n").split("\t")
            data = open(name, "rb").read()
            if header == "1":
                count, kind, size = struct.unpack("<HHI", data[:8])
                if (count, kind, size) != (1, 0x0100, len(data) - 8):
                    print("%s: bad header %r" % (name, (count, kind, size)))
                    bad += 1
                    continue
                data = data[8:]
            img = Image.open(io.BytesIO(data)).convert("RGB")
            if img.size != (int(w), int(h)):
                print("%s: size %r, expected %sx%s" % (name, img.size, w, h))
                bad += 1
                continue
            want = [int(p, 16) for p in pixels.split()]
            worst = 0
            for i, (r, g, b) in enumerate(img.getdata()):
                p = want[i]
                worst = max(worst, abs(r - (p >> 16)), abs(g - ((p >> 8) & 255)), abs(b - (p & 255)))
            if worst > int(tol):
                print("%s: a channel differs by %d (at most %s)" % (name, worst, tol))
                bad += 1
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
