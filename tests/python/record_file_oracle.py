# Oracle of the binary record files, written from the file layouts with
# struct.pack. Reads one JSON document on standard input:
#   {"form": F, "factor": f, "records": [ {field: value, ...}, ... ]}
# and writes the hex text of the file those records make, in order. Forms:
#   "bar2"      the magic 0x7FFFFFFFFFFFFFFE, then 64-byte bar records
#   "bar1"      56-byte bar records, no header
#   "all"       144-byte five-level snapshot records (factor 1000.0)
#   "depth"     224-byte ten-level snapshot records (factor 1000.0)
#   "buysell"   24-byte records
#   "financial" 48-byte records
#   "divid"     96-byte records
# Missing fields are 0 (adjust factors 1.0). Numbers given as strings
# ("nan", "inf") are read with float().
import json
import math
import struct
import sys

INT32_MIN = -2**31


def num(v):
    return float(v) if isinstance(v, str) else v


def scaled(price, factor):
    x = num(price) * factor
    if math.isnan(x) or math.isinf(x):
        return INT32_MIN
    r = math.floor(x + 0.5) if x > 0 else math.ceil(x - 0.5)
    if r < -2**31 or r > 2**31 - 1:
        return INT32_MIN
    return int(r)


def low32(v):
    v = int(v) & 0xFFFFFFFF
    return v - 2**32 if v >= 2**31 else v


def seconds(ms):
    # Truncated toward zero, unlike Python's floor division.
    q = abs(int(ms)) // 1000
    return low32(q if ms >= 0 else -q)


def amount(a):
    a = num(a)
    if math.isnan(a) or a < -2**63 or a >= 2**63:
        return -2**63
    return int(a)  # toward zero


def bar(r, f, version):
    g = lambda k, d=0: r.get(k, d)
    head = struct.pack("<7i4xqiff", seconds(g("time")), scaled(g("openPrice"), f),
                       scaled(g("highPrice"), f), scaled(g("lowPrice"), f),
                       scaled(g("closePrice"), f), scaled(g("valueD"), f), low32(g("volume")),
                       amount(g("amount")), low32(g("openInterest")),
                       num(g("adjustFactor", 1.0)), num(g("cumulativeAdjustFactor", 1.0)))
    if version == 1:
        return head + b"\0" * 4
    return head + struct.pack("<ii4x", scaled(g("lastClose"), f), g("valueC"))


def snapshot(r, levels, scale7):
    f = 1000.0
    g = lambda k: r.get(k, 0)
    lv = lambda k: [g(k)[i] if g(k) else 0 for i in range(levels)]
    out = struct.pack("<qi4xqiiiif5i", g("time"), scaled(g("lastPrice"), f), amount(g("amount")),
                      low32(g("volume")), g("openInterest"), scaled(g("value4"), f),
                      low32(g("value5")), num(g("value7")) * (1000.0 if scale7 else 1.0),
                      scaled(g("openPrice"), f), scaled(g("highPrice"), f), scaled(g("valueB"), f),
                      scaled(g("lowPrice"), f), scaled(g("lastClose"), f))
    n = "<%di" % levels
    out += struct.pack(n, *[scaled(p, f) for p in lv("askPrices")])
    out += struct.pack(n, *[low32(v) for v in lv("askVolumes")])
    out += struct.pack(n, *[scaled(p, f) for p in lv("bidPrices")])
    out += struct.pack(n, *[low32(v) for v in lv("bidVolumes")])
    return out


def buysell(r):
    return struct.pack("<i4xqq", seconds(r.get("time", 0)), r.get("value0", 0), r.get("value1", 0))


def financial(r):
    text = r.get("text", "").encode("utf-8")[:15]
    return struct.pack("<iiii16sQQ", seconds(r.get("time", 0)), r.get("valueT", 0),
                       r.get("valueN", 0), int(r.get("valueD", 0)), text, len(text), 15)


def divid(r):
    g = lambda k: r.get(k, 0)
    return struct.pack("<8xq6di4xdqq", g("time"), g("cashDividend"), g("bonusRatio"),
                       g("giftRatio"), g("allotRatio"), g("allotPrice"), g("value8"), g("value5"),
                       g("adjustFactor"), g("value6"), g("value9"))


def main():
    doc = json.load(sys.stdin)
    form, f, records = doc["form"], doc.get("factor", 1000.0), doc["records"]
    if form == "bar2":
        data = struct.pack("<q", 0x7FFFFFFFFFFFFFFE) + b"".join(bar(r, f, 2) for r in records)
    elif form == "bar1":
        data = b"".join(bar(r, f, 1) for r in records)
    elif form == "all":
        data = b"".join(snapshot(r, 5, True) for r in records)
    elif form == "depth":
        data = b"".join(snapshot(r, 10, False) for r in records)
    elif form == "buysell":
        data = b"".join(buysell(r) for r in records)
    elif form == "financial":
        data = b"".join(financial(r) for r in records)
    elif form == "divid":
        data = b"".join(divid(r) for r in records)
    else:
        sys.exit("unknown form " + form)
    sys.stdout.write(data.hex())


main()
