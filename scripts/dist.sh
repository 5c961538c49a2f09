#!/usr/bin/env bash
# The two Windows downloads, in dist/ (or the folder given): the installer that the Windows build
# makes with NSIS, and a portable zip of the program folder (a folder "Velopak" inside) made with
# our own zip.exe and checked with unzip -t.  Runs in the Wine session of scripts/win-phase.sh,
# after the build.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
out="${1:-dist}"
bin=build/win/bin
version=$(sed -n 's/^#define VP_VERSION_TEXT "\(.*\)"$/\1/p' build/win/generated/vp_version.h)
setup="build/win/installer/velopak-$version-setup.exe"
[ -f "$setup" ] || { echo "dist: $setup is missing (make deps installs nsis; then make win)" >&2; exit 1; }
mkdir -p "$out"
out=$(cd "$out" && pwd)
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir "$stage/Velopak"
for f in velopak.exe zip.exe unzip.exe compress.exe desc.exe hex.exe UZSFX32.EXE UNC32.EXE; do
  cp "$bin/$f" "$stage/Velopak/"
done
[ -f "$bin/vpwnew.zip" ] && cp "$bin/vpwnew.zip" "$stage/Velopak/"
[ -d "$bin/help" ] && cp -r "$bin/help" "$stage/Velopak/"
portable="$out/velopak-$version-portable.zip"
rm -f "$portable"
winpath() { echo "Z:${1//\//\\}"; }
(cd "$stage" && wine "$(winpath "$root/$bin/zip.exe")" -r -q "$(winpath "$portable")" Velopak </dev/null)
[ -f "$portable" ] || { echo "dist: zip.exe made no $portable" >&2; exit 1; }
unzip -tq "$portable"
cp "$setup" "$out/"
echo "dist: $out/$(basename "$setup")"
echo "dist: $portable"
