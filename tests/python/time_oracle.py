# Calendar oracle of the time helpers, from Python's datetime at UTC+8.
# stdin: one instant per line (int ms since 1970-01-01 UTC).
# stdout per instant: "<YYYYMMDD> <HHMMSS> <weekday 0=Sunday> <ms of the second's start>"
import sys
from datetime import datetime, timedelta

# Local wall time at UTC+8, as naive datetimes (so that 0001-01-01 at UTC+8,
# which is still year 0 in UTC, stays representable).
EPOCH_AT_UTC8 = datetime(1970, 1, 1, 8)

out = []
for line in sys.stdin.read().split():
    ms = int(line)
    t = EPOCH_AT_UTC8 + timedelta(milliseconds=ms)
    date = t.year * 10000 + t.month * 100 + t.day
    hms = t.hour * 10000 + t.minute * 100 + t.second
    weekday = (t.isoweekday()) % 7
    start = ms - ms % 1000  # Python's % floors: the start of the second
    out.append("%d %06d %d %d" % (date, hms, weekday, start))
sys.stdout.write("\n".join(out) + "\n")
