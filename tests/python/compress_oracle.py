# Compression oracle of the decompression tests: Python's zlib, lzma and gzip.
# stdin: the payload as hex. stdout: one line per format, "<format> <hex>":
#   zlib   RFC 1950 stream          gzip   RFC 1952 member
#   raw    RFC 1951 deflate data    xz     .xz stream (CRC64)
#   alone  legacy .lzma stream (size unknown in the header, end marker)
import gzip
import lzma
import sys
import zlib

data = bytes.fromhex(sys.stdin.read().strip())
raw = zlib.compressobj(6, zlib.DEFLATED, -15)
out = [
    ("zlib", zlib.compress(data)),
    ("gzip", gzip.compress(data, mtime=0)),
    ("raw", raw.compress(data) + raw.flush()),
    ("xz", lzma.compress(data, format=lzma.FORMAT_XZ, check=lzma.CHECK_CRC64)),
    ("alone", lzma.compress(data, format=lzma.FORMAT_ALONE)),
]
sys.stdout.write("".join("%s %s\n" % (name, blob.hex()) for name, blob in out))
