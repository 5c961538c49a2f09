#!/usr/bin/env bash
# Find: a name part across a tree of 100,000 files and an entry name inside 1,000 zips of 50
# entries each, by velopak.exe under Wine through the test driver, beside `find -iname` and a loop
# of `unzip -Z1 | grep` over the same data, natively, in the same run.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
data="${VP_BENCH_DIR:-$root/build/bench}/find"
bench_exe=build/win/tests/vp_find_bench.exe
mkdir -p "$data"
python3 - "$data" <<'PY'
import os, sys, zipfile
out = sys.argv[1]
tree, zips = f"{out}/tree", f"{out}/zips"
if not os.path.exists(f"{tree}/.done"):
    for i in range(100000):
        d = f"{tree}/d{i // 1000:03d}"
        os.makedirs(d, exist_ok=True)
        open(f"{d}/f{i:05d}.dat", "wb").close()
    open(f"{tree}/.done", "w").close()
if not os.path.exists(f"{zips}/.done"):
    os.makedirs(zips, exist_ok=True)
    for z in range(1000):
        with zipfile.ZipFile(f"{zips}/z{z:04d}.zip", "w", zipfile.ZIP_STORED) as f:
            for e in range(50):
                f.writestr(f"e{(z * 50 + e) % 5000:04d}.txt", b"")
    open(f"{zips}/.done", "w").close()
PY
ms() { python3 -c "import json,sys; print('%.0f' % (json.load(open(sys.argv[1]))['results'][0]['median']*1000))" "$1"; }
hyperfine --style none --warmup 1 --runs 3 --export-json "$data/find.json" "find $data/tree -iname '*f0042*' >/dev/null" >/dev/null
hyperfine --style none --warmup 1 --runs 3 --export-json "$data/grep.json" \
  "for z in $data/zips/*.zip; do unzip -Z1 \$z | grep -qix e0042.txt && echo \$z; done >/dev/null; true" >/dev/null
echo "Find (native: find -iname $(ms "$data/find.json") ms; unzip -Z1 | grep loop $(ms "$data/grep.json") ms; aim for the zip search: within 2x of the loop)"
if [ ! -f "$bench_exe" ]; then
  echo "(no Windows build: make win adds the figures of velopak.exe under Wine)"
  exit 0
fi
winpath() { echo "Z:${1//\//\\}"; }
echo "velopak.exe under Wine, the Find dialog:"
xvfb-run -a bash -c '
  . cmake/wine-env.sh
  exec flock -o "$WINEPREFIX.session.lock" bash -c "
    trap \"cmake/wine-session.sh stop\" EXIT
    cmake/wine-session.sh start >/dev/null || exit 1
    wine '"$bench_exe"' '"'$(winpath "$data/tree")'"' '"'$(winpath "$data/zips")'"' </dev/null 2>/dev/null"'
