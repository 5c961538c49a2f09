#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the benchmarks need; skips what is present.
set -euo pipefail
pkgs=(
  cmake make g++ googletest libgtest-dev libgmock-dev zlib1g-dev
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 libz-mingw-w64-dev
  wine wine64 fonts-wine xvfb xauth xdotool imagemagick
  zip unzip p7zip-full libarchive-tools mscompress python3 hyperfine libdeflate-dev libbz2-dev liblzma-dev libzstd-dev nettle-dev m4 zstd xz-utils dpkg-dev patch sharutils nsis
)
. "$(dirname "$0")/lib/packages.sh"
install_missing deps "${pkgs[@]}"
# Extra dependency steps (for example cross-built libraries) live beside this script.
for extra in "$(dirname "$0")"/deps.d/*.sh; do
  [ -e "$extra" ] && bash "$extra"
done
exit 0
