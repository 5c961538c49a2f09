#!/usr/bin/env bash
# The mail decoders against base64 -d and uudecode (sharutils) in the same run: a mail with a
# 200 MB attachment in base64 (76-character lines, CR LF) and a news post with the same 200 MB
# uuencoded.  Ours lists the mail and extracts the attachment; base64 -d gets the bare base64
# lines.  Builds the native libraries first; the data is generated once under build/bench-mail
# (or $VP_BENCH_DIR).  VP_BENCH_RUNS sets the runs per figure (default 5).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
data="${VP_BENCH_DIR:-$root/build/bench-mail}"
runs="${VP_BENCH_RUNS:-5}"

cmake --preset native >/dev/null
cmake --build --preset native -j "$(nproc)" --target vp_mail vp_zip vp_fileops vp_core >/dev/null
prog="$data/mail_bench"
mkdir -p "$data"
libs=(build/native/mail/libvp_mail.a build/native/zip/libvp_zip.a build/native/fileops/libvp_fileops.a
      build/native/core/libvp_core.a)
g++ -std=c++20 -O2 -I"$root" bench/mail_bench.cpp "${libs[@]}" -o "$prog"

payload="$data/payload.bin"
if [ ! -f "$data/.done" ]; then
  echo "mail bench: generating a 200 MB attachment as base64 and uuencode in $data"
  head -c 200000000 /dev/urandom >"$payload"
  python3 - "$payload" "$data/mail.eml" "$data/bare.b64" <<'PY'
import base64, sys
src, mail, bare = sys.argv[1:]
with open(src, "rb") as f, open(mail, "wb") as m, open(bare, "wb") as b:
    m.write(b"From: ann@example.org\r\nSubject: big\r\nMIME-Version: 1.0\r\n"
            b"Content-Type: multipart/mixed; boundary=\"==big==\"\r\n\r\n--==big==\r\n"
            b"Content-Type: text/plain\r\nContent-Transfer-Encoding: 7bit\r\n\r\nThe file.\r\n--==big==\r\n"
            b"Content-Type: application/octet-stream; name=\"payload.bin\"\r\n"
            b"Content-Transfer-Encoding: base64\r\n"
            b"Content-Disposition: attachment; filename=\"payload.bin\"\r\n\r\n")
    while True:
        chunk = f.read(57 * 20000)
        if not chunk:
            break
        lines = base64.encodebytes(chunk)  # 76 characters and LF per line
        b.write(lines)
        m.write(lines.replace(b"\n", b"\r\n"))
    m.write(b"--==big==--\r\n")
PY
  {
    printf 'Newsgroups: alt.binaries.test\nFrom: poster@example.org\nSubject: big (1/1)\n\n'
    uuencode "$payload" payload.bin
  } >"$data/post.txt"
  touch "$data/.done"
fi

out="$data/out.bin"
work="$data/work"
mkdir -p "$work"
# Each format twice: extraction from the record the listing made (what a click on a row does,
# the listing having been shown already), then listing and extraction together.
figure() {  # name mail peer-command
  local name=$1 mail=$2 peer=$3
  "$prog" list "$mail" "$work/$name.record"
  hyperfine --style none --runs "$runs" --warmup 1 --export-json "$work/$name-extract.json" \
    --prepare "rm -f $out" "$prog extract $mail $work/$name.record $out" \
    --prepare "rm -f $out" "$peer" >/dev/null
  python3 bench/report.py "$4: extract the listed attachment" "$work/$name-extract.json"
  hyperfine --style none --runs "$runs" --warmup 1 --export-json "$work/$name-both.json" \
    --prepare "rm -f $out" "$prog $mail $out" \
    --prepare "rm -f $out" "$peer" >/dev/null
  python3 bench/report.py "$4: list the mail and extract" "$work/$name-both.json"
  rm -f "$out"
  "$prog" "$mail" "$out" && cmp -s "$payload" "$out" && echo "   $name: extracted file identical to the source"
  rm -f "$out"
}
figure base64 "$data/mail.eml" "base64 -d $data/bare.b64 > $out" "base64, 200 MB attachment (peer: base64 -d on the bare lines)"
figure uu "$data/post.txt" "uudecode -o $out $data/post.txt" "uuencode, 200 MB post (peer: uudecode)"
