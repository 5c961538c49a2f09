#!/usr/bin/env bash
# Cross-builds Nettle (AES, CTR, HMAC-SHA1, PBKDF2 for zip encryption) from Debian's source
# package into the mingw cache folder, as a static library.  The native build uses nettle-dev.
# The fat build picks AES-NI at run time; public-key code is left out, so no GMP is needed.
set -euo pipefail
win="${VP_MINGW_DEPS:-$HOME/.cache/velopak/mingw-deps}"
stamp="$win/.nettle-built-1"  # bump when the build below changes
[ -f "$stamp" ] && [ -f "$win/lib/libnettle.a" ] && [ -f "$win/include/nettle/aes.h" ] && exit 0
. "$(dirname "$0")/../lib/deb_src.sh"
ensure_deb_src
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && apt-get source -q --download-only nettle >/dev/null && dpkg-source -x --no-check ./*.dsc src >/dev/null)
cd "$work/src"
./configure -q --host=x86_64-w64-mingw32 CC=x86_64-w64-mingw32-gcc-posix AR=x86_64-w64-mingw32-ar \
  --prefix="$win" --disable-shared --enable-static --disable-public-key --disable-openssl \
  --disable-documentation --enable-fat >/dev/null
make -s -j2 libnettle.a >/dev/null
mkdir -p "$win/lib" "$win/include/nettle"
cp libnettle.a "$win/lib/"
cp ./*.h "$win/include/nettle/"
touch "$stamp"
echo "deps: nettle for mingw in $win"
