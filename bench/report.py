#!/usr/bin/env python3
"""Prints one benchmark figure from hyperfine's JSON: our median beside each peer's median from
the same run, and the ratio peer / ours (above 1: we are faster).  The processor time (user +
system, mean of the runs) follows each figure: on a shared machine it is steadier than the
wall-clock time."""
import json
import sys


def cpu(result):
    return result.get("user", 0.0) + result.get("system", 0.0)


def main():
    title, path = sys.argv[1], sys.argv[2]
    extra = sys.argv[3:]  # "name=value" lines to print after the times (sizes, memory)
    with open(path) as f:
        results = json.load(f)["results"]
    ours = results[0]
    print("== %s" % title)
    print("   %-34s median %8.3f s  (min %.3f, max %.3f)  cpu %.2f s" % (
        ours["command"][:34], ours["median"], ours["min"], ours["max"], cpu(ours)))
    for peer in results[1:]:
        print("   %-34s median %8.3f s  -> peer/ours = %.2fx  cpu %.2f s" % (
            peer["command"][:34], peer["median"], peer["median"] / ours["median"], cpu(peer)))
    for e in extra:
        print("   " + e)


if __name__ == "__main__":
    main()
