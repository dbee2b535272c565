# Self-check of the oracle runner: the interpreter has the oracle modules and
# echoes its input and arguments back.
import sys
import bson  # noqa: F401  python3-bson must be present
import pandas  # noqa: F401  python3-pandas must be present
data = sys.stdin.read()
sys.stdout.write("|".join(sys.argv[1:]) + "\n" + data)
