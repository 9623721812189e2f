"""Checks the calendar grid's arithmetic written by the calendar test.

Each line is a case with the values our code computed; every disagreement
with datetime and calendar is printed, and the exit code is 1 if any.
"""
import calendar
import datetime
import sys


def sunday_column(d, first):
    return (d.isoweekday() % 7 - first) % 7


def main(path):
    bad = 0
    with open(path) as f:
        for line in f:
            parts = line.rstrip("\n").split("\t")
            kind = parts[0]
            if kind == "month":
                y, m, days, leap = map(int, parts[1:])
                want = (calendar.monthrange(y, m)[1], 1 if calendar.isleap(y) else 0)
                got = (days, leap)
            elif kind == "grid":
                y, m, d, first, lo, hi, col, row, start = map(int, parts[1:])
                day = datetime.date(y, m, d)
                month_start = day.replace(day=1)
                c = sunday_column(month_start, first)
                first_cell = month_start - datetime.timedelta(days=7 if c == 0 else c)
                last_cell = first_cell + datetime.timedelta(days=41)
                want = (first_cell.toordinal(), last_cell.toordinal(), sunday_column(day, first),
                        (day - first_cell).days // 7, month_start.toordinal())
                got = (lo, hi, col, row, start)
            elif kind == "page":
                y, m, d, delta = map(int, parts[1:5])
                py, pm, pd = map(int, parts[5].split())
                n = y * 12 + (m - 1) + delta
                ty, tm = divmod(n, 12)
                tm += 1
                td = min(d, calendar.monthrange(ty, tm)[1])
                want = (ty, tm, td)
                got = (py, pm, pd)
            else:
                print("unknown line:", line.strip())
                bad += 1
                continue
            if want != got:
                print(line.strip(), "expected", want)
                bad += 1
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
