#!/usr/bin/env bash
# Benchmarks of the companion programs against Info-ZIP zip 3.0 / unzip 6.0 and 7z, native builds,
# all in one run.  Corpora are generated once under build/bench (or $VP_BENCH_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
bin="$root/build/native/bin"
data="${VP_BENCH_DIR:-$root/build/bench}"
runs="${VP_BENCH_RUNS:-3}"
mkdir -p "$data"
echo "bench: generating corpora in $data (first time only)"
python3 bench/make_corpus.py "$data"
work="$data/work"
rm -rf "$work"
mkdir -p "$work"
hf() { hyperfine --style none --runs "$runs" "$@" >/dev/null; }
size() { stat -c %s "$1"; }

# Reference archives for the extraction figures, made once by Info-ZIP zip -6.
[ -f "$data/tree-infozip.zip" ] || (cd "$data/tree" && zip -qr -6 "$data/tree-infozip.zip" .)
[ -f "$data/big-infozip.zip" ] || (cd "$data/big" && zip -q -6 "$data/big-infozip.zip" text.txt random.bin)

echo
echo "Companion programs, $(nproc) cores, medians of $runs runs (ratio = peer / ours)"
cd "$data/tree"
hf --warmup 1 --export-json "$work/zip-tree.json" \
  --prepare "rm -f $work/ours.zip" "$bin/zip -qr $work/ours.zip ." \
  --prepare "rm -f $work/infozip.zip" "zip -qr -6 $work/infozip.zip ." \
  --prepare "rm -f $work/7z.zip" "7z a -tzip -mx1 -mmt2 -bd $work/7z.zip ."
python3 "$root/bench/report.py" "zip, default level, 20,000-file tree" "$work/zip-tree.json" \
  "size ours $(size $work/ours.zip) B, zip -6 $(size $work/infozip.zip) B, 7z -mx1 $(size $work/7z.zip) B"
unzip -tqq "$work/ours.zip" && echo "   unzip -t of our archive: OK"

cd "$data/big"
hf --warmup 1 --export-json "$work/zip-random.json" \
  --prepare "rm -f $work/r-ours.zip" "$bin/zip -q $work/r-ours.zip random.bin" \
  --prepare "rm -f $work/r-infozip.zip" "zip -q -6 $work/r-infozip.zip random.bin"
python3 "$root/bench/report.py" "zip, 300 MB incompressible file" "$work/zip-random.json" \
  "size ours $(size $work/r-ours.zip) B, zip -6 $(size $work/r-infozip.zip) B (input 300000000 B)"

# One large compressible file: deflated in chunks on every core.  Peak memory from one more run.
cat text.txt >/dev/null
hf --export-json "$work/zip-text.json" \
  --prepare "rm -f $work/t-ours.zip" "$bin/zip -q $work/t-ours.zip text.txt" \
  --prepare "rm -f $work/t-infozip.zip" "zip -q -6 $work/t-infozip.zip text.txt" \
  --prepare "rm -f $work/t-7z.zip" "7z a -tzip -mx1 -mmt2 -bd $work/t-7z.zip text.txt"
rm -f "$work/t-ours.zip"
mem=$( { /usr/bin/time -f "%M" "$bin/zip" -q "$work/t-ours.zip" text.txt; } 2>&1 | tail -1)
python3 "$root/bench/report.py" "zip, default level, 300 MB text file" "$work/zip-text.json" \
  "size ours $(size $work/t-ours.zip) B, zip -6 $(size $work/t-infozip.zip) B, 7z -mx1 $(size $work/t-7z.zip) B" \
  "size ours / zip -6 = $(python3 -c "print('%.4f' % ($(size $work/t-ours.zip) / $(size $work/t-infozip.zip)))")" \
  "peak memory ours ${mem} KiB (limit 262144 KiB)"
unzip -tqq "$work/t-ours.zip" && echo "   unzip -t of our archive: OK"
rm -f "$work"/t-*.zip

# The same file encrypted with -P (AES-256): encryption is one more streaming step after the
# chunked deflate; the unencrypted run shows its cost, 7z's AES-256 zip is the peer.
hf --export-json "$work/zip-aes.json" \
  --prepare "rm -f $work/a-ours.zip" "$bin/zip -q -P bench-pass $work/a-ours.zip text.txt" \
  --prepare "rm -f $work/t-ours.zip" "$bin/zip -q $work/t-ours.zip text.txt" \
  --prepare "rm -f $work/a-7z.zip" "7z a -tzip -mem=AES256 -mx1 -mmt2 -pbench-pass -bd $work/a-7z.zip text.txt"
python3 "$root/bench/report.py" "zip -P (AES-256), 300 MB text file" "$work/zip-aes.json" \
  "size ours $(size $work/a-ours.zip) B, unencrypted $(size $work/t-ours.zip) B, 7z AES-256 -mx1 $(size $work/a-7z.zip) B"
7z t -pbench-pass "$work/a-ours.zip" >/dev/null && echo "   7z t of our AES archive: OK"
rm -f "$work"/t-*.zip "$work"/a-*.zip

cd "$work"
hf --warmup 1 --export-json "$work/unzip-tree.json" \
  --prepare "rm -rf $work/x" "$bin/unzip -q -d $work/x $data/tree-infozip.zip" \
  --prepare "rm -rf $work/x" "7z x -bd -y -o$work/x $data/tree-infozip.zip" \
  --prepare "rm -rf $work/x" "unzip -q -d $work/x $data/tree-infozip.zip"
python3 "$root/bench/report.py" "unzip, 20,000-file tree (archive by zip -6)" "$work/unzip-tree.json"
diff -rq "$data/tree" "$work/x" >/dev/null && echo "   extracted tree identical to the source"

hf --warmup 1 --export-json "$work/unzip-big.json" \
  --prepare "rm -rf $work/x" "$bin/unzip -q -d $work/x $data/big-infozip.zip" \
  --prepare "rm -rf $work/x" "7z x -bd -y -o$work/x $data/big-infozip.zip" \
  --prepare "rm -rf $work/x" "unzip -q -d $work/x $data/big-infozip.zip"
python3 "$root/bench/report.py" "unzip, 2 x 300 MB (archive by zip -6)" "$work/unzip-big.json"
rm -rf "$work/x"

hf --warmup 3 --export-json "$work/list.json" \
  "$bin/unzip -l $data/many.zip" "unzip -Z1 $data/many.zip" "unzip -l $data/many.zip"
python3 "$root/bench/report.py" "list a 100,001-entry zip" "$work/list.json"

# Bounded memory and Zip64 writing: a 5 GB entry (sparse zeros) zipped, checked by the
# reference tools, and extracted with the peak memory measured.
truncate -s 5000000000 "$work/huge.bin"
(cd "$work" && "$bin/zip" -q -1 huge.zip huge.bin)
rm -f "$work/huge.bin"
python3 -c "import zipfile,sys; i=zipfile.ZipFile(sys.argv[1]).infolist()[0]; assert i.file_size==5000000000, i.file_size" \
  "$work/huge.zip" && echo "== Zip64 write: 5 GB entry listed correctly by Python zipfile"
mem=$( { /usr/bin/time -f "%M" "$bin/unzip" -q -d "$work/hx" "$work/huge.zip"; } 2>&1 | tail -1)
echo "== extract a 5 GB entry: peak memory ${mem} KiB (limit 262144 KiB); size $(size "$work/hx/huge.bin") B"
rm -rf "$work/hx" "$work/huge.zip"

# Zip64 offsets: an archive over 4 GiB (a stored 4.3 GB entry, then a small one behind it).
truncate -s 4300000000 "$work/stored.bin"
echo "behind the 4 GiB mark" > "$work/after.txt"
(cd "$work" && "$bin/zip" -q -0 big4.zip stored.bin after.txt)
rm -f "$work/stored.bin"
python3 -c "
import zipfile, sys
z = zipfile.ZipFile(sys.argv[1])
i = z.getinfo('after.txt')
assert i.header_offset > 2**32 and z.read('after.txt') == b'behind the 4 GiB mark\n'
print('== Zip64 write: archive of %d B, last entry at offset %d, read back by Python zipfile' % (
    z.fp.seek(0, 2), i.header_offset))" "$work/big4.zip"
"$bin/unzip" -tq "$work/big4.zip" >/dev/null && echo "   our unzip -t of that archive: OK"
rm -f "$work/big4.zip" "$work/after.txt"

# Extraction of the other methods (Deflate64, bzip2, LZMA against 7z; Zstandard and XZ ours only).
cd "$root"
bash bench/methods_bench.sh

# The chunk size of the large-file deflate against one whole buffer (native engine).
cd "$root"
bash bench/deflate_chunks_bench.sh

# The copy engine against cp -r (native engine, same run).
cd "$root"
bash bench/copy_bench.sh
# Split and merge against split -b and cat (native engine, same run).
bash bench/split_bench.sh
# The mail decoders against base64 -d and uudecode (native, same run).
bash bench/mail_bench.sh

# compress / compress -d against mscompress / msexpand (native, same run).
bash bench/compress_bench.sh

# Listing a 100,001-entry zip for the content list (native; VP_BENCH_WINE=1 adds the Wine figures).
cd "$root"
bash bench/listing_bench.sh
bash bench/sync_bench.sh
bash bench/find_bench.sh
