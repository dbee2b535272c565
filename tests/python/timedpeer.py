# The protocol of the baseline peers that benchmarks run interleaved with the
# library: blocks of input lines each ended by a line "end", then one job name
# per line, for each of which the job runs once and "<ns> <rows out>" is
# written (ns of the job alone, by the peer's own clock; "-1 0" for a name it
# does not know).
import sys
import time


def read_block():
    """The lines up to the next "end", each split at white space."""
    rows = []
    for line in sys.stdin:
        line = line.strip()
        if line == "end":
            break
        if line:
            rows.append(line.split())
    return rows


def serve(jobs):
    """Warms every job up, then answers job names until standard input ends."""
    # The first runs pay for first-use work, and the heap settles into the
    # sizes these jobs ask for.
    for _ in range(3):
        for job in jobs.values():
            job()
    for line in sys.stdin:
        name = line.strip()
        if name not in jobs:
            print("-1 0", flush=True)
            continue
        start = time.perf_counter_ns()
        out = jobs[name]()
        elapsed = time.perf_counter_ns() - start
        print("%d %d" % (elapsed, len(out)), flush=True)
