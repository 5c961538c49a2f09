#!/usr/bin/env bash
# Listing a 100,001-entry zip (all in one folder, and spread over 1,000 folders): the directory
# reader's rows (native build) against `unzip -Z1` on the same zip, with their ratio.  With
# VP_BENCH_WINE=1 (inside the Windows phase's session) also the whole read into a real list box.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
data="${VP_BENCH_DIR:-$root/build/bench}/listing"
mkdir -p "$data"
python3 - "$data" <<'PY'
import os, sys, zipfile
out = sys.argv[1]
for name, count, fn in (("one", 100001, lambda i: f"files/f{i:06d}.txt"),
                        ("spread", 100001, lambda i: f"d{i % 1000:03d}/f{i:06d}.txt"),
                        ("small", 1, lambda i: "readme.txt")):
    path = f"{out}/{name}.zip"
    if os.path.exists(path):
        continue
    with zipfile.ZipFile(path + ".tmp", "w", zipfile.ZIP_STORED) as z:
        for i in range(count):
            z.writestr(fn(i), b"")
    os.replace(path + ".tmp", path)
PY
ours() {  # zip folder -> best of five, ms
  VP_LISTING_ZIP="$1" VP_LISTING_DIR="$2" "$root/build/native/bin/unit_tests" --gtest_also_run_disabled_tests \
    --gtest_filter='ListingFigures.*' | sed -n 's/.*listing-figure rows=\([0-9]*\) ms=\([0-9.]*\).*/\1 \2/p'
}
peer() {  # zip -> median ms of unzip -Z1
  hyperfine --style none --warmup 2 --runs 10 --export-json "$data/peer.json" "unzip -Z1 $1 >/dev/null" >/dev/null
  python3 -c "import json,sys; print('%.1f' % (json.load(open(sys.argv[1]))['results'][0]['median']*1000))" "$data/peer.json"
}
echo "Listing a 100,001-entry zip (native; ratio = unzip -Z1 / ours)"
for case in "one files" "one ." "spread d042" "spread ."; do
  set -- $case
  dir=$2; [ "$dir" = "." ] && dir=""
  read -r rows ms < <(ours "$data/$1.zip" "$dir")
  p=$(peer "$data/$1.zip")
  printf "  %-7s folder %-7s %6s rows: ours %7.1f ms, unzip -Z1 %7.1f ms, ratio %.2f\n" \
    "$1" "'$dir'" "$rows" "$ms" "$p" "$(python3 -c "print($p / max($ms, 0.01))")"
done
if [ "${VP_BENCH_WINE:-0}" = 1 ]; then
  echo "Under Wine, read into a list box (walk, list-box order, batches):"
  for case in "one files" "spread d042" "spread "; do
    set -- $case
    VP_LISTING_ZIP="Z:${data//\//\\}\\$1.zip" VP_LISTING_DIRS="${2:-}" cmake/wine-run.sh \
      build/win/tests/win_tests.exe --gtest_also_run_disabled_tests --gtest_filter='*Figures' </dev/null 2>&1 |
      grep figures | tail -1
  done
fi

# The program itself under Wine, driven through the test driver: the same zips chosen in the zip
# list, and a folder of 20,000 files chosen in the working path combo.
bench_exe=build/win/tests/vp_listing_bench.exe
if [ -f "$bench_exe" ]; then
  python3 - "$data/folder20k" <<'PY'
import os, sys
out = sys.argv[1]
if not os.path.isdir(out) or len(os.listdir(out)) < 20000:
    os.makedirs(out, exist_ok=True)
    for i in range(20000):
        with open(f"{out}/file{i:05d}.txt", "w") as f:
            f.write("x" * (i % 700))
PY
  echo "velopak.exe under Wine (aims: first screen within 100 ms, every row within 500 ms):"
  # The benches before this one leave hundreds of megabytes of written files: they go to the disk
  # first, or their write-back is timed along with the window.
  sync
  winpath() { echo "Z:${1//\//\\}"; }
  xvfb-run -a bash -c '
    . cmake/wine-env.sh
    exec flock -o "$WINEPREFIX.session.lock" bash -c "
      trap \"cmake/wine-session.sh stop\" EXIT
      cmake/wine-session.sh start >/dev/null || exit 1
      wine '"$bench_exe"' '"'$(winpath "$data")'"' '"'$(winpath "$data/folder20k")'"' </dev/null 2>/dev/null"'
else
  echo "(no Windows build: make win adds the figures of velopak.exe under Wine)"
fi
