# Bar period oracle, from pandas on wall times at UTC+8.
#
# stdin: a header line, then one bar per line: "<time ms> <open> <high> <low> <close> <volume> <amount>".
# Header "calendar <W|M|Q|H|Y>": one bar per calendar period (weeks Monday to
#   Sunday; half-years to 06-30 and 12-31), labelled with the period's last
#   millisecond, 23:59:59.999 at UTC+8 of its last day.
# Header "minutes <N> <open>-<close> ...": N-minute bars laid along the trading
#   sections (ms of the day at UTC+8, in the trading day's order; a section
#   that runs past midnight or closes after the next one opens is a night
#   section, traded on the evening before). A night belongs to the next day
#   that trades (the day of the next bar outside the nights; the next weekday
#   when none follows), so after a Friday or before a holiday it leads into a
#   later day than the next calendar day. The trading minutes of a trading day
#   are numbered across the sections in order; minute k falls into block
#   ceil(k / N), and a block is labelled with the wall time of its last minute
#   (the day's close for the last, shorter block), a night minute on the
#   night's own evening. Bars are stamped with the end of their minute.
# stdout: one merged bar per line, same fields, the label as time.
import math
import sys

import pandas as pd

UTC8 = pd.Timedelta(hours=8)
DAY_MS = 86400000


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


def layout_of(sections):
    """Sections (ms of the day) in the trading day's order, as ms from 00:00
    of the trading day: a section that runs past midnight, or that closes
    after the next one opens (a night section, first of the day), lies on the
    evening before and gets a negative open."""
    out = []
    for o, c in sections:
        out.append([o - DAY_MS if c <= o else o, c])
    for k in range(len(out) - 2, -1, -1):
        if out[k][1] > out[k + 1][0]:
            out[k][0] -= DAY_MS
            out[k][1] -= DAY_MS
    return out


def minutes(frame, n, sections):
    layout = layout_of(sections)
    lengths = [(c - o) // 60000 for o, c in layout]
    total = sum(lengths)

    def place(ms):
        """(section index, minute within the section, calendar trading day)
        of a bar stamped at the end of its minute."""
        wall = to_wall(ms)
        date = wall.normalize()
        for day in (date, date + pd.Timedelta(days=1)):
            rel = (wall - day) // pd.Timedelta(milliseconds=1)
            for k, (o, c) in enumerate(layout):
                if o < rel <= c:
                    return k, (rel - o) // 60000, day
        raise SystemExit("bar outside the sections: %d" % ms)

    places = [place(t) for t in frame["time"]]
    # A night belongs to the next day that trades: the day of the next bar
    # outside the night sections, or the next weekday when none follows.
    def night(i):
        return layout[places[i][0]][0] < 0

    trading_days = [None] * len(places)
    i = 0
    while i < len(places):
        day = places[i][2]
        if not night(i):
            trading_days[i] = day
            i += 1
            continue
        j = i
        while j < len(places) and night(j) and places[j][2] == day:
            j += 1
        if j == len(places):
            td = day
            while td.dayofweek >= 5:
                td += pd.Timedelta(days=1)
        elif not night(j):
            td = max(places[j][2], day)
        else:
            td = day
        trading_days[i:j] = [td] * (j - i)
        i = j

    def label(i):
        k, minute, day = places[i]
        ordinal = sum(lengths[:k]) + minute
        end = min(math.ceil(ordinal / n) * n, total)
        before = 0
        for k2, ((o2, c2), length2) in enumerate(zip(layout, lengths)):
            if before < end <= before + length2:
                rel = o2 + (end - before) * 60000
                # Ends in the night: on the night's own evening.
                base = day if o2 < 0 else trading_days[i]
                return to_ms(base) + rel
            before += length2

    key = pd.Series([label(i) for i in range(len(places))], index=frame.index)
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
