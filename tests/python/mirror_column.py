"""Independent encoder and decoder of the mirror's bit-packed int32 columns.

Written from the wire format alone:
  bytes 0..3 base (int32 LE); 4..5 countHigh; 6..7 largeHigh (uint16 LE);
  byte 8 countLow<<4 | largeLow; 9 large width; 10 small width;
  byte 11 bit0 signed (two flag bits: large, sign), bit1 cumulative;
  from byte 12 a little-endian bit stream: flags, large fields, small fields;
  the last 8 bytes of the column are trailingBase (int64 LE), which replaces
  base (its low 32 bits) when it is not 0.

Commands (one line per column on stdout, fields separated by spaces):
  gen SEED N     N random valid columns: "<hex> <value> <value> ..."; the first
                 ones are packed from random wire fields, the rest are encoded
                 from random values by encode()
  decode         stdin: one hex column per line; stdout: "ok <value> ..." or
                 "error <reason>"
"""
import random
import struct
import sys

MASK32 = 0xFFFFFFFF


def to_int32(u):
    u &= MASK32
    return u - (1 << 32) if u & 0x80000000 else u


class Malformed(Exception):
    pass


def pack_fields(fields):
    """fields: (value, width) pairs, packed low bit first without gaps."""
    acc = 0
    pos = 0
    for value, width in fields:
        acc |= (value & ((1 << width) - 1)) << pos
        pos += width
    return acc.to_bytes((pos + 7) // 8, "little")


def build(entries, signed, cumulative, base, trailing_base, w1, w2):
    """entries: (large, positive, magnitude) per value."""
    n = len(entries)
    lc = sum(1 for e in entries if e[0])
    header = struct.pack("<iHHBBBB", to_int32(base), n >> 4, lc >> 4,
                         ((n & 15) << 4) | (lc & 15), w1, w2,
                         (1 if signed else 0) | (2 if cumulative else 0))
    fields = []
    for large, positive, _ in entries:
        if signed:
            fields.append(((1 if large else 0) | (2 if positive else 0), 2))
        else:
            fields.append((1 if large else 0, 1))
    fields += [(m, w1) for large, _, m in entries if large]
    fields += [(m, w2) for large, _, m in entries if not large]
    return header + pack_fields(fields) + struct.pack("<q", trailing_base)


def values_of(entries, signed, cumulative, base, trailing_base):
    """The values a column of these wire fields stands for."""
    running = (trailing_base if trailing_base != 0 else base) & MASK32
    out = []
    for _, positive, magnitude in entries:
        term = magnitude if (positive or not signed) else -magnitude
        if cumulative:
            running = (running + term) & MASK32
            out.append(to_int32(running))
        else:
            out.append(to_int32(term))
    return out


def decode(column):
    if len(column) < 12:
        raise Malformed("short")
    base, ch, lh, low, w1, w2, fl = struct.unpack_from("<iHHBBBB", column, 0)
    count = ch * 16 + (low >> 4)
    large_count = lh * 16 + (low & 15)
    trailing = struct.unpack_from("<q", column, len(column) - 8)[0]
    if count == 0:
        return []
    if w1 > 32 or w2 > 32:
        raise Malformed("width")
    signed = fl & 1
    cumulative = fl & 2
    stream = int.from_bytes(column[12:], "little")
    nbits = (len(column) - 12) * 8

    def bits(p, n):
        if p + n > nbits:
            raise Malformed("truncated")
        return (stream >> p) & ((1 << n) - 1)

    fbits = 2 if signed else 1
    flags = [bits(i * fbits, fbits) for i in range(count)]
    if sum(f & 1 for f in flags) != large_count:
        raise Malformed("largeCount")
    if large_count and w1 == 0:
        raise Malformed("zero large width")
    lpos = count * fbits
    spos = lpos + large_count * w1
    entries = []
    for f in flags:
        if f & 1:
            m = bits(lpos, w1)
            lpos += w1
        else:
            m = bits(spos, w2)
            spos += w2
        entries.append((bool(f & 1), bool(f & 2), m))
    return values_of(entries, signed, cumulative, base, trailing)


def encode(values, signed=None, cumulative=False, base=0, trailing_base=0):
    """Chooses the flag mode (unless given) and the widths that minimise the stream."""
    running = (trailing_base if trailing_base != 0 else base) & MASK32
    terms = []
    for v in values:
        v &= MASK32
        if cumulative:
            terms.append(to_int32(v - running))
            running = v
        else:
            terms.append(to_int32(v))
    if signed is None:
        signed = any(t < 0 for t in terms)
    if signed:
        signs = [t >= 0 for t in terms]
        mags = [abs(t) & MASK32 for t in terms]
    else:
        signs = [True] * len(terms)
        mags = [t & MASK32 for t in terms]
    top = max((m.bit_length() for m in mags), default=0)
    best = None
    for w2 in range(top + 1):
        nl = sum(1 for m in mags if m.bit_length() > w2)
        cost = nl * top + (len(mags) - nl) * w2
        if best is None or cost < best[0]:
            best = (cost, w2)
    w2 = best[1]
    w1 = top if any(m.bit_length() > w2 for m in mags) else 0
    entries = [(m.bit_length() > w2, s, m) for m, s in zip(mags, signs)]
    return build(entries, signed, cumulative, base, trailing_base, w1, w2)


COUNTS = [0, 1, 2, 7, 8, 15, 16, 17, 31, 32, 33, 63, 64, 65, 127, 128, 129, 255, 256, 257, 1000]


def gen(seed, n):
    rnd = random.Random(seed)
    for i in range(n):
        count = COUNTS[i % len(COUNTS)] if i < 3 * len(COUNTS) else rnd.randrange(0, 600)
        signed = rnd.random() < 0.5
        cumulative = rnd.random() < 0.5
        w1 = i % 33 if i < 3 * 33 else rnd.randrange(0, 33)
        w2 = rnd.randrange(0, 33)
        base = rnd.randrange(-(1 << 31), 1 << 31)
        r = rnd.random()
        if r < 0.4:
            trailing = 0
        elif r < 0.6:
            trailing = rnd.choice([1, -1]) * (rnd.randrange(1, 1 << 31) << 32)  # low 32 bits 0: base 0
        else:
            trailing = rnd.randrange(-(1 << 63), 1 << 63)
        entries = []
        for _ in range(count):
            large = w1 > 0 and rnd.random() < 0.3
            w = w1 if large else w2
            kind = rnd.random()
            m = (1 << w) - 1 if kind < 0.2 else (0 if kind < 0.3 else rnd.getrandbits(w) if w else 0)
            entries.append((large, rnd.random() < 0.5, m))
        column = build(entries, signed, cumulative, base, trailing, w1, w2)
        expected = values_of(entries, signed, cumulative, base, trailing)
        assert decode(column) == expected
        emit(column, expected)
    for i in range(n):
        count = COUNTS[i % len(COUNTS)] if i < len(COUNTS) else rnd.randrange(0, 300)
        spread = rnd.choice([0, 1, 5, 100, 1 << 16, 1 << 31])
        values = [to_int32(rnd.randrange(-spread, spread + 1)) for _ in range(count)]
        cumulative = rnd.random() < 0.5
        if cumulative and rnd.random() < 0.5:  # a slowly moving series, as prices are
            start = rnd.randrange(-(1 << 31), 1 << 31)
            values = []
            for _ in range(count):
                start = to_int32(start + rnd.randrange(-spread, spread + 1))
                values.append(start)
        signed = rnd.choice([None, True, False])
        base = rnd.randrange(-(1 << 31), 1 << 31)
        trailing = 0 if rnd.random() < 0.5 else rnd.randrange(-(1 << 63), 1 << 63)
        column = encode(values, signed, cumulative, base, trailing)
        assert decode(column) == values
        emit(column, values)


def emit(column, values):
    print(" ".join([column.hex()] + [str(v) for v in values]))


def main():
    cmd = sys.argv[1]
    if cmd == "gen":
        gen(int(sys.argv[2]), int(sys.argv[3]))
    elif cmd == "decode":
        for line in sys.stdin:
            line = line.strip()
            if not line:
                continue
            try:
                print(" ".join(["ok"] + [str(v) for v in decode(bytes.fromhex(line))]))
            except Malformed as e:
                print("error " + str(e))
    else:
        sys.exit("unknown command")


if __name__ == "__main__":
    main()
