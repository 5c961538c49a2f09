#!/usr/bin/env bash
# The split/merge engine against split -b and cat on the same 1 GB file in the same run, parts of
# 1,457,000 bytes.  Builds the native libraries first; the file is generated once under
# build/bench-split (or $VP_BENCH_DIR).  VP_BENCH_RUNS sets the runs per figure (default 5).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
data="${VP_BENCH_DIR:-$root/build/bench-split}"
runs="${VP_BENCH_RUNS:-5}"
part=1457000

cmake --preset native >/dev/null
cmake --build --preset native -j "$(nproc)" --target vp_fileops vp_zip vp_core >/dev/null
prog="$data/split_bench"
mkdir -p "$data"
libs=(build/native/fileops/libvp_fileops.a build/native/zip/libvp_zip.a build/native/core/libvp_core.a)
g++ -std=c++20 -O2 -I"$root" bench/split_bench.cpp "${libs[@]}" -o "$prog"

src="$data/source.bin"
if [ ! -f "$src" ] || [ "$(stat -c %s "$src")" != 1000000000 ]; then
  echo "split bench: generating a 1 GB file in $data"
  head -c 1000000000 /dev/urandom >"$src"
fi
ours="$data/ours"
peer="$data/peer"
work="$data/work"
mkdir -p "$work"
hyperfine --style none --runs "$runs" --warmup 1 --export-json "$work/split.json" \
  --prepare "rm -rf $ours $peer; mkdir -p $ours $peer" "$prog split $src $part $ours/source" \
  --prepare "rm -rf $ours $peer; mkdir -p $ours $peer" "split -a 3 -d -b $part $src $peer/source." >/dev/null
python3 bench/report.py "split a 1 GB file into parts of 1,457 KB" "$work/split.json"

rm -rf "$ours" "$peer"; mkdir -p "$ours"
"$prog" split "$src" "$part" "$ours/source"
parts=("$ours"/source.*)
echo "   $(ls "$ours" | wc -l) parts"
hyperfine --style none --runs "$runs" --warmup 1 --export-json "$work/merge.json" \
  --prepare "rm -f $data/merged-ours $data/merged-cat" "$prog merge $data/merged-ours ${parts[*]}" \
  --prepare "rm -f $data/merged-ours $data/merged-cat" "cat ${parts[*]} > $data/merged-cat" >/dev/null
python3 bench/report.py "merge 687 parts into a 1 GB file" "$work/merge.json"
"$prog" merge "$data/merged-ours" "${parts[@]}"
cmp -s "$src" "$data/merged-ours" && echo "   merged file identical to the source"
rm -rf "$ours" "$peer" "$data/merged-ours" "$data/merged-cat"
