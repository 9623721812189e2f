"""Reference answers for the time editor's texts.

Reads lines "seconds<TAB>format<TAB>24h<TAB>text<TAB>seconds read back" from
the file named by argv[1] and prints every line where the text differs from
Python's datetime formatting of that time of day, or where the seconds read
back from the text differ from the seconds the text shows. Formats: 0 hours,
minutes and seconds; 1 hours and minutes; 2 hours. The 12-hour texts end in
" AM" or " PM".
"""
import datetime
import sys

PATTERNS = {(0, 1): "%H:%M:%S", (1, 1): "%H:%M", (2, 1): "%H",
            (0, 0): "%I:%M:%S %p", (1, 0): "%I:%M %p", (2, 0): "%I %p"}
# The seconds a text keeps of a time of day.
KEPT = {0: 1, 1: 60, 2: 3600}


def main():
    bad = 0
    with open(sys.argv[1]) as lines:
        for line in lines:
            seconds, fmt, h24, text, back = line.rstrip("\n").split("\t")
            seconds, fmt, h24, back = int(seconds), int(fmt), int(h24), int(back)
            t = (datetime.datetime(2000, 1, 1) + datetime.timedelta(seconds=seconds)).time()
            expected = t.strftime(PATTERNS[(fmt, h24)])
            kept = seconds - seconds % KEPT[fmt]
            if text != expected or back != kept:
                print(f"{seconds} format {fmt} 24h {h24}: {text!r} read {back}; expected {expected!r} read {kept}")
                bad += 1
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
