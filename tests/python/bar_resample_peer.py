# pandas beside the bar conversion benchmark, run interleaved with it.
# stdin: one bar per line, "<time ms> <open> <high> <low> <close> <volume> <amount>",
# then a line "end"; then one conversion name per line ("5min", "day" or
# "week"), for each of which the conversion runs once and
# "<ns> <bars out>" is written (ns of the conversion alone, by its own clock).
import sys
import time

import pandas as pd


def read_bars():
    rows = []
    for line in sys.stdin:
        line = line.strip()
        if line == "end":
            break
        if line:
            rows.append(line.split())
    return rows


rows = read_bars()
wall = pd.to_datetime([int(r[0]) for r in rows], unit="ms") + pd.Timedelta(hours=8)
frame = pd.DataFrame({
    "open": [float(r[1]) for r in rows], "high": [float(r[2]) for r in rows],
    "low": [float(r[3]) for r in rows], "close": [float(r[4]) for r in rows],
    "volume": [int(r[5]) for r in rows], "amount": [float(r[6]) for r in rows],
}, index=wall)
how = {"open": "first", "high": "max", "low": "min", "close": "last", "volume": "sum", "amount": "sum"}
rules = {"5min": "5min", "day": "D", "week": "W-SUN"}


def convert(rule):
    out = frame.resample(rule, closed="right", label="right").agg(how)
    return out.dropna(subset=["open"])


# Warm up: the first conversions pay for first-use work, and the heap settles
# into the sizes these conversions ask for.
for _ in range(3):
    for rule in rules.values():
        convert(rule)

for line in sys.stdin:
    name = line.strip()
    if name not in rules:
        print("-1 0", flush=True)
        continue
    start = time.perf_counter_ns()
    out = convert(rules[name])
    elapsed = time.perf_counter_ns() - start
    print("%d %d" % (elapsed, len(out)), flush=True)
