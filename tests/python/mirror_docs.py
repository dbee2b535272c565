"""Generator of mirror pushes (full images and deltas) with the snapshots that
decoding them must give, computed here by emulating single precision.

Usage: mirror_docs.py SEED

The price-tick function the C++ side registers (market, code) -> float32:
  code ends with "5": 0.05; ends with "0": 0 (unusable); ends with "9": NaN
  (unusable); ends with "7": -1 (unusable); otherwise 0.01.

Output, one record per line:
  PUSH <market> <tickfunc 0|1> <hex of the push document>
  SNAP <code> <time> <volume> <openInterest> <bidVolumes x5> <askVolumes x5>
       <16 doubles as hex of their 8 LE bytes: lastPrice openPrice highPrice
        lowPrice amount value7 bidPrices x5 askPrices x5>
  END <number of SNAP lines of this push>
The SNAP lines of a push list its delivered snapshots in code order.
"""
import lzma
import math
import random
import struct
import sys
import zlib

import bson
from bson.binary import Binary

import mirror_column


def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


def fmul(a, b):
    # a and b hold single values: their double product is exact, one rounding gives the single product.
    return f32(a * b)


def price(ticks, tick):
    return fmul(f32(float(ticks)), tick)


def wrap32(v):
    return mirror_column.to_int32(v)


def wrap64(v):
    v &= (1 << 64) - 1
    return v - (1 << 64) if v >> 63 else v


TICK_DEFAULT = f32(0.01)


def host_tick(code):
    if code.endswith("5"):
        return f32(0.05)
    if code.endswith("0"):
        return 0.0
    if code.endswith("9"):
        return float("nan")
    if code.endswith("7"):
        return -1.0
    return TICK_DEFAULT


def usable(t):
    return math.isfinite(t) and t > 0


def row_tick(code, use_func, p):
    tick = TICK_DEFAULT
    if use_func:
        t = host_tick(code)
        if usable(t):
            tick = t
    if p is not None:
        t = f32(f32(float(p)) / f32(10000.0))
        if usable(t):
            tick = t
    return tick


def new_snapshot():
    return {"time": 0, "volume": 0, "oi": 0, "bv": [0] * 5, "av": [0] * 5,
            "last": 0.0, "open": 0.0, "high": 0.0, "low": 0.0, "amount": 0.0, "v7": 0.0,
            "bid": [0.0] * 5, "ask": [0.0] * 5}


class Mirror:
    """The client's view of one market: dictionary and latest snapshots."""

    def __init__(self, market):
        self.market = market
        self.dictionary = {}
        self.latest = {}

    def full_image(self, F, C, use_func):
        n, ids, codes = F
        for i in range(n):
            self.dictionary[ids[i]] = codes[i]
        out = {}
        r = C["SIZE"]
        col = lambda name, per=1: C.get(name) or [0] * (r * per)
        for i in range(r):
            code = self.dictionary.get(col("I")[i])
            if code is None:
                continue
            s = new_snapshot()
            s["time"] = col("G1")[i] * 1000 + col("G2")[i]
            s["volume"] = col("1")[i]
            s["oi"] = col("3")[i]
            p = C["p"][i] if "p" in C else None
            tick = row_tick(code, use_func, p)
            s["amount"] = fmul(fmul(f32(float(col("2")[i])), tick), f32(float(s["volume"])))
            s["low"] = price(col("a")[i], tick)
            s["open"] = price(col("8")[i], tick) + s["low"]
            s["high"] = price(col("9")[i], tick) + s["low"]
            s["last"] = price(col("0")[i], tick) + s["low"]
            s["v7"] = price(col("7")[i], tick)
            pb = pa = s["last"]
            for k in range(5):
                e, g = col("e", 5)[5 * i + k], col("g", 5)[5 * i + k]
                d, f = col("d", 5)[5 * i + k], col("f", 5)[5 * i + k]
                s["bv"][k] = e
                s["av"][k] = g
                s["bid"][k] = 0.0 if (d == 0 and e == 0) else pb - price(d, tick)
                s["ask"][k] = 0.0 if (f == 0 and g == 0) else price(f, tick) + pa
                pb, pa = s["bid"][k], s["ask"][k]
            self.latest[code] = s
            out[code] = s
        return out

    def delta(self, C, use_func):
        out = {}
        r = C["SIZE"]
        col = lambda name, per=1: C.get(name) or [0] * (r * per)
        for i in range(r):
            code = self.dictionary.get(col("I")[i])
            if code is None or code not in self.latest:
                continue
            o = self.latest[code]
            s = {k: (list(v) if isinstance(v, list) else v) for k, v in o.items()}
            s["time"] = col("G1")[i] * 1000 + col("G2")[i]
            old_volume = s["volume"]
            s["volume"] = wrap64(s["volume"] + col("1")[i])
            s["oi"] = wrap32(s["oi"] + col("3")[i])
            ev = col("e", 10)[10 * i:10 * i + 10]
            for k in range(5):
                s["bv"][k] = wrap64(s["bv"][k] + ev[2 * k])
                s["av"][k] = wrap64(s["av"][k] + ev[2 * k + 1])
            p = C["p"][i] if "p" in C else None
            tick = row_tick(code, use_func, p)
            c = col("8", 15)[15 * i:15 * i + 15]
            if old_volume == 0:
                s["amount"] = fmul(fmul(f32(float(c[0])), tick), f32(float(s["volume"])))
            else:
                s["amount"] = ((s["amount"] / float(old_volume)) / tick + float(c[0])) * float(s["volume"]) * tick
            s["open"] += price(c[1], tick)
            s["high"] += price(c[2], tick)
            s["low"] -= price(c[3], tick)
            s["last"] += price(c[4], tick)
            s["v7"] = price(col("7")[i], tick)
            for k in range(5):
                b, a = c[5 + 2 * k], c[6 + 2 * k]
                if b == 0 and s["bv"][k] == 0:
                    s["bid"][k] = 0.0
                elif abs(s["bid"][k]) <= 1e-5:
                    s["bid"][k] = s["last"] - price(b, tick)
                else:
                    s["bid"][k] += price(b, tick)
                if a == 0 and s["av"][k] == 0:
                    s["ask"][k] = 0.0
                else:
                    q = s["ask"][k] if abs(s["ask"][k]) > 1e-5 else s["last"]
                    s["ask"][k] = price(a, tick) + q
            self.latest[code] = s
            out[code] = s
        return out


def hexd(x):
    return struct.pack("<d", x).hex()


def emit_snapshots(out):
    for code in sorted(out):
        s = out[code]
        fields = [code, s["time"], s["volume"], s["oi"]] + s["bv"] + s["av"]
        doubles = [s["last"], s["open"], s["high"], s["low"], s["amount"], s["v7"]] + s["bid"] + s["ask"]
        print("SNAP " + " ".join(str(x) for x in fields) + " " + " ".join(hexd(x) for x in doubles))
    print("END %d" % len(out))


class Generator:
    def __init__(self, seed):
        self.rnd = random.Random(seed)

    def small(self, spread, zero=0.3):
        if self.rnd.random() < zero:
            return 0
        return self.rnd.randrange(-spread, spread + 1)

    def column(self, values):
        """A column of `values`, cumulative or not, with or without a trailing base."""
        r = self.rnd
        cumulative = r.random() < 0.5
        trailing = 0 if r.random() < 0.6 else r.randrange(-(1 << 62), 1 << 62)
        return Binary(mirror_column.encode(values, None, cumulative, r.randrange(-1000, 1000), trailing), 0)

    def full_image(self, market, ids, codes, rows_ids, with_p, with_7):
        r = self.rnd
        n = len(ids)
        F = {"SIZE": n, "I": self.column(ids)}
        if market in ("SH", "SZ"):
            F["S"] = self.column([int(c) for c in codes])
        else:
            F["S"] = list(codes) + (["extra"] if r.random() < 0.3 else [])
        rows = len(rows_ids)
        C = {"SIZE": rows, "I": rows_ids}
        C["G1"] = [r.randrange(1700000000, 1800000000) for _ in range(rows)]
        C["G2"] = [r.randrange(0, 1000) for _ in range(rows)]
        if with_p:
            C["p"] = [r.choice([100, 50, 10, 1, 1000, 0, -5]) for _ in range(rows)]
        C["1"] = [r.choice([0, r.randrange(0, 1 << 30)]) for _ in range(rows)]
        C["2"] = [r.randrange(0, 100000) for _ in range(rows)]
        C["3"] = [r.choice([0, r.randrange(0, 1 << 20), 2147483600]) for _ in range(rows)]
        C["a"] = [r.randrange(1, 200000) for _ in range(rows)]
        for name in ("8", "9", "0"):
            C[name] = [r.randrange(0, 500) for _ in range(rows)]
        for name in ("e", "g"):
            C[name] = [0 if r.random() < 0.3 else r.randrange(1, 1 << 24) for _ in range(5 * rows)]
        for name in ("d", "f"):
            C[name] = [self.small(50) for _ in range(5 * rows)]
        if with_7:
            C["7"] = [self.small(100000) for _ in range(rows)]
        return F, C, (n, ids, list(codes))

    def delta(self, rows_ids, with_p, with_7):
        r = self.rnd
        rows = len(rows_ids)
        C = {"SIZE": rows, "I": rows_ids}
        C["G1"] = [r.randrange(1700000000, 1800000000) for _ in range(rows)]
        C["G2"] = [r.randrange(0, 1000) for _ in range(rows)]
        if with_p:
            C["p"] = [r.choice([100, 50, 5, 0]) for _ in range(rows)]
        C["1"] = [self.small(100000) for _ in range(rows)]
        C["3"] = [self.small(1000) for _ in range(rows)]
        C["8"] = [self.small(40, 0.4) for _ in range(15 * rows)]
        C["e"] = [self.small(5000, 0.4) for _ in range(10 * rows)]
        if with_7:
            C["7"] = [self.small(3000) for _ in range(rows)]
        return C

    def encode_c(self, C):
        doc = {"SIZE": C["SIZE"]}
        for name, values in C.items():
            if name != "SIZE":
                doc[name] = self.column(values)
        return doc


def push_of(document, rnd):
    data = bson.encode(document)
    r = rnd.random()
    if r < 0.4:
        return bson.encode({"B": Binary(zlib.compress(data), 0), "T": 1})
    if r < 0.7:
        return bson.encode({"B": Binary(lzma.compress(data, format=lzma.FORMAT_ALONE), 0), "T": 2.0})
    return bson.encode({"B": Binary(lzma.compress(data, format=lzma.FORMAT_XZ), 0), "T": 2})


def scenario(gen, market, string_codes):
    r = gen.rnd
    mirror = Mirror(market)
    ninst = r.randrange(20, 60)
    ids = sorted(r.sample(range(1, 5000), ninst))
    if string_codes:
        codes = ["%s%04d" % (r.choice(["HK", "X", ""]), r.randrange(0, 10000)) for _ in ids]
    else:
        codes = ["%06d" % r.randrange(0, 700000) for _ in ids]
    codes[1] = codes[0]  # two ids for one code
    for step in range(14):
        use_func = r.random() < 0.5
        if step in (0, 7):
            if step == 7:  # a new listing and a changed code
                ids = ids + [6000, 6001]
                codes = codes + ["%06d" % 123455, "%06d" % 9]
                codes[2] = "%06d" % 654321
            rows_ids = list(ids)
            r.shuffle(rows_ids)
            rows_ids = rows_ids[: len(rows_ids) - 3] + [7777, rows_ids[0]]  # unknown id, repeated id
            F, C, dict_part = gen.full_image(market, ids, codes, rows_ids, r.random() < 0.7, r.random() < 0.7)
            out = mirror.full_image(dict_part, C, use_func)
            doc = {}
            order = ["C", "F"] if r.random() < 0.5 else ["F", "C"]
            for key in order:
                doc[key] = F if key == "F" else gen.encode_c(C)
        else:
            k = r.randrange(1, len(ids))
            rows_ids = [r.choice(ids + [9999]) for _ in range(k)]
            C = gen.delta(rows_ids, r.random() < 0.5, r.random() < 0.5)
            out = mirror.delta(C, use_func)
            doc = {"C": gen.encode_c(C)}
        print("PUSH %s %d %s" % (market, 1 if use_func else 0, push_of(doc, r).hex()))
        emit_snapshots(out)


def main():
    gen = Generator(int(sys.argv[1]))
    scenario(gen, "SZ", False)
    scenario(gen, "SH", False)
    scenario(gen, "HK", True)
    scenario(gen, "BJ", True)


if __name__ == "__main__":
    main()
