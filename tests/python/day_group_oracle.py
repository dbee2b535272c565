# N-day groups of day bars, from the calendar.
#
# stdin: one case a line, "<N> <break dates, comma-separated or -> <bar dates ...>",
# dates as YYYYMMDD, bars in ascending order.
# stdout: one line a case, the sizes of its groups in order.
#
# The rules: a group holds at most N bars. It ends early when the next bar
# comes more than N calendar days after the last one (more than 3 when N is
# 2, so that a weekend does not cut two-day groups). And it never spans a
# break date: a bar on or after a break date that falls after the previous
# bar's date starts a new group, whichever time of day the bars bear.
import sys
from datetime import date


def parse(d):
    return date(int(d[:4]), int(d[4:6]), int(d[6:]))


def groups(n, breaks, days):
    sizes = []
    size = 0
    for i, day in enumerate(days):
        if i > 0:
            prev = days[i - 1]
            gap = (day - prev).days
            too_far = gap > (3 if n == 2 else n)
            crossed = any(prev < b <= day for b in breaks)
            if size == n or too_far or crossed:
                sizes.append(size)
                size = 0
        size += 1
    if size:
        sizes.append(size)
    return sizes


out = []
for line in sys.stdin:
    f = line.split()
    if not f:
        continue
    n = int(f[0])
    breaks = [] if f[1] == "-" else [parse(d) for d in f[1].split(",")]
    days = [parse(d) for d in f[2:]]
    out.append(" ".join(str(s) for s in groups(n, breaks, days)))
sys.stdout.write("\n".join(out) + "\n")
