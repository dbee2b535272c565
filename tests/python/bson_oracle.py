# BSON oracle of the codec tests, built on python3-bson.
#   types    : reads one BSON document as hex on stdin and prints one line per
#              element, depth first: "<path> <python type> <repr>", where path
#              joins keys with "."; int32 decodes to int, int64 to Int64,
#              double to float, string to str, document to dict, array to list.
#   fixture  : prints as hex a document holding one element of each kind the
#              codec readers are tested with.
#   validate : reads BSON documents as hex, one per line, and prints "valid" or
#              "invalid" for each, as python3-bson decodes it or refuses it.
import math
import sys

import bson
from bson.int64 import Int64
from bson.binary import Binary
from bson.son import SON


def walk(prefix, value, out):
    out.append("%s %s %r" % (prefix, type(value).__name__, value))
    if isinstance(value, dict):
        for k, v in value.items():
            walk(prefix + "." + k, v, out)
    elif isinstance(value, list):
        for i, v in enumerate(value):
            walk(prefix + "." + str(i), v, out)


def types():
    data = bytes.fromhex(sys.stdin.read().strip())
    doc = bson.decode(data, codec_options=bson.CodecOptions(document_class=SON))
    out = []
    for k, v in doc.items():
        walk(k, v, out)
    sys.stdout.write("\n".join(out) + "\n")


def fixture():
    doc = SON()
    doc["i32"] = 7
    doc["i32min"] = -2147483648
    doc["i64"] = Int64(1 << 40)
    doc["i64small"] = Int64(-5)
    doc["i64max"] = Int64((1 << 63) - 1)
    doc["dpos"] = 3.9
    doc["dneg"] = -3.9
    doc["dnan"] = float("nan")
    doc["dinf"] = float("inf")
    doc["d2p31"] = 2147483648.0
    doc["dnegEdge"] = -2147483648.9
    doc["d1e10"] = 1e10
    doc["d2p63"] = 9223372036854775808.0
    doc["str"] = "a\x00b"
    doc["empty"] = ""
    doc["doc"] = SON([("x", 1), ("y", "z")])
    doc["arr"] = [1, 2]
    doc["bool"] = True
    doc["null"] = None
    doc["bin"] = Binary(b"\x01\x02", 0)
    sys.stdout.write(bson.encode(doc).hex())


def validate():
    for line in sys.stdin:
        line = line.strip()
        if not line:
            continue
        try:
            bson.decode(bytes.fromhex(line))
            sys.stdout.write("valid\n")
        except Exception:
            sys.stdout.write("invalid\n")


if __name__ == "__main__":
    {"types": types, "fixture": fixture, "validate": validate}[sys.argv[1]]()
