#!/usr/bin/env bash
# Cross-builds the decompressors unzip reads besides deflate (bzip2, liblzma, zstd) from Debian's
# source packages into the mingw cache folder, as static libraries, so the Windows programs need
# no extra DLLs.  The native build uses the -dev packages (scripts/deps.sh).  Each library has its
# own stamp; bump a stamp when its build below changes.
set -euo pipefail
win="${VP_MINGW_DEPS:-$HOME/.cache/velopak/mingw-deps}"
cc=x86_64-w64-mingw32-gcc-posix
ar=x86_64-w64-mingw32-ar
declare -A stamp=([bzip2]="$win/.bzip2-2" [xz-utils]="$win/.lzma-2" [libzstd]="$win/.zstd-2")
declare -A lib=([bzip2]=libbz2.a [xz-utils]=liblzma.a [libzstd]=libzstd.a)
todo=()
for p in bzip2 xz-utils libzstd; do
  [ -f "${stamp[$p]}" ] && [ -f "$win/lib/${lib[$p]}" ] || todo+=("$p")
done
[ ${#todo[@]} = 0 ] && exit 0
. "$(dirname "$0")/../lib/deb_src.sh"
ensure_deb_src
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$win/lib" "$win/include"

# fetch <source package>: unpacks into $work/<package>/src and changes there.
fetch() {
  mkdir -p "$work/$1"
  (cd "$work/$1" && apt-get source -q --download-only "$1" >/dev/null && dpkg-source -x --no-check ./*.dsc src >/dev/null)
  cd "$work/$1/src"
}

# archive <library file> <sources...>: compiles with the flags in $flags into one static library.
archive() {
  local out=$1 objs=() f o
  shift
  for f in "$@"; do
    o="$work/obj/$(echo "$f" | tr / _).o"
    mkdir -p "$work/obj"
    $cc -O2 -DNDEBUG $flags -c "$f" -o "$o"
    objs+=("$o")
  done
  rm -f "$win/lib/$out"
  $ar rcs "$win/lib/$out" "${objs[@]}"
}

for p in "${todo[@]}"; do
  fetch "$p"
  case $p in
    bzip2)
      # A static library wants plain declarations: bzlib.h's Windows branch pulls in windows.h and,
      # without BZ_EXPORT, declares function pointers for loading the DLL.
      sed -i '0,/^#ifdef _WIN32$/s//#if 0  \/* static build *\//' bzlib.h
      grep -q '^#if 0  /\* static build' bzlib.h || { echo "deps: bzlib.h patch did not apply" >&2; exit 1; }
      flags="-D_FILE_OFFSET_BITS=64"
      archive libbz2.a blocksort.c huffman.c crctable.c randtable.c compress.c decompress.c bzlib.c
      cp bzlib.h "$win/include/"
      ;;
    xz-utils)
      # liblzma alone: encoders stay (the tests build their fixtures with them), threads go.  GCC
      # for Windows defines _M_X64 too, which takes the MSVC-only bit scan in memcmplen.h.
      sed -i 's|^#\tif defined(_M_X64) // MSVC|#\tif defined(_M_X64) \&\& !defined(__GNUC__) // MSVC|' src/liblzma/common/memcmplen.h
      grep -q '!defined(__GNUC__) // MSVC' src/liblzma/common/memcmplen.h || { echo "deps: liblzma patch did not apply" >&2; exit 1; }
      ./configure -q --host=x86_64-w64-mingw32 CC="$cc" --prefix="$work/xz-inst" --enable-static --disable-shared \
        --disable-threads --disable-xz --disable-xzdec --disable-lzmadec --disable-lzmainfo --disable-lzma-links \
        --disable-scripts --disable-doc --disable-nls >/dev/null
      make -s -j2 -C src/liblzma >/dev/null
      make -s -C src/liblzma install >/dev/null
      cp "$work/xz-inst/lib/liblzma.a" "$win/lib/"
      rm -rf "$win/include/lzma" && cp -r "$work/xz-inst/include/lzma" "$work/xz-inst/include/lzma.h" "$win/include/"
      ;;
    libzstd)
      flags="-DZSTD_DISABLE_ASM -DZSTD_LEGACY_SUPPORT=0 -Ilib -Ilib/common"
      archive libzstd.a lib/common/*.c lib/compress/*.c lib/decompress/*.c
      cp lib/zstd.h lib/zstd_errors.h "$win/include/"
      ;;
  esac
  touch "${stamp[$p]}"
  echo "deps: $p for mingw in $win"
done
