#!/usr/bin/env bash
# Sync of a 20,000-entry zip against its 20,000-file working folder (200 files newer on each side,
# 50 on one side only each): velopak.exe under Wine through the test driver, from the sync command
# to the filled sync dialog, beside the time of listing the same zip.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
data="${VP_BENCH_DIR:-$root/build/bench}/sync"
bench_exe=build/win/tests/vp_sync_bench.exe
if [ ! -f "$bench_exe" ]; then
  echo "(no Windows build: make win adds the sync figure of velopak.exe under Wine)"
  exit 0
fi
mkdir -p "$data/zips" "$data/work"
python3 - "$data" <<'PY'
import os, sys, time, zipfile
out = sys.argv[1]
zip_path = f"{out}/zips/sync20k.zip"
if os.path.exists(zip_path) and len(os.listdir(f"{out}/work")) == 20000:
    sys.exit(0)
base = (2024, 3, 10, 10, 0, 0)
later = (2024, 3, 10, 12, 0, 0)
def local(t):
    return time.mktime(t + (0, 0, -1))
names = [f"f{i:05d}.txt" for i in range(20000)]
zip_newer = set(names[100:300])
disk_newer = set(names[1000:1200])
zip_only = names[5000:5050]
with zipfile.ZipFile(zip_path + ".tmp", "w", zipfile.ZIP_STORED) as z:
    for n in names:
        info = zipfile.ZipInfo(n, later if n in zip_newer else base)
        z.writestr(info, b"x" * 10)
os.replace(zip_path + ".tmp", zip_path)
for f in os.listdir(f"{out}/work"):
    os.remove(f"{out}/work/{f}")
only = set(zip_only)
for n in names:
    if n in only:
        continue
    p = f"{out}/work/{n}"
    with open(p, "wb") as f:
        f.write(b"x" * 10)
    t = local(later if n in disk_newer else base)
    os.utime(p, (t, t))
for i in range(50):
    p = f"{out}/work/d_only{i:02d}.txt"
    with open(p, "wb") as f:
        f.write(b"y")
PY
winpath() { echo "Z:${1//\//\\}"; }
echo "velopak.exe under Wine, sync (aim: the filled sync dialog within 2,000 ms):"
xvfb-run -a bash -c '
  . cmake/wine-env.sh
  exec flock -o "$WINEPREFIX.session.lock" bash -c "
    trap \"cmake/wine-session.sh stop\" EXIT
    cmake/wine-session.sh start >/dev/null || exit 1
    wine '"$bench_exe"' '"'$(winpath "$data/zips")'"' '"'$(winpath "$data/work")'"' </dev/null 2>/dev/null"'
