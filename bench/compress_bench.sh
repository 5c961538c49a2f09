#!/usr/bin/env bash
# compress (SZDD) against mscompress / msexpand on one ~64 MB mixed file (text, source-like lines,
# some binary), native build, same run.  Prints MB/s of each beside its peer and the ratio.
# The corpus is generated once under build/bench-compress (or $VP_BENCH_DIR); VP_BENCH_RUNS sets
# the runs per figure (default 2, no warm-up: the peers take about 45 s a run on 2 cores).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
bin="$root/build/native/bin"
data="${VP_BENCH_DIR:-$root/build/bench-compress}"
runs="${VP_BENCH_RUNS:-2}"
[ -x "$bin/compress" ] || { echo "compress bench: build the native tree first (make native)"; exit 1; }
command -v mscompress >/dev/null && command -v msexpand >/dev/null ||
  { echo "compress bench: mscompress/msexpand missing (make deps)"; exit 1; }
mkdir -p "$data"
src="$data/mixed.dat"
if [ ! -f "$src" ]; then
  echo "compress bench: generating $src"
  python3 - "$src" <<'PY'
import random, sys
rng = random.Random(64)
words = ["int", "return", "const", "std::string", "if", "for", "while", "vp::", "error", "file", "(", ")",
         "{", "}", ";", "=", "0", "1", "size", "name", "folder", "zip", "copy", "the", "a", "of"]
with open(sys.argv[1], "wb") as f:
    size = 0
    while size < 64 * 1024 * 1024:
        kind = rng.random()
        if kind < 0.75:  # source-like and prose-like lines
            block = "".join("    " * rng.randint(0, 3) + " ".join(rng.choice(words) for _ in range(rng.randint(3, 14)))
                            + "\n" for _ in range(200)).encode()
        elif kind < 0.9:  # log-like lines with numbers
            block = "".join("2026-12-%02d %02d:%02d:%02d job %d wrote %d bytes\n" % (
                rng.randint(1, 31), rng.randint(0, 23), rng.randint(0, 59), rng.randint(0, 59), rng.randint(1, 999),
                rng.randint(0, 10**7)) for _ in range(200)).encode()
        else:  # binary
            block = rng.randbytes(8192)
        f.write(block)
        size += len(block)
PY
fi
work="$data/work"
rm -rf "$work"
mkdir -p "$work"
cp "$src" "$work/ms.dat"
"$bin/compress" "$src" "$work/ours.da_"
mscompress "$work/ms.dat"
hf() { hyperfine --style none --runs "$runs" "$@" >/dev/null; }

hf --export-json "$work/compress.json" \
  --prepare "rm -f $work/c.da_" "$bin/compress $src $work/c.da_" \
  --prepare "rm -f $work/ms.dat_" "mscompress $work/ms.dat"
hf --export-json "$work/expand.json" \
  --prepare "rm -f $work/x.dat" "$bin/compress -d $work/ours.da_ $work/x.dat" \
  "sh -c 'msexpand < $work/ms.dat_ > $work/y.dat'"
"$bin/compress" -d "$work/ms.dat_" "$work/check.dat" && cmp -s "$src" "$work/check.dat" &&
  msexpand < "$work/ours.da_" | cmp -s "$src" - && echo "   both expanders restore both compressors' files byte for byte"

python3 - "$src" "$work" <<'PY'
import json, os, sys
src, work = sys.argv[1], sys.argv[2]
mb = os.path.getsize(src) / 1e6
def medians(name):
    with open(os.path.join(work, name)) as f:
        return [r["median"] for r in json.load(f)["results"]]
print("== SZDD on a %.0f MB mixed file, MB/s of the original data, medians of %s runs" % (mb, os.environ.get("VP_BENCH_RUNS", "2")))
for title, name, ours, peer in (("compress", "compress.json", "compress", "mscompress"),
                                ("expand", "expand.json", "compress -d", "msexpand")):
    a, b = medians(name)
    print("   %-8s ours (%s) %7.1f MB/s   %s %7.1f MB/s   -> speed ours/peer = %.2fx" % (
        title, ours, mb / a, peer, mb / b, b / a))
print("   sizes: ours %d B, mscompress %d B" % (os.path.getsize(os.path.join(work, "ours.da_")),
                                               os.path.getsize(os.path.join(work, "ms.dat_"))))
PY
rm -f "$work"/*.dat "$work"/*.da_ "$work"/*.dat_
