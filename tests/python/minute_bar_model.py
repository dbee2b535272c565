"""A plain model of one-minute bars built from a day's snapshots.

stdin: a header line "sections <open>-<close> ..." (instants in ms, in the
order of the day), then one snapshot a line in arrival order:
"<time ms> <price> <cumulative volume> <cumulative amount>".
stdout: one bar a line, "<time> <open> <high> <low> <close> <volume> <amount>".

The market's rules, written from the sessions:
- A bar is stamped with its end. The first bar of the day is stamped with the
  first open and holds everything before it; inside a section the bar ending
  at open + k minutes holds [open + (k-1) min, open + k min); a snapshot
  stamped exactly at a section's close belongs to that section's last bar.
- Snapshots in a break between sections are not taken (their volume is
  counted by the next snapshot taken, volumes being cumulative).
- After the day's close C, a snapshot that brings new volume (a closing
  auction print) belongs to the bar stamped C; one without is not taken.
- A snapshot older than the last one taken is not taken.
- Volume and amount of a bar: the first snapshot of the day counts its own
  totals; every later one its increase over the last one taken, when the
  volume rose.
- Every minute from the first bar to the bar of the last snapshot taken is a
  bar; it opens at the previous bar's close (the first bar at the first
  snapshot's price), and its high, low and close follow the snapshots in it.
"""
import sys

MINUTE = 60000


def main():
    lines = sys.stdin.read().splitlines()
    sections = [tuple(int(x) for x in s.split("-")) for s in lines[0].split()[1:]]
    snaps = []
    for line in lines[1:]:
        f = line.split()
        if f:
            snaps.append((int(f[0]), float(f[1]), int(f[2]), float(f[3])))
    first_open, day_close = sections[0][0], sections[-1][1]

    # Every bar time of the day, in order.
    slots = [first_open]
    for o, c in sections:
        slots += list(range(o + MINUTE, c + 1, MINUTE))

    def slot(t, volume, last_volume):
        if t < first_open:
            return first_open
        for i, (o, c) in enumerate(sections):
            if o <= t < c:
                return o + ((t - o) // MINUTE + 1) * MINUTE
            if t == c:
                return c
            if i + 1 < len(sections) and c < t < sections[i + 1][0]:
                return None  # a break
        if t > day_close and volume > last_volume:
            return day_close
        return None

    taken = {}  # bar time -> list of (price, dv, damount)
    last = None
    for t, price, volume, amount in snaps:
        if last is not None and t < last[0]:
            continue
        b = slot(t, volume, 0 if last is None else last[2])
        if b is None:
            continue
        if last is None:
            dv, da = volume, amount
        elif volume > last[2]:
            dv, da = volume - last[2], amount - last[3]
        else:
            dv, da = 0, 0.0
        taken.setdefault(b, []).append((price, dv, da))
        last = (t, price, volume, amount)

    if not taken:
        return
    end = max(taken)
    first_price = taken[min(taken)][0][0]
    out = []
    close = first_price
    for b in slots:
        if b > end:
            break
        o = h = l = c = close
        v, a = 0, 0.0
        for price, dv, da in taken.get(b, []):
            h, l, c = max(h, price), min(l, price), price
            v += dv
            a += da
        out.append("%d %r %r %r %r %d %r" % (b, o, h, l, c, v, a))
        close = c
    sys.stdout.write("\n".join(out) + "\n")


main()
