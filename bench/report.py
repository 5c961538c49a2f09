#!/usr/bin/env python3
"""Prints one benchmark figure from hyperfine's JSON: our median beside each peer's median from
the same run, and the ratio peer / ours (above 1: we are faster)."""
import json
import sys


def main():
    title, path = sys.argv[1], sys.argv[2]
    extra = sys.argv[3:]  # "name=value" lines to print after the times (sizes, memory)
    with open(path) as f:
        results = json.load(f)["results"]
    ours = results[0]
    print("== %s" % title)
    print("   %-34s median %8.3f s  (min %.3f, max %.3f)" % (ours["command"][:34], ours["median"], ours["min"], ours["max"]))
    for peer in results[1:]:
        print("   %-34s median %8.3f s  -> peer/ours = %.2fx" % (peer["command"][:34], peer["median"],
                                                                 peer["median"] / ours["median"]))
    for e in extra:
        print("   " + e)


if __name__ == "__main__":
    main()
