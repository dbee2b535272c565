# Times pandas on the bar conversions of the benchmark, as its baseline.
# stdin: one bar per line, "<time ms> <open> <high> <low> <close> <volume> <amount>".
# stdout: "<name> <best ns per conversion> <bars out>" for each of 5min, day, week.
import sys
import time

import pandas as pd

rows = [l.split() for l in sys.stdin.read().splitlines() if l.strip()]
wall = pd.to_datetime([int(r[0]) for r in rows], unit="ms") + pd.Timedelta(hours=8)
frame = pd.DataFrame({
    "open": [float(r[1]) for r in rows], "high": [float(r[2]) for r in rows],
    "low": [float(r[3]) for r in rows], "close": [float(r[4]) for r in rows],
    "volume": [int(r[5]) for r in rows], "amount": [float(r[6]) for r in rows],
}, index=wall)
how = {"open": "first", "high": "max", "low": "min", "close": "last", "volume": "sum", "amount": "sum"}


def convert(rule):
    out = frame.resample(rule, closed="right", label="right").agg(how)
    return out.dropna(subset=["open"])


for name, rule in (("5min", "5min"), ("day", "D"), ("week", "W-SUN")):
    best = None
    for _ in range(7):
        start = time.perf_counter()
        out = convert(rule)
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
    print("%s %d %d" % (name, int(best * 1e9), len(out)))
