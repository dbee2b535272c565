# Oracle of dividend adjustment in exact rational arithmetic (fractions).
# stdin, one item a line, numbers in decimal:
#   M <mode> <recompute 0|1>
#   P <close of the bar before the first>
#   E <time> <cash> <bonus> <gift> <allot ratio> <allot price> <value5> <factor>
#   B <time> <p1> <p2> <p3> <p4> <p5> <cumulative factor>
# Modes: forward, backward (prices of bars or price-level records alike),
#   ratio_forward, ratio_backward (factors computed first, then bars scaled),
#   pv_ratio_forward, pv_ratio_backward (price-level records, event factors).
# stdout: per bar "R <p1..p5> <bar factor> <cumulative factor>", then per event
#   "F <factor>", all as Python float reprs.
# An event with a + 1 + s + g <= 0 transforms nothing, and a computed factor
# that is not positive is not stored. A price of at most 1e-5 in absolute value
# (no prior close, an empty level) is no price: no mode changes it.
import sys
from fractions import Fraction as Q

mode, recompute, prior = "forward", False, Q(0)
events, bars = [], []
for line in sys.stdin.read().splitlines():
    f = line.split()
    if not f:
        continue
    if f[0] == "M":
        mode, recompute = f[1], f[2] == "1"
    elif f[0] == "P":
        prior = Q(f[1])
    elif f[0] == "E":
        events.append(dict(t=int(f[1]), c=Q(f[2]), s=Q(f[3]), g=Q(f[4]), a=Q(f[5]), r=Q(f[6]),
                           v5=int(f[7]), f=Q(f[8])))
    elif f[0] == "B":
        bars.append(dict(t=int(f[1]), p=[Q(x) for x in f[2:7]], cum=Q(f[7]), af=Q(1)))


def d_of(e):
    return e["a"] + 1 + e["s"] + e["g"]


def fwd(p, e):
    return (p + e["a"] * e["r"] - e["c"]) / d_of(e)


def bwd(p, e):
    return p * d_of(e) + (e["c"] - e["a"] * e["r"])


def round_half_away(x):
    n = abs(x) * 100
    whole = n.numerator // n.denominator
    if n - whole >= Q(1, 2):
        whole += 1
    return Q(whole if x >= 0 else -whole, 100)


NO_PRICE = Q(1, 100000)


def each(prices, fn):
    return [fn(p) if abs(p) > NO_PRICE else p for p in prices]


def product(values):
    out = Q(1)
    for v in values:
        out *= v
    return out


def factors():
    if not events or not bars:
        return
    first = bars[0]["t"]
    k = sum(1 for e in events if e["t"] < first)  # events are ascending
    total = product(e["f"] for e in events[:k])
    close = prior
    for b in bars:
        f = Q(1)
        while k < len(events) and b["t"] >= events[k]["t"]:
            e = events[k]
            if recompute and d_of(e) > 0:
                x = (close - e["c"] + e["a"] * e["r"]) / d_of(e)
                if e["v5"] == 0:
                    x = round_half_away(x)
                if x != 0 and close / x > 0:
                    e["f"] = close / x
            f *= e["f"]
            k += 1
        b["af"] = f
        total *= f
        b["cum"] = total
        close = b["p"][3]  # the close


if mode == "forward" and events:
    last = events[-1]["t"]
    for b in bars:
        if b["t"] < last:
            for e in events:
                if e["t"] > b["t"] and d_of(e) > 0:
                    b["p"] = each(b["p"], lambda p: fwd(p, e))
elif mode == "backward" and events:
    for b in bars:
        if b["t"] >= events[0]["t"]:
            for e in reversed(events):
                if e["t"] <= b["t"] and d_of(e) > 0:
                    b["p"] = each(b["p"], lambda p: bwd(p, e))
elif mode == "ratio_forward":
    factors()
    t = product(e["f"] for e in events)
    if t != 0:
        for b in bars:
            b["p"] = each(b["p"], lambda p: p * (b["cum"] / t))
elif mode == "ratio_backward":
    factors()
    for b in bars:
        b["p"] = each(b["p"], lambda p: p * b["cum"])
elif mode == "pv_ratio_forward":
    for b in bars:
        later = product(e["f"] for e in events if e["t"] > b["t"])
        if later != 0:
            b["p"] = each(b["p"], lambda p: p / later)
elif mode == "pv_ratio_backward":
    for b in bars:
        f = product(e["f"] for e in events if e["t"] <= b["t"])
        b["p"] = each(b["p"], lambda p: p * f)

out = []
for b in bars:
    out.append("R " + " ".join(repr(float(v)) for v in b["p"] + [b["af"], b["cum"]]))
for e in events:
    out.append("F " + repr(float(e["f"])))
sys.stdout.write("\n".join(out) + "\n")
