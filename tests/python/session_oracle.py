# Oracle of moving trading sections onto another day, from Python's datetime
# at UTC+8. stdin, one case a line: "<day ms> <bound ms> <bound ms> ..." (the
# bounds of the sections in order, open and close alternating).
# stdout, one line a case: the moved bounds. Each bound keeps its time of day
# (to the millisecond) and its whole-day offset from the date of the first
# bound, when that offset is positive; otherwise it lands on the day itself.
import sys
from datetime import datetime, timedelta

EPOCH_AT_UTC8 = datetime(1970, 1, 1, 8)


def local(ms):
    return EPOCH_AT_UTC8 + timedelta(milliseconds=ms)


def ms_of(dt):
    return (dt - EPOCH_AT_UTC8) // timedelta(milliseconds=1)


out = []
for line in sys.stdin.read().splitlines():
    values = [int(v) for v in line.split()]
    if not values:
        continue
    day = local(values[0]).date()
    base = local(values[1]).date()
    moved = []
    for v in values[1:]:
        t = local(v)
        offset = (t.date() - base).days
        target = datetime.combine(day, t.time()) + timedelta(days=max(offset, 0))
        moved.append(ms_of(target))
    out.append(" ".join(str(v) for v in moved))
sys.stdout.write("\n".join(out) + "\n")
