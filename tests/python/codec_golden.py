# Golden BSON documents of the record forms, built with python3-bson from the
# forms' own tables (key order and value type of every field), independently
# of the C++ codec.
#
#   codec_golden.py forms      for every form: "form NAME HEX", then one line
#                              "field KEY TYPE VALUE" per field in key order
#                              (TYPE i32|i64|f64|str|arr-<type>; numbers in
#                              decimal or repr, texts and array items of texts
#                              in hex, array items separated by ",")
#   codec_golden.py documents  "document NAME HEX" for every hand-built
#                              document with embedded documents and arrays
#                              (their values are listed in DOCUMENTS)
#   codec_golden.py describe   reads one hex document per line on stdin and
#                              prints, per document, "doc N" then one line
#                              "KEY TYPEBYTE VALUE" per top-level element
#                              (embedded documents and arrays recursively, with
#                              dotted keys)
import sys

import bson
from bson.int64 import Int64

I32, I64, F64, STR = "i32", "i64", "f64", "str"


def arr(t, n):
    return ("arr", t, n)


def seq(layout):
    """layout: "key:type key:type ..." with types i32 i64 f64 str."""
    out = []
    for item in layout.split():
        k, t = item.split(":")
        out.append((k, t))
    return out


FORMS = {
    "FeedraAllData": seq("G:i64 0:f64 2:f64 1:i64 v:i64 3:i32 4:f64 5:i64 8:f64 9:f64 a:f64 "
                         "b:f64 c:f64 h:i32 7:f64 j:f64 k:i64 l:f64 m:f64 p:i64 q:f64")
    + [("d", arr(F64, 5)), ("e", arr(I64, 5)), ("f", arr(F64, 5)), ("g", arr(I64, 5))],
    "FeedraDepthData": seq("G:i64 0:f64 2:f64 1:i64 v:i64 3:i32 4:f64 5:i32 8:f64 9:f64 a:f64 "
                           "b:f64 c:f64 h:i32 7:f64 j:f64 k:i64 l:f64 m:f64 p:i64 q:f64")
    + [("d", arr(F64, 10)), ("e", arr(I64, 10)), ("f", arr(F64, 10)), ("g", arr(I64, 10))],
    "KLineData": seq("G:i64 0:f64 1:f64 2:f64 3:f64 5:i64 6:f64 7:i64 a:f64 b:f64 d:f64 4:f64 "
                     "c:i32 e:f64 f:f64"),
    "BuySellData": seq("G:i64 0:i64 1:i64 2:i64 3:f64 4:i64 5:f64 7:i64 8:i64 6:i64"),
    "PriceVolumeData": [("G", I64), ("0", arr(F64, 3)), ("1", arr(I64, 3)), ("2", arr(I64, 3))],
    "DividData": seq("G:i64 0:f64 1:f64 2:f64 3:f64 4:f64 5:i32 6:i64 8:f64 9:i64 d:f64"),
    "RealTimeData": seq("G:i64 0:f64 1:i64"),
    "SnapshotIndex": seq("G:i64 z:f64 y:f64 x:f64 w:f64 v:f64 u:f64 t:f64 s:f64 r:f64"),
    "AuctionEnhancement": seq("G:i64 0:f64 1:f64 2:f64 3:f64 4:f64 5:i32"),
    "QuoteAux": seq("G:i64 0:f64 1:i64 2:f64 3:i64 4:i64 5:f64 6:i64 7:f64 8:i64 9:i64"),
    "QuoteAuxLevel1": seq("G:i64 0:f64 1:i64 2:f64 3:i64"),
    "FeedraOffsetBalance": seq("G:i64 0:f64 1:i64 2:i64 3:i32"),
    "TransactionData": seq("G:i64 0:f64 1:i64 2:f64 7:i32 3:i32 4:i32 5:i32 6:i32"),
    "OrderData": seq("G:i64 0:f64 1:i64 2:i64 3:i32 4:i32"),
    "OrderDataEx": seq("G:i64 0:f64 1:i64 2:i64 3:i32 4:i32 t:i64"),
    "LevelOrderData": [("G", I64), ("0", F64), ("2", F64), ("1", arr(I32, 3)), ("3", arr(I32, 0)),
                       ("4", I32), ("5", I32)],
    "BlockTradeOrder": seq("1:str 0:str 2:f64 3:f64 4:i32 5:i64 6:str 8:str 9:str 10:str 11:i64"),
}


def numbered(t, first, last):
    """Keys "first" to "last" in ascending order, all of type t."""
    return [(str(k), t) for k in range(first, last + 1)]


# Financial statement records: field valueN under key "N", in field order.
FORMS.update({
    "FinanceDataBalanceSheet": seq("G:i64 0:i64 145:i64") + numbered(F64, 1, 110)
    + seq("111:str 112:i32 113:i32 114:str 115:str") + numbered(F64, 116, 144),
    "FinanceDataShareIncome": seq("G:i64") + numbered(I64, 0, 2) + numbered(F64, 3, 51)
    + seq("52:str 53:i32 54:i32 55:str 56:str") + numbered(F64, 57, 71),
    "FinanceDataCashFlow": seq("G:i64 0:i64 1:i64 110:i64") + numbered(F64, 2, 89)
    + seq("90:str 91:i32 92:i32 93:str 94:str") + numbered(F64, 95, 109),
    "FinanceDataCapital": seq("G:i64 0:i64 1:i64") + numbered(F64, 2, 5),
    "FinanceDataShareholder": seq("G:i64 0:i64 1:i64") + numbered(F64, 2, 7),
    "FinanceDataTop10Holder": seq("G:i64 0:i64 1:i64 2:str 3:str 4:f64 5:str 6:f64 7:str 8:i32"),
    "FinanceDataPerShare": seq("G:i64 0:i64 1:i64") + numbered(F64, 2, 27),
    "FinanceDataNews": seq("G:i64 0:i64 1:str 2:i64 3:str"),
    "FinanceDataReport": seq("G:i64 0:i64 1:str 2:i64 3:i64"),
})
_FIN_KEYS = {"FinanceDataBalanceSheet": 147, "FinanceDataShareIncome": 73,
             "FinanceDataCashFlow": 112, "FinanceDataCapital": 7, "FinanceDataShareholder": 9,
             "FinanceDataTop10Holder": 10, "FinanceDataPerShare": 29, "FinanceDataNews": 5,
             "FinanceDataReport": 5}
for _name, _count in _FIN_KEYS.items():
    assert len(FORMS[_name]) == _count, _name
    assert len({k for k, _ in FORMS[_name]}) == _count, _name

# Reference records. Notice writes its one number last.
FORMS.update({
    "Notice": seq("G:i64 1:str 2:str 3:str 4:str 5:str 6:i32"),
    "QaData": seq("G:i64 0:i64 1:i64 2:str 3:i64 4:str"),
    "PrivateFundNavInfo": seq("G:i64 0:f64 1:f64"),
    "GovernmentLoanRate": seq("G:i64 0:f64"),
})


def transaction_count():
    f = [("G", I64)]
    f += [(k, I32 if k in "05" else I64) for k in "0123456789"]
    f += [(c, F64) for c in "abcdefghijk"]
    f += [(c, I64) for c in "lmnopqrstuvwxyz"]
    f += [("00", I64), ("01", I64)] + [("0%d" % i, F64) for i in range(2, 10)]
    f += [("d" + k, I32 if k in "05" else I64) for k in "0123456789"]
    f += [("d" + c, F64) for c in "abcdefgh"]
    f += [("d" + c, I64) for c in "lmnop"] + [("d" + c, I64) for c in "uvwxyz"]
    f += [("d00", I64), ("d01", I64)] + [("d0%d" % i, F64) for i in range(2, 10)]
    assert len(f) == 86
    return f


FORMS["TransactionCount"] = transaction_count()

FORMS["HighLowLimitStat"] = seq("G:i64 0:f64 1:i32 2:i32 3:i32")
FORMS["LiangRongTradeInfo"] = seq("G:i64 " + " ".join("%d:i64" % k for k in range(8)))
FORMS["MainContract"] = seq("G:i64 33:str")
FORMS["WarehouseReceipt"] = seq("G:i64 1:str 2:i64")
FORMS["SgtHgtMoneyFlowInfoData"] = [("G", I64)] + [(k, I64) for k in "0123456789abcdef"]
FORMS["SgtHgtOwnShareStatistic"] = seq("G:i64 1:i64 2:f64 3:f64 4:f64")
FORMS["SgtHgtOwnSharesDetail"] = seq("G:i64 0:str 1:i64 2:f64 3:f64 4:f64")
# "2" comes before "0" and "1"; then rows 1..5 of columns 0..5 for B, then S.
FORMS["LongHuBang"] = ([("G", I64)] + [(k, STR) for k in "20134567"]
                       + [("%s%d%d" % (side, row, col), STR)
                          for side in "BS" for row in range(1, 6) for col in range(6)])
assert len(FORMS["LongHuBang"]) == 69

# Documents with embedded documents and arrays, written out by hand from the
# forms' tables (python ints are int32 in BSON: 64-bit fields are Int64).
TIME = Int64(1700000000123)
DOCUMENTS = {
    "FullSectorInfo": {"G": TIME, "S": "X:A,C;Y:B",
                       "dbl": {"f": ["f1", "\u00e9"], "v": [[1.5, -2.0], [], [3.25]]}},
    "SectorChangeHistory": {"G": TIME, "0": "K:1,2;L:", "1": ":A"},
    "FutureHolderRank": {"G": TIME,
                         "1": [{"4": "h1", "5": Int64(5), "6": Int64(-6)},
                               {"4": "", "5": Int64(0), "6": Int64(0)}],
                         "2": [],
                         "3": [{"4": "\u00e9", "5": Int64(5000000000), "6": Int64(7)}]},
    "SgtHgtOwnSharesRank": {"G": TIME,
                            "a": [{"0": "600000", "1": Int64(12), "2": 1.5, "3": -0.25, "4": 3.0},
                                  {"0": "", "1": Int64(0), "2": 0.0, "3": 0.0, "4": 0.0}]},
}

# A connection description, embedded under the key "ci" (its values are
# listed as fields of the form).
CONNECTION_INFO = seq("type:i32 pid:i32 name:str name_zh:str brokerId:str investorId:str "
                      "password:str") + [("addrs", arr(STR, 2)), ("wholefeedra", I32)]


def scalar(t, i):
    """A distinct value of type t for the i-th field (1-based)."""
    if t == I32:
        return 100 + i if i % 2 else -(100 + i)
    if t == I64:
        return Int64(5000000000 + i)          # does not fit 32 bits
    if t == F64:
        return i + 0.1 if i % 2 else -(i / 3.0)
    if t == STR:
        return "t%d-\u00e9" % i               # UTF-8 bytes beyond ASCII
    raise ValueError(t)


def value(t, i):
    if isinstance(t, tuple):
        _, it, n = t
        return [scalar(it, i * 16 + k) for k in range(n)]
    if t == I64 and i == 1:
        return Int64(1700000000123)           # record times
    return scalar(t, i)


def text(t, v):
    if t == STR:
        return v.encode("utf-8").hex()
    if t == F64:
        return repr(float(v))
    return str(int(v))


def emit_forms(out):
    forms = dict(FORMS)
    forms["ConnectionInfo"] = CONNECTION_INFO
    for name, fields in forms.items():
        doc = {}
        lines = []
        for i, (key, t) in enumerate(fields, start=1):
            v = value(t, i)
            doc[key] = v
            if isinstance(t, tuple):
                lines.append("field %s arr-%s %s" % (key, t[1], ",".join(text(t[1], x) for x in v)))
            else:
                lines.append("field %s %s %s" % (key, t, text(t, v)))
        if name == "ConnectionInfo":
            doc = {"ci": doc}
        out.write("form %s %s\n" % (name, bson.encode(doc).hex()))
        for line in lines:
            out.write(line + "\n")


def emit_documents(out):
    for name, doc in DOCUMENTS.items():
        out.write("document %s %s\n" % (name, bson.encode(doc).hex()))


def describe_value(prefix, v, out):
    if isinstance(v, dict):
        out.write("%s doc %d\n" % (prefix, len(v)))
        for k, x in v.items():
            describe_value(prefix + "." + k, x, out)
    elif isinstance(v, list):
        out.write("%s arr %d\n" % (prefix, len(v)))
        for k, x in enumerate(v):
            describe_value(prefix + "." + str(k), x, out)
    elif isinstance(v, bool):
        out.write("%s bool %d\n" % (prefix, int(v)))
    elif isinstance(v, Int64):
        out.write("%s i64 %d\n" % (prefix, int(v)))
    elif isinstance(v, int):
        out.write("%s i32 %d\n" % (prefix, v))
    elif isinstance(v, float):
        out.write("%s f64 %r\n" % (prefix, v))
    elif isinstance(v, str):
        out.write("%s str %s\n" % (prefix, v.encode("utf-8").hex()))
    else:
        out.write("%s other %r\n" % (prefix, v))


def describe(inp, out):
    opts = bson.CodecOptions(document_class=dict)
    for n, line in enumerate(inp.read().split()):
        doc = bson.decode(bytes.fromhex(line), codec_options=opts)
        out.write("doc %d\n" % n)
        for k, v in doc.items():
            describe_value(k, v, out)


def main():
    mode = sys.argv[1] if len(sys.argv) > 1 else "forms"
    if mode == "forms":
        emit_forms(sys.stdout)
    elif mode == "describe":
        describe(sys.stdin, sys.stdout)
    elif mode == "documents":
        emit_documents(sys.stdout)
    else:
        sys.exit("usage: codec_golden.py forms|describe|documents")


if __name__ == "__main__":
    main()
