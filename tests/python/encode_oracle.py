# Text encoding oracle: stdin holds UTF-8 text as hex; argv[1] names the target
# code set. Prints the encoded bytes as hex, or "ERR" when Python's codec cannot
# decode the input as UTF-8 or represent it in the target code set.
import sys

data = bytes.fromhex(sys.stdin.read().strip())
try:
    sys.stdout.write(data.decode("utf-8").encode(sys.argv[1]).hex())
except (UnicodeDecodeError, UnicodeEncodeError):
    sys.stdout.write("ERR")
