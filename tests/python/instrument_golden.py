# Golden BSON documents of the instrument and ETF component forms, built with
# python3-bson from this script's own tables (key order and value type of
# every key), independently of the C++ codec.
#
# Reads one request per line on stdin and prints one hex document per line:
#   WRAP FORM V1 ... VN
#     WRAP  top        the form's elements as the document
#           under:KEY  {KEY: form document}
#           items:N    {"0": doc, ..., "N-1": doc} (an array builder's document)
#     FORM  instrument | component
#     Vi    the value of the form's i-th key: "~" leaves the key out; a number
#           in decimal (or repr for doubles); a text in hex ("-" for empty).
#           "TYPE:PAYLOAD" forces another type (i32 i64 f64 str bool arr null),
#           for documents that carry a key under a type other than the form's.
import sys

import bson
from bson.int64 import Int64
from bson.son import SON

FORMS = {
    "instrument": [("ExchangeID", "str"), ("InstrumentID", "str"), ("InstrumentName", "str"),
                   ("PriceTick", "f64"), ("OpenDate", "i32"), ("PreClose", "f64"),
                   ("UpStopPrice", "f64"), ("DownStopPrice", "f64"), ("secuCategory", "i32"),
                   ("secuAttri", "i32")],
    "component": [("m_componentCode", "str"), ("m_componentVolume", "i32"),
                  ("m_componentExchID", "str"), ("m_eReplaceFlag", "i32"),
                  ("m_dReplaceRatio", "f64"), ("m_dReplaceBalance", "f64")],
}


def value(kind, text):
    if kind == "i32":
        v = int(text)
        assert -2**31 <= v < 2**31
        return v
    if kind == "i64":
        return Int64(int(text))
    if kind == "f64":
        return float(text)
    if kind == "str":
        return "" if text == "-" else bytes.fromhex(text).decode("utf-8")
    if kind == "bool":
        return text == "1"
    if kind == "arr":
        return [int(x) for x in text.split(",") if x]
    if kind == "null":
        return None
    raise ValueError(kind)


def form_document(form, tokens):
    keys = FORMS[form]
    assert len(tokens) == len(keys), (form, tokens)
    doc = SON()
    for (key, kind), tok in zip(keys, tokens):
        if tok == "~":
            continue
        if ":" in tok:
            kind, tok = tok.split(":", 1)
        doc[key] = value(kind, tok)
    return doc


def main():
    for line in sys.stdin:
        parts = line.split()
        if not parts:
            continue
        wrap, form, tokens = parts[0], parts[1], parts[2:]
        doc = form_document(form, tokens)
        if wrap == "top":
            out = doc
        elif wrap.startswith("under:"):
            out = SON([(wrap[len("under:"):], doc)])
        elif wrap.startswith("items:"):
            out = SON([(str(i), doc) for i in range(int(wrap[len("items:"):]))])
        else:
            raise ValueError(wrap)
        sys.stdout.write(bson.encode(out).hex() + "\n")


if __name__ == "__main__":
    main()
