#!/usr/bin/env bash
# Makes a small demo for a first look at Velopak:
#   DEST/zips      a zip folder: a few zips made by our zip, and a saved mail message
#   DEST/work      a working folder with files and a sub-folder
#   DEST/profile   vpwin.ini pointing the two sides at those folders
# usage: scripts/make-demo.sh DEST ZIP-COMMAND...
#   ZIP-COMMAND is our zip: build/native/bin/zip, or "wine build/win/bin/zip.exe" for the Windows
#   one (then the folders in vpwin.ini are written as Wine sees them, under Z:).
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: $0 DEST ZIP-COMMAND..." >&2; exit 2; }
dest="$1"
shift
zip_cmd=("$@")
# The zip runs inside the staging folders: a program given by a relative path is made absolute.
if [ -f "${zip_cmd[-1]}" ]; then zip_cmd[-1]="$(realpath "${zip_cmd[-1]}")"; fi
windows=0
case "${zip_cmd[-1]}" in *.exe | *.EXE) windows=1 ;; esac

# A path as the zip program sees it.
host_path() {
  local p
  p="$(realpath -m "$1")"
  if [ "$windows" = 1 ]; then
    p="Z:${p//\//\\}"
  fi
  printf '%s' "$p"
}

# Appends a comment to a zip whose end record carries none (our zip writes none): the comment
# length is the last field of the 22-byte record.
set_zip_comment() {
  local zip="$1" comment="$2" len
  len=$(printf '%s' "$comment" | wc -c)
  [ "$len" -lt 65536 ] || { echo "demo: comment too long" >&2; return 1; }
  [ "$(tail -c 22 "$zip" | head -c 4 | od -An -tx1 | tr -d ' \n')" = 504b0506 ] ||
    { echo "demo: $zip does not end in a plain end record" >&2; return 1; }
  truncate -s -2 "$zip"
  printf "\\x$(printf %02x $((len & 255)))\\x$(printf %02x $((len >> 8)))" >>"$zip"
  printf '%s' "$comment" >>"$zip"
}

# Runs our zip in folder $1 with the remaining arguments; the descriptions of desc.ini in the
# demo's profile become entry comments.
run_zip() {
  local dir="$1"
  shift
  (cd "$dir" && VELOPAK_PROFILE_DIR="$(host_path "$stage/profile")" "${zip_cmd[@]}" "$@" </dev/null) ||
    { echo "demo: zip failed in $dir" >&2; return 1; }
}

# Only a demo made here before is replaced: a folder that is not empty and holds no demo mark is
# somebody else's, and is left alone.
mark="$dest/.velopak-demo"
if [ -d "$dest" ] && [ -n "$(ls -A "$dest" 2>/dev/null)" ] && [ ! -f "$mark" ]; then
  echo "demo: $dest is not empty and holds no earlier demo; choose an empty or new folder" >&2
  exit 1
fi
rm -rf "$dest/zips" "$dest/work" "$dest/profile"
mkdir -p "$dest"
touch "$mark"
stage="$(realpath "$(mktemp -d "$dest/.stage.XXXXXX")")"
trap 'rm -rf "$stage"' EXIT

mkdir -p "$dest/zips" "$dest/work/docs" "$dest/profile" "$stage/profile"

# Descriptions for the entry comments.
cat >"$stage/profile/desc.ini" <<'EOF'
[File Descriptions]
readme.txt=Start here: what the letters are about
march.txt=Letter to the landlord about the heating
EOF

# letters.zip: folders, entry comments, a UTF-8 name and a zip comment.
l="$stage/letters"
mkdir -p "$l/2024" "$l/2025/drafts"
printf 'Letters kept for the record, one folder per year.\r\n' >"$l/readme.txt"
printf 'Dear Sir,\r\nthe heating has been off since Monday.\r\n' >"$l/2024/march.txt"
printf 'Thank you for the quick repair.\r\n' >"$l/2024/april.txt"
printf 'Liebe Grüße aus Köln! 日本へようこそ。\r\n' >"$l/2025/Grüße_日本.txt"
printf 'Draft, not sent yet.\r\n' >"$l/2025/drafts/june.txt"
run_zip "$l" -r -q letters.zip readme.txt 2024 2025
set_zip_comment "$l/letters.zip" "Letters 2024-2025, kept by the demo of Velopak."
mv "$l/letters.zip" "$dest/zips/"

# project.zip: a small source tree.
p="$stage/project"
mkdir -p "$p/src" "$p/docs"
printf '#include <stdio.h>\n\nint main(void) {\n  puts("hello");\n  return 0;\n}\n' >"$p/src/main.c"
printf 'all: hello\n\nhello: src/main.c\n\tcc -o hello src/main.c\n' >"$p/Makefile"
printf 'How to build: run make.\n' >"$p/docs/build.txt"
run_zip "$p" -r -q -9 project.zip Makefile src docs
mv "$p/project.zip" "$dest/zips/"

# photos.zip: stored, not compressed (-0), like pictures that do not shrink.
ph="$stage/photos"
mkdir -p "$ph"
for n in 1 2 3; do head -c 3000 /dev/urandom >"$ph/holiday-$n.jpg"; done
run_zip "$ph" -q -0 photos.zip holiday-1.jpg holiday-2.jpg holiday-3.jpg
mv "$ph/photos.zip" "$dest/zips/"

# A saved mail message with an attachment, for mime mode.
cat >"$dest/zips/newsletter.mim" <<'EOF'
From: club@example.org
To: member@example.org
Subject: Newsletter
MIME-Version: 1.0
Content-Type: multipart/mixed; boundary="part-boundary"

--part-boundary
Content-Type: text/plain

This month's programme is attached.

--part-boundary
Content-Type: text/plain; name="programme.txt"
Content-Transfer-Encoding: base64
Content-Disposition: attachment; filename="programme.txt"

TW9uZGF5OiB3YWxrCldlZG5lc2RheTogcXVpegpGcmlkYXk6IGRpbm5lcgo=

--part-boundary--
EOF

# The working folder: files to zip, and a sub-folder.
w="$dest/work"
printf 'Notes for the week.\r\n- zip the budget\r\n- sync the letters\r\n' >"$w/notes.txt"
printf 'item,amount\r\nrent,900\r\nfood,350\r\n' >"$w/budget.csv"
printf 'Quarterly report\r\n================\r\nAll well.\r\n' >"$w/report.txt"
printf 'Minutes of the meeting.\r\n' >"$w/docs/minutes.txt"
printf 'Ideas to try.\r\n' >"$w/docs/ideas.txt"

# The demo's profile: both sides start on the demo folders, in the full view, without the tips;
# the Memory/Recent menu holds one job to repeat.
cat >"$dest/profile/vpwin.ini" <<EOF
[Paths]
zipdir=$(host_path "$dest/zips")
workdir=$(host_path "$w")
View=0
Tips=0
[Memorized]
zfile1=project.zip
zipdir1=$(host_path "$dest/zips")
workdir1=$(host_path "$w")
sel1=notes.txt|report.txt
date1=2025 01/15 10:30:00
EOF
cp "$stage/profile/desc.ini" "$dest/profile/desc.ini"
echo "demo: made $dest"
