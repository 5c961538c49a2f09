#!/usr/bin/env bash
# Cross-builds libdeflate for the Windows preset from Debian's source package, into a cache folder
# outside the repository.  The native build uses the libdeflate-dev package.
set -euo pipefail
dest="${VP_MINGW_DEPS:-$HOME/.cache/velopak/mingw-deps}"
stamp="$dest/.built-2"  # bump when the build below changes
[ -f "$stamp" ] && [ -f "$dest/lib/libdeflate.a" ] && [ -f "$dest/include/libdeflate.h" ] && exit 0
SUDO=""; [ "$(id -u)" = 0 ] || SUDO=sudo
srclist=/etc/apt/sources.list.d/velopak-src.sources
if ! grep -rqs "^Types:.*deb-src" /etc/apt/sources.list.d/ && ! grep -qs "^deb-src" /etc/apt/sources.list; then
  uri=$(awk '/^URIs:/{print $2; exit}' /etc/apt/sources.list.d/debian.sources 2>/dev/null || true)
  uri="${uri:-http://deb.debian.org/debian}"
  printf 'Types: deb-src\nURIs: %s\nSuites: bookworm\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
    "$uri" | $SUDO tee "$srclist" >/dev/null
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -q
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && apt-get source -q --download-only libdeflate >/dev/null && dpkg-source -x --no-check ./*.dsc src >/dev/null)
cd "$work/src"
# GCC for Win64 does not keep the stack 32-byte aligned, so code using 256-bit vectors can fault
# in spilled registers.  The AVX paths are switched off at run time; SSE2 and PCLMUL stay.
sed -i 's/^\(\s*\)libdeflate_x86_cpu_features = features | X86_CPU_FEATURES_KNOWN;/\1features \&= ~(X86_CPU_FEATURE_AVX | X86_CPU_FEATURE_AVX2);\n&/' \
  lib/x86/cpu_features.c
grep -q "features &= ~(X86_CPU_FEATURE_AVX" lib/x86/cpu_features.c || { echo "deps: libdeflate patch did not apply" >&2; exit 1; }
cc=x86_64-w64-mingw32-gcc-posix
objs=()
for f in lib/*.c lib/x86/*.c; do
  o="$work/$(basename "$f" .c).o"
  $cc -O2 -DNDEBUG -I. -c "$f" -o "$o"
  objs+=("$o")
done
mkdir -p "$dest/lib" "$dest/include"
x86_64-w64-mingw32-ar rcs "$dest/lib/libdeflate.a" "${objs[@]}"
cp libdeflate.h "$dest/include/"
touch "$stamp"
echo "deps: libdeflate for mingw in $dest"
