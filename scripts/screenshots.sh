#!/usr/bin/env bash
# Saves both views of the main window in every mode under docs/screenshots (PNG).  Runs inside the
# Wine session of scripts/win-phase.sh, with the Windows build done.
set -uo pipefail
cd "$(dirname "$0")/.."
out=docs/screenshots
mkdir -p "$out"
tool=build/win/tests/vp_screenshots.exe
[ -f "$tool" ] || { echo "screenshots: $tool is missing" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# The program folder needs the companion programs, or a start-up message gets in the way.
for companion in zip unzip; do
  [ -f "build/win/bin/$companion.exe" ] || { echo "screenshots: build/win/bin/$companion.exe is missing" >&2; exit 1; }
done
rc=0
wine "$tool" "Z:${tmp//\//\\}" </dev/null || { echo "screenshots: some captures failed" >&2; rc=1; }
# The pictures that were taken are kept even when another one failed.
for bmp in "$tmp"/*.bmp; do
  [ -f "$bmp" ] || continue
  name=$(basename "$bmp" .bmp)
  convert "$bmp" "$out/$name.png"
done
ls "$out"
exit $rc
