# Oracle of the Monday adjustment of record times, from Python's datetime.
# Reads one instant per line on standard input: either milliseconds since
# 1970-01-01 UTC, or "@YYYY-MM-DDTHH:MM:SS.mmm" read as a time at UTC+8.
# Writes "<ms> <adjusted ms>" per line: the instant minus two days when it
# falls on a Monday before 08:00 at UTC+8, else the instant unchanged.
import datetime
import sys

UTC8 = datetime.timezone(datetime.timedelta(hours=8))
EPOCH = datetime.datetime(1970, 1, 1, tzinfo=datetime.timezone.utc)
TWO_DAYS_MS = 2 * 86400 * 1000


def to_ms(moment):
    delta = moment - EPOCH
    return (delta.days * 86400 + delta.seconds) * 1000 + delta.microseconds // 1000


for line in sys.stdin:
    line = line.strip()
    if not line:
        continue
    if line.startswith("@"):
        local = datetime.datetime.strptime(line[1:], "%Y-%m-%dT%H:%M:%S.%f").replace(tzinfo=UTC8)
        ms = to_ms(local)
    else:
        ms = int(line)
        local = (EPOCH + datetime.timedelta(milliseconds=ms)).astimezone(UTC8)
    adjusted = ms - TWO_DAYS_MS if local.weekday() == 0 and local.hour < 8 else ms
    print(ms, adjusted)
