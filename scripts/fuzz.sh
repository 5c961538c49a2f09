#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz natively with clang (libFuzzer + ASan + UBSan and the
# standard library's checks) and runs them one after the other, each from a seed corpus.  Not part
# of the normal build or of `make test`.
#   scripts/fuzz.sh [seconds-per-target] [target...]
# Default: 60 seconds for each of records, zip_listing, string_database, shortcut, descriptions.
# Corpora grow in build/fuzz/corpus/<target>; an input that finds a fault is saved in
# build/fuzz/artifacts/<target>/ and the run stops with its report.  Regression inputs kept in
# tests/fuzz/regressions/<target>/ are part of the seeds.  FUZZ_JOBS sets the build's jobs, NICE
# the runs' niceness, FUZZ_ARGS adds libFuzzer options.
set -euo pipefail
cd "$(dirname "$0")/.."
all=(records zip_listing string_database shortcut descriptions)
seconds="${1:-60}"
[ $# -gt 0 ] && shift
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${all[@]}")
for t in "${targets[@]}"; do
  [[ " ${all[*]} " == *" $t "* ]] || { echo "fuzz: unknown target '$t' (one of: ${all[*]})" >&2; exit 2; }
done

# The tools: clang with its sanitizer and libFuzzer runtimes, and what the project's configure needs.
pkgs=(clang libclang-rt-14-dev cmake make python3 zlib1g-dev libdeflate-dev googletest libgtest-dev libgmock-dev)
. scripts/lib/packages.sh
install_missing fuzz "${pkgs[@]}"

out=build/fuzz
flags="-g -O1 -fno-omit-frame-pointer -D_GLIBCXX_ASSERTIONS -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"
cmake -S . -B "$out" -DVP_FUZZ=ON -DCMAKE_BUILD_TYPE= -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build "$out" -j "${FUZZ_JOBS:-$(nproc)}" --target "${targets[@]/#/fuzz_}"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
status=0
for t in "${targets[@]}"; do
  corpus="$out/corpus/$t"
  seeds="$out/seeds/$t"
  rm -rf "$seeds" && mkdir -p "$corpus" "$seeds" "$out/artifacts/$t"
  python3 tests/fuzz/make_seeds.py "$t" "$seeds" tests/fixtures/zip/*.zip
  [ -d "tests/fuzz/regressions/$t" ] && cp tests/fuzz/regressions/"$t"/* "$seeds"/
  # Each run has a scratch folder of its own for the files the target writes; in memory when it can
  # be, since the string database syncs every file it writes.
  if [ -z "${FUZZ_TMP:-}" ]; then
    FUZZ_TMP="$PWD/$out/tmp"
    [ -d /dev/shm ] && [ -w /dev/shm ] && FUZZ_TMP=/dev/shm/velopak-fuzz
  fi
  scratch="$FUZZ_TMP/$t"
  rm -rf "$scratch" && mkdir -p "$scratch"
  # Archives need room; the other inputs are small files and scripts.
  case "$t" in records|zip_listing) max_len=65536 ;; *) max_len=8192 ;; esac
  echo "fuzz: $t for ${seconds}s"
  # shellcheck disable=SC2086
  if ! TMPDIR="$scratch" nice -n "${NICE:-10}" "$out/fuzz/fuzz_$t" -max_total_time="$seconds" \
      -max_len="$max_len" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$out/artifacts/$t/" ${FUZZ_ARGS:-} "$corpus" "$seeds"; then
    echo "fuzz: $t found a fault; the input is in $out/artifacts/$t/" >&2
    status=1
  fi
  rm -rf "$scratch"
done
exit $status
