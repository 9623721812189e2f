"""What the program left in its directory after a close, read by readers of
their own: the backup archive and the pattern archive with dbfread, the
settings file with configparser. One line per value; exits non-zero when a
reader is missing or a file cannot be read, so that the caller fails.

    journey_readers.py DIRECTORY
"""
import configparser
import os
import sys

import dbfread

directory = sys.argv[1]


def table(name):
    return dbfread.DBF(os.path.join(directory, name), load=True, lowernames=True,
                       char_decode_errors="strict")


def pattern(value):
    """A pattern's text from its blob. dbfread takes the dBase IV memo length
    word, which counts the block's 8-byte prefix, as the data length, so up to
    8 bytes of the block's filler follow the 1750 characters."""
    text = value.decode("ascii")
    head, tail = text[:1750], text[1750:]
    assert len(tail) <= 8 and not tail.strip("\0 \x1a"), repr(tail)
    return head


backup = table("backup.dbf")
print("backup records", len(backup.records))
for record in backup.records:
    print("name", record["name"])
    print("contrast", record["contrast"])
    print("volume gains", *(record["avolgain" + k] for k in ("", "1", "2", "3", "4")))
    for field in ("patternsf", "patternmy1", "patterncm"):
        print(field, pattern(record[field]))
print("pattern archive records", len(table("patterns.dbf").records))

settings = configparser.ConfigParser(strict=False)
settings.optionxform = str
try:
    settings.read(os.path.join(directory, "Keldro.ini"))
except configparser.ParsingError:
    pass  # each grid layout section opens with an empty key; the rest is read
main, editor = settings["frmMain"], settings["frmPattern"]
print("frmMain", main["ClientWidth"], main["ClientHeight"], main["readonly"])
print("frmPattern", editor["ClientWidth"], editor["ClientHeight"])
