"""Reference answers for the date routines of the editors.

Reads lines "kind<TAB>arguments...<TAB>engine answer" from the file named by
argv[1] and prints every line whose answer differs from Python's datetime
and calendar. Serial days count from 1899-12-30 (serial 0; 1900-01-01 is 2).
Kinds:
  serial Y M D -> S            the serial of a date
  decode S -> Y M D            the date of a serial
  addmonths Y M Delta -> Y M   a month moved by Delta months
  days Y M -> N                days in the month
  leap Y -> 0/1
  clamp Y M D -> D             the day cut into the month
  smart S word -> S            a smart word read on the day of serial S
"""
import calendar
import datetime
import sys

EPOCH = datetime.date(1899, 12, 30)
WEEKDAYS = ["Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"]
ORDINALS = ["first", "second", "third", "fourth", "fifth", "sixth", "seventh"]


def serial(d):
    return (d - EPOCH).days


def smart(today_serial, text):
    today = EPOCH + datetime.timedelta(days=today_serial)
    w = (today.weekday() + 1) % 7  # 0 = Sunday
    word, _, offset = text.partition("+")
    word = word.strip()
    if word == "today":
        d = today
    elif word == "yesterday":
        d = today - datetime.timedelta(days=1)
    elif word == "tomorrow":
        d = today + datetime.timedelta(days=1)
    elif word in WEEKDAYS:
        d = today + datetime.timedelta(days=(WEEKDAYS.index(word) - w) % 7)
    elif word in ORDINALS:
        d = today - datetime.timedelta(days=w) + datetime.timedelta(days=ORDINALS.index(word))
    elif word == "bom":
        d = today.replace(day=1)
    elif word == "eom":
        d = today.replace(day=calendar.monthrange(today.year, today.month)[1])
    else:
        raise ValueError(word)
    if offset:
        d += datetime.timedelta(days=int(offset))
    return serial(d)


def answer(kind, args):
    a = [int(x) for x in args] if kind != "smart" else args
    if kind == "serial":
        return [serial(datetime.date(*a))]
    if kind == "decode":
        d = EPOCH + datetime.timedelta(days=a[0])
        return [d.year, d.month, d.day]
    if kind == "addmonths":
        total = a[0] * 12 + a[1] - 1 + a[2]
        return [total // 12, total % 12 + 1]
    if kind == "days":
        return [calendar.monthrange(a[0], a[1])[1]]
    if kind == "leap":
        return [int(calendar.isleap(a[0]))]
    if kind == "clamp":
        return [min(max(a[2], 1), calendar.monthrange(a[0], a[1])[1])]
    if kind == "smart":
        return [smart(int(a[0]), a[1])]
    raise ValueError(kind)


def main():
    with open(sys.argv[1]) as f:
        for line in f:
            fields = line.rstrip("\n").split("\t")
            kind, args, engine = fields[0], fields[1:-1], [int(x) for x in fields[-1].split()]
            ref = answer(kind, args)
            if ref != engine:
                print("%s %s: engine %s reference %s" % (kind, args, engine, ref))


if __name__ == "__main__":
    main()
