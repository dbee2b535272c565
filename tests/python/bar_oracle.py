# Bar period oracle, from pandas on wall times at UTC+8.
#
# stdin: a header line, then one bar per line: "<time ms> <open> <high> <low> <close> <volume> <amount>".
# Header "calendar <W|M|Q|H|Y>": one bar per calendar period (weeks Monday to
#   Sunday; half-years to 06-30 and 12-31), labelled with the period's last
#   millisecond, 23:59:59.999 at UTC+8 of its last day.
# Header "minutes <N> <open>-<close> ...": N-minute bars laid along the trading
#   sections (ms of the day at UTC+8; a section closing after 21:00 is a night
#   section, traded on the evening before its trading day). The trading minutes
#   of a trading day are numbered across the sections in order; minute k falls
#   into block ceil(k / N), and a block is labelled with the wall time of its
#   last minute (the day's close for the last, shorter block). Bars are stamped
#   with the end of their minute.
# stdout: one merged bar per line, same fields, the label as time.
import math
import sys

import pandas as pd

UTC8 = pd.Timedelta(hours=8)
DAY_MS = 86400000
NIGHT_CLOSE_FROM = 21 * 3600 * 1000


def to_wall(ms):
    return pd.Timestamp(0) + UTC8 + pd.Timedelta(milliseconds=ms)


def to_ms(wall):
    return (wall - UTC8 - pd.Timestamp(0)) // pd.Timedelta(milliseconds=1)


def merge(frame, key):
    g = frame.groupby(key, sort=True)
    out = pd.DataFrame({
        "open": g["open"].first(), "high": g["high"].max(), "low": g["low"].min(),
        "close": g["close"].last(), "volume": g["volume"].sum(), "amount": g["amount"].sum(),
    })
    return out


def calendar(frame, mark):
    wall = frame.set_index(frame["time"].map(to_wall))
    cols = ["open", "high", "low", "close", "volume", "amount"]
    if mark == "H":
        key = [(w.year, 1 if w.month <= 6 else 2) for w in wall.index]
        grouped = merge(wall.reset_index(drop=True), pd.Series(key))
        rows = []
        for (year, half), r in grouped.iterrows():
            last_day = pd.Timestamp(year, 6, 30) if half == 1 else pd.Timestamp(year, 12, 31)
            rows.append((to_ms(last_day + pd.Timedelta(days=1)) - 1, r))
        return rows
    rule = {"W": "W-SUN", "M": "M", "Q": "Q-DEC", "Y": "A-DEC"}[mark]
    r = wall[cols].resample(rule, closed="right", label="right")
    out = pd.DataFrame({
        "open": r["open"].first(), "high": r["high"].max(), "low": r["low"].min(),
        "close": r["close"].last(), "volume": r["volume"].sum(), "amount": r["amount"].sum(),
        "n": r["open"].count(),
    })
    out = out[out["n"] > 0]
    # Labels are the period's last day at 00:00.
    return [(to_ms(label.normalize() + pd.Timedelta(days=1)) - 1, row) for label, row in out.iterrows()]


def minutes(frame, n, sections):
    lengths = [(c - o) // 60000 for o, c in sections]
    total = sum(lengths)

    def label(ms):
        wall = to_wall(ms)
        day = wall.normalize()
        tod = (wall - day) // pd.Timedelta(milliseconds=1)
        before = 0
        for (o, c), length in zip(sections, lengths):
            if o < tod <= c:
                trading_day = day + pd.Timedelta(days=1) if c > NIGHT_CLOSE_FROM else day
                k = before + (tod - o) // 60000
                end = min(math.ceil(k / n) * n, total)
                before2 = 0
                for (o2, c2), length2 in zip(sections, lengths):
                    if before2 < end <= before2 + length2:
                        d = trading_day - pd.Timedelta(days=1) if c2 > NIGHT_CLOSE_FROM else trading_day
                        return to_ms(d) + o2 + (end - before2) * 60000
                    before2 += length2
            before += length
        raise SystemExit("bar outside the sections: %d" % ms)

    key = frame["time"].map(label)
    return list(merge(frame, key).iterrows())


def main():
    lines = sys.stdin.read().splitlines()
    head = lines[0].split()
    rows = [l.split() for l in lines[1:] if l.strip()]
    frame = pd.DataFrame({
        "time": [int(r[0]) for r in rows],
        "open": [float(r[1]) for r in rows], "high": [float(r[2]) for r in rows],
        "low": [float(r[3]) for r in rows], "close": [float(r[4]) for r in rows],
        "volume": [int(r[5]) for r in rows], "amount": [float(r[6]) for r in rows],
    })
    if head[0] == "calendar":
        result = calendar(frame, head[1])
    else:
        sections = [tuple(int(x) for x in s.split("-")) for s in head[2:]]
        result = minutes(frame, int(head[1]), sections)
    out = []
    for t, r in result:
        out.append("%d %r %r %r %r %d %r" % (int(t), float(r["open"]), float(r["high"]), float(r["low"]),
                                             float(r["close"]), int(r["volume"]), float(r["amount"])))
    sys.stdout.write("\n".join(out) + "\n")


main()
