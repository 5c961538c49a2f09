#!/usr/bin/env bash
# Extracting the 300 MB text file of the corpus (big/text.txt) stored with each method unzip reads
# besides deflate: our unzip (native) against `7z x` of the same archive, in MB/s.  7z writes the
# Deflate64, BZip2 and LZMA archives (-mx1, to keep making them short); it neither writes nor
# reads Zstandard and XZ entries in zip, so those archives are laid out here (a `zstd -3` frame
# and an `xz -1` stream behind an ordinary local header) and have our figure only.  Archives are
# made once under build/bench/methods.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
bin="$root/build/native/bin"
data="${VP_BENCH_DIR:-$root/build/bench}"
runs="${VP_BENCH_RUNS:-3}"
python3 bench/make_corpus.py "$data"
dir="$data/methods"
mkdir -p "$dir"
src="$data/big/text.txt"
mb=$(python3 -c "import os,sys; print(os.path.getsize(sys.argv[1]) / 1e6)" "$src")

for m in Deflate64 BZip2 LZMA; do
  [ -f "$dir/$m.zip" ] || (cd "$data/big" && 7z a -tzip -mm=$m -mx1 -bd "$dir/$m.zip.part" text.txt >/dev/null &&
    mv "$dir/$m.zip.part" "$dir/$m.zip")
done
# hand_zip <method number> <compressed file> <zip>: one entry, text.txt, with that data.
hand_zip() {
  python3 - "$1" "$2" "$3" "$src" <<'PY'
import os, struct, sys, zlib
method, packed, out, plain = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
crc = 0
with open(plain, "rb") as f:
    while chunk := f.read(1 << 20):
        crc = zlib.crc32(chunk, crc)
size, csize, name = os.path.getsize(plain), os.path.getsize(packed), b"text.txt"
with open(out + ".part", "wb") as f:
    f.write(struct.pack("<IHHHHHIIIHH", 0x04034B50, 63, 0, method, 0, 0x5A21, crc, csize, size, len(name), 0) + name)
    with open(packed, "rb") as p:
        while chunk := p.read(1 << 20):
            f.write(chunk)
    cd = f.tell()
    f.write(struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 63, 63, 0, method, 0, 0x5A21, crc, csize, size, len(name),
                        0, 0, 0, 0, 0, 0) + name)
    end = f.tell()
    f.write(struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, 1, 1, end - cd, cd, 0))
os.replace(out + ".part", out)
PY
}
[ -f "$dir/Zstd.zip" ] || { zstd -q -3 -c "$src" >"$dir/t.zst" && hand_zip 93 "$dir/t.zst" "$dir/Zstd.zip" && rm "$dir/t.zst"; }
[ -f "$dir/XZ.zip" ] || { xz -1 -T2 -c "$src" >"$dir/t.xz" && hand_zip 95 "$dir/t.xz" "$dir/XZ.zip" && rm "$dir/t.xz"; }

work="$dir/work"
rm -rf "$work"
mkdir -p "$work"
echo "Extracting a ${mb%.*} MB text entry by method (native; MB/s of the uncompressed size; ratio = peer / ours)"
for m in Deflate64 BZip2 LZMA Zstd XZ; do
  z="$dir/$m.zip"
  cmds=(--prepare "rm -rf $work/x" "$bin/unzip -q -d $work/x $z")
  case $m in Deflate64 | BZip2 | LZMA) cmds+=(--prepare "rm -rf $work/x" "7z x -bd -y -o$work/x $z") ;; esac
  hyperfine --style none --runs "$runs" --export-json "$work/$m.json" "${cmds[@]}" >/dev/null
  cmp -s "$work/x/text.txt" "$src" || { echo "bench: $m extraction differs from the source" >&2; exit 1; }
  python3 - "$work/$m.json" "$m" "$mb" "$(stat -c %s "$z")" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
m, mb, zsize = sys.argv[2], float(sys.argv[3]), int(sys.argv[4])
ours = results[0]["median"]
line = "  %-9s (zip %4.0f MB)  ours %7.1f MB/s" % (m, zsize / 1e6, mb / ours)
if len(results) > 1:
    peer = results[1]["median"]
    line += ", 7z x %7.1f MB/s, ratio %.2f" % (mb / peer, peer / ours)
else:
    line += ", 7z cannot read this method"
print(line)
PY
done
rm -rf "$work"
