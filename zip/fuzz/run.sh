#!/usr/bin/env bash
# Builds the record parser's fuzz target natively with clang (libFuzzer + ASan + UBSan) and runs
# it.  Not part of the normal build or of `make test`.
#   zip/fuzz/run.sh [seconds]      default 600
set -euo pipefail
cd "$(dirname "$0")/../.."
out=build/fuzz
mkdir -p "$out/corpus"
srcs=$(ls zip/*.cpp | grep -v '_win\.cpp$')
clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -DVP_HAVE_LIBDEFLATE=1 -I. zip/fuzz/fuzz_records.cpp $srcs core/text.cpp core/messages.cpp \
  -ldeflate -lz -o "$out/fuzz_records"
# Seeds: small archives of every kind the tests use.
python3 zip/fuzz/make_seeds.py "$out/corpus"
cp tests/fixtures/zip/*.zip "$out/corpus/" 2>/dev/null || true
"$out/fuzz_records" -max_total_time="${1:-600}" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$out/" "$out/corpus"
