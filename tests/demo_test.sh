#!/usr/bin/env bash
# The demo that `make run` starts on: made with our zip, its zips read by Info-ZIP's unzip with
# the UTF-8 name, the folders, the zip comment and the entry comments in place, and the profile
# pointing both sides at the demo folders.
# usage: tests/demo_test.sh scripts/make-demo.sh ZIP-PROGRAM
set -uo pipefail
builder="$1"
zip="$(realpath "$2")"
export LC_ALL=C.UTF-8
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
expect_in() {  # expect_in TEXT WANTED WHAT
  grep -qF -- "$2" <<<"$1" || fail "$3: '$2' missing in:"$'\n'"$1"
}

demo="$tmp/demo"
builder="$(realpath "$builder")"
# Given relative to the current folder, as `make run` gives it.
(cd "$tmp" && "$builder" demo "$zip" >/dev/null) || { echo "FAIL: the demo builder failed" >&2; exit 1; }

for z in letters project photos; do
  [ -f "$demo/zips/$z.zip" ] || { fail "$z.zip was not made"; continue; }
  unzip -tq "$demo/zips/$z.zip" >/dev/null || fail "unzip -t rejects $z.zip"
done

letters="$(unzip -l "$demo/zips/letters.zip")" || fail "unzip -l letters.zip"
expect_in "$letters" "2025/Grüße_日本.txt" "the UTF-8 name"
expect_in "$letters" "2024/march.txt" "a file in a folder"
expect_in "$letters" "2025/drafts/" "a nested folder"
expect_in "$letters" "Letters 2024-2025, kept by the demo of Velopak." "the zip comment"
expect_in "$letters" "Letter to the landlord about the heating" "an entry comment"
# The UTF-8 name comes out as the same bytes.
mkdir "$tmp/out"
unzip -q "$demo/zips/letters.zip" -d "$tmp/out" || fail "unzip letters.zip"
grep -qF "Liebe Grüße" "$tmp/out/2025/Grüße_日本.txt" 2>/dev/null || fail "the UTF-8 file did not extract by its name"

expect_in "$(unzip -l "$demo/zips/project.zip")" "src/main.c" "project.zip's tree"
expect_in "$(unzip -v "$demo/zips/photos.zip")" "Stored" "photos.zip stored"

[ -f "$demo/work/notes.txt" ] && [ -d "$demo/work/docs" ] || fail "the working folder is incomplete"
ini="$(cat "$demo/profile/vpwin.ini" 2>/dev/null)"
expect_in "$ini" "zipdir=$(realpath "$demo/zips")" "the zip folder in vpwin.ini"
expect_in "$ini" "workdir=$(realpath "$demo/work")" "the working folder in vpwin.ini"
expect_in "$ini" "zfile1=project.zip" "the memorized job"

# For the Windows zip the folders are written as Wine sees them.
printf '#!/bin/sh\nexec "%s" "$@"\n' "$zip" >"$tmp/zip.exe"
chmod +x "$tmp/zip.exe"
"$builder" "$tmp/win" "$tmp/zip.exe" >/dev/null || fail "the demo builder with a .exe zip"
win_dir="Z:$(realpath "$tmp/win/zips" | tr / '\\')"
expect_in "$(cat "$tmp/win/profile/vpwin.ini")" "zipdir=$win_dir" "the Windows form of the zip folder"

# A zip that fails stops the builder with a message and a non-zero exit.
if "$builder" "$tmp/bad" false >/dev/null 2>"$tmp/err"; then
  fail "the builder succeeded although zip failed"
fi
expect_in "$(cat "$tmp/err")" "zip failed" "the builder's message"

# A folder of somebody else's is not made into a demo: its own "work" folder stays as it was.
mkdir -p "$tmp/mine/work"
echo keep >"$tmp/mine/work/notes.txt"
if "$builder" "$tmp/mine" "$zip" >/dev/null 2>"$tmp/err"; then
  fail "the builder took a folder that holds no demo"
fi
[ "$(cat "$tmp/mine/work/notes.txt" 2>/dev/null)" = keep ] || fail "the builder touched a folder that holds no demo"
# A demo made before is made again.
"$builder" "$demo" "$zip" >/dev/null || fail "the builder refused to make its own demo again"

[ "$failures" = 0 ] && echo "demo: all checks passed"
exit $((failures > 0))
