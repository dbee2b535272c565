# Oracle of the history splitter's chunk tables, from Python's datetime.
# argv: target dates YYYYMMDD. stdout per date and period, one line:
#   "<date> <period ms> <start>,<end> <start>,<end> ..."
# Bounds are the seconds since 1970-01-01 UTC of local midnight at UTC+8; the
# last end of a non-empty table is 2147483647.
import calendar
import sys
from datetime import date, timedelta

OPEN_END = 2147483647


def sec(d):
    return calendar.timegm(d.timetuple()) - 8 * 3600


def add_months(d, n):
    # Only ever called on the first day of a month.
    assert d.day == 1
    m = d.year * 12 + (d.month - 1) + n
    return date(m // 12, m % 12 + 1, 1)


def one_second(t):
    chunks = []
    for i in range(7, 0, -1):
        chunks.append((sec(t - timedelta(days=7 * i)), sec(t - timedelta(days=7 * (i - 1)))))
    base = sec(t)
    marks = [0, 10 * 3600 + 30 * 60, 12 * 3600, 14 * 3600, 24 * 3600]
    for a, b in zip(marks, marks[1:]):
        chunks.append((base + a, base + b))
    return chunks


def one_minute(t):
    monday = t - timedelta(days=t.weekday())  # weekday(): Monday is 0
    chunks = []
    for i in range(5, 0, -1):
        chunks.append((sec(monday - timedelta(days=7 * i)), sec(monday - timedelta(days=7 * (i - 1)))))
    d = monday
    while d <= t:
        chunks.append((sec(d), sec(d + timedelta(days=1))))
        d += timedelta(days=1)
    return chunks


def five_minutes(t):
    first = date(t.year, t.month, 1)
    chunks = []
    for i in range(5, 0, -1):
        start = add_months(first, -i)
        chunks.append((sec(start), sec(add_months(start, 1))))
    d = first
    while d <= t:
        chunks.append((sec(d), sec(d + timedelta(days=7))))
        d += timedelta(days=7)
    return chunks


def one_day(t):
    chunks = []
    d = date(1990, 1, 1)
    while d.year < t.year and date(d.year + 3, 1, 1) < t:
        chunks.append((sec(d), sec(date(d.year + 3, 1, 1))))
        d = date(d.year + 3, 1, 1)
    if not chunks:
        return chunks
    while d <= t:
        chunks.append((sec(d), sec(add_months(d, 3))))
        d = add_months(d, 3)
    return chunks


out = []
for arg in sys.argv[1:]:
    t = date(int(arg[:4]), int(arg[4:6]), int(arg[6:8]))
    for period, build in ((1000, one_second), (60000, one_minute), (300000, five_minutes),
                          (86400000, one_day)):
        chunks = build(t)
        if chunks:
            chunks[-1] = (chunks[-1][0], OPEN_END)
        out.append("%s %d %s" % (arg, period, " ".join("%d,%d" % c for c in chunks)))
sys.stdout.write("\n".join(out) + "\n")
