#!/usr/bin/env bash
# The copy engine against cp -r on the same data in the same run: 20,000 small files (1-64 KiB)
# and 1 GB of large files.  Builds the native libraries first; the corpora are generated once
# under build/bench-copy (or $VP_BENCH_DIR).  VP_BENCH_RUNS sets the runs per figure (default 5).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
data="${VP_BENCH_DIR:-$root/build/bench-copy}"
runs="${VP_BENCH_RUNS:-5}"

cmake --preset native >/dev/null
cmake --build --preset native -j "$(nproc)" --target vp_fileops vp_core >/dev/null
prog="$data/copy_bench"
mkdir -p "$data"
g++ -std=c++20 -O2 -I"$root" bench/copy_bench.cpp \
  build/native/fileops/libvp_fileops.a build/native/core/libvp_core.a -o "$prog"

if [ ! -f "$data/small/.done" ]; then
  echo "copy bench: generating 20,000 small files in $data/small"
  rm -rf "$data/small"
  python3 - "$data/small" <<'PY'
import os, random, sys
root = sys.argv[1]
rng = random.Random(20000)
words = [b"alpha", b"beta", b"gamma", b"delta", b"copy", b"move", b"zip", b"folder", b"\n"]
for i in range(20000):
    d = os.path.join(root, "d%02d" % (i % 40), "s%d" % (i % 295 // 40))
    os.makedirs(d, exist_ok=True)
    size = rng.randint(1024, 64 * 1024)
    if i % 5 < 3:
        data = b" ".join(rng.choice(words) for _ in range(size // 5 + 1))[:size]
    else:
        data = rng.randbytes(size)
    with open(os.path.join(d, "f%05d.dat" % i), "wb") as f:
        f.write(data)
PY
  touch "$data/small/.done"
fi
if [ ! -f "$data/large/.done" ]; then
  echo "copy bench: generating 1 GB of large files in $data/large"
  rm -rf "$data/large"
  mkdir -p "$data/large"
  for i in 1 2 3 4; do head -c 268435456 /dev/urandom >"$data/large/part$i.bin"; done
  touch "$data/large/.done"
fi

out="$data/out"
work="$data/work"
mkdir -p "$work"
for set in small large; do
  hyperfine --style none --runs "$runs" --warmup 1 --export-json "$work/$set.json" \
    --prepare "rm -rf $out; mkdir -p $out" "$prog $data $set $out" \
    --prepare "rm -rf $out; mkdir -p $out" "cp -r $data/$set $out/" >/dev/null
  case $set in
    small) title="copy 20,000 small files (1-64 KiB)" ;;
    large) title="copy 1 GB of large files (4 x 256 MiB)" ;;
  esac
  python3 bench/report.py "$title" "$work/$set.json"
done
# The last copy is checked against its source.
rm -rf "$out.check"; mkdir -p "$out.check"; "$prog" "$data" small "$out.check"
diff -r "$data/small" "$out.check/small" >/dev/null && echo "   copy of the small files: identical to the source"
rm -rf "$out" "$out.check"
