#!/usr/bin/env bash
# Builds libdeflate from Debian's source package into cache folders outside the repository: a
# cross build for the Windows preset, and a static native build.  The native build uses it when
# present: its deflate runs about a quarter faster than the shared library of the libdeflate0
# package (level 7 on large text, same output); without it CMake falls back to libdeflate-dev.
# Both builds take libdeflate-long-hash.patch: where the lazy compressor (levels 5-9) uses no match
# under 5 bytes (text of few letters), its hash chains are keyed by 5 bytes instead of 4, so they
# hold only usable candidates (about a fifth faster there, output a little smaller); blocks whose
# short matches count keep 4-byte keys.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
win="${VP_MINGW_DEPS:-$HOME/.cache/velopak/mingw-deps}"
nat="${VP_NATIVE_DEPS:-$HOME/.cache/velopak/native-deps}"
win_stamp="$win/.built-4"  # bump when the build below changes
nat_stamp="$nat/.built-3"
built() { [ -f "$2" ] && [ -f "$1/lib/libdeflate.a" ] && [ -f "$1/include/libdeflate.h" ]; }
need_win=1 need_nat=1
built "$win" "$win_stamp" && need_win=0
built "$nat" "$nat_stamp" && need_nat=0
[ $need_win = 0 ] && [ $need_nat = 0 ] && exit 0
. "$here/../lib/deb_src.sh"
ensure_deb_src
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && apt-get source -q --download-only libdeflate >/dev/null && dpkg-source -x --no-check ./*.dsc src >/dev/null)
cd "$work/src"
patch -p1 -s < "$here/libdeflate-long-hash.patch" || { echo "deps: libdeflate patch did not apply" >&2; exit 1; }

# build <compiler> <archiver> <dest> <stamp> <object folder>
build() {
  local cc=$1 ar=$2 dest=$3 stamp=$4 objdir="$work/$5"
  local objs=()
  mkdir -p "$objdir"
  for f in lib/*.c lib/x86/*.c; do
    local o="$objdir/$(basename "$f" .c).o"
    $cc -O2 -DNDEBUG -I. -c "$f" -o "$o"
    objs+=("$o")
  done
  mkdir -p "$dest/lib" "$dest/include"
  rm -f "$dest/lib/libdeflate.a"
  $ar rcs "$dest/lib/libdeflate.a" "${objs[@]}"
  cp libdeflate.h "$dest/include/"
  touch "$stamp"
}

if [ $need_nat = 1 ]; then
  build gcc ar "$nat" "$nat_stamp" native
  echo "deps: native libdeflate in $nat"
fi
if [ $need_win = 1 ]; then
  # GCC for Win64 does not keep the stack 32-byte aligned, so code using 256-bit vectors can fault
  # in spilled registers.  The AVX paths are switched off at run time; SSE2 and PCLMUL stay.
  sed -i 's/^\(\s*\)libdeflate_x86_cpu_features = features | X86_CPU_FEATURES_KNOWN;/\1features \&= ~(X86_CPU_FEATURE_AVX | X86_CPU_FEATURE_AVX2);\n&/' \
    lib/x86/cpu_features.c
  grep -q "features &= ~(X86_CPU_FEATURE_AVX" lib/x86/cpu_features.c || { echo "deps: libdeflate patch did not apply" >&2; exit 1; }
  build x86_64-w64-mingw32-gcc-posix x86_64-w64-mingw32-ar "$win" "$win_stamp" mingw
  echo "deps: libdeflate for mingw in $win"
fi
