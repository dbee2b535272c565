# pandas beside the bar conversion benchmark, run interleaved with it.
# stdin: one bar per line, "<time ms> <open> <high> <low> <close> <volume> <amount>",
# then a line "end"; then one conversion name per line ("5min", "day" or
# "week"), for each of which the conversion runs once and
# "<ns> <bars out>" is written (ns of the conversion alone, by its own clock).
import pandas as pd

import timedpeer


rows = timedpeer.read_block()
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


timedpeer.serve({name: (lambda rule=rule: convert(rule)) for name, rule in rules.items()})
