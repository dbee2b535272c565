"""Index futures daily limits, in exact rational arithmetic.

A base price is a whole number of hundredths k, so base = k / 100 exactly. The
up limit is 110 % (wide: 120 %) of the base truncated to hundredths and then
rounded down to a multiple of 0.2; the down limit is 90 % (80 %) truncated to
hundredths and rounded up to a multiple of 0.2.

argv: first and last k (inclusive).
stdout: for each mode ("normal", then "wide") and limit ("up", then "down"),
a line "<mode> <limit>", then one line "<k> <limit in hundredths>" for the first
k and for every k where the limit changes, then "end".
"""
import sys
from fractions import Fraction


def limits(k, up_pct, down_pct):
    """The limits in hundredths of the base k / 100, as exact fractions."""
    base = Fraction(k, 100)
    a = int(base * up_pct)          # truncated (the base is positive)
    b = int(base * down_pct)
    return a - a % 20, b + (-b) % 20


def fast_limits(k, up_pct, down_pct):
    """The same in integers: int(Fraction(k, 100) * pct) == k * pct // 100."""
    a = k * up_pct // 100
    b = k * down_pct // 100
    return a - a % 20, b + (-b) % 20


def main():
    first, last = int(sys.argv[1]), int(sys.argv[2])
    out = []
    for mode, up_pct, down_pct in (("normal", 110, 90), ("wide", 120, 80)):
        # The integer form keeps the walk over every base fast; it agrees
        # with the fractions on every 997th base.
        for k in range(first, last + 1, 997):
            assert limits(k, up_pct, down_pct) == fast_limits(k, up_pct, down_pct), k
        ups, downs = [], []
        prev_up = prev_down = None
        for k in range(first, last + 1):
            up, down = fast_limits(k, up_pct, down_pct)
            if up != prev_up:
                ups.append("%d %d" % (k, up))
                prev_up = up
            if down != prev_down:
                downs.append("%d %d" % (k, down))
                prev_down = down
        out += ["%s up" % mode] + ups + ["end", "%s down" % mode] + downs + ["end"]
    sys.stdout.write("\n".join(out) + "\n")


main()
