"""Entries compressed with Deflate64, bzip2, LZMA, Zstandard and XZ extract byte for byte; an entry of
an unknown method is skipped and named; damaged data of every method is a data error.

Archives come from 7z (Deflate64, BZip2, LZMA) and Python's zipfile (bzip2, LZMA).  bsdtar 3.6 writes
zip entries only stored or deflated, so it has no case here.  Nothing here writes Zstandard or XZ
entries, so build_zip() lays them out by hand: the data is a frame from the `zstd` command or an
.xz stream from Python's lzma module, behind an ordinary local header."""
import os
import random
import struct
import subprocess
import unittest
import zipfile
import zlib
import lzma

import harness
from harness import ToolCase, have, host_path

MiB = 1 << 20


def text_data(size, seed):
    rnd = random.Random(seed)
    words = b"zip folder entry method stream window block frame copy move size name path the of".split()
    lines = [b" ".join(rnd.choice(words) for _ in range(rnd.randint(3, 12))) + b" %d\n" % rnd.randrange(10**6)
             for _ in range(20000)]
    out = bytearray()
    while len(out) < size:
        out += lines[rnd.randrange(len(lines))]
    return bytes(out[:size])


# One corpus for all archives: a text entry above 4 MiB so every decoder streams, incompressible
# bytes, a small text and an empty file.
FILES = {
    "big.txt": text_data(5 * MiB + 123, 1),
    "random.bin": random.Random(2).randbytes(300000),
    "folder/small.txt": text_data(7000, 3),
    "empty.txt": b"",
}


def build_zip(path, entries):
    """entries: (name, method, flags, data as stored in the archive, crc, uncompressed size)."""
    central = b""
    with open(path, "wb") as f:
        for name, method, flags, data, crc, size in entries:
            raw = name.encode()
            offset = f.tell()
            f.write(struct.pack("<IHHHHHIIIHH", 0x04034B50, 63, flags, method, 0, 0x5A21, crc, len(data), size,
                                len(raw), 0) + raw + data)
            central += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 63, 63, flags, method, 0, 0x5A21, crc,
                                   len(data), size, len(raw), 0, 0, 0, 0, 0, offset) + raw
        start = f.tell()
        f.write(central)
        f.write(struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(entries), len(entries), len(central), start, 0))


def zstd_frame(data):
    return subprocess.run(["zstd", "-q", "-c", "-3"], input=data, capture_output=True, check=True).stdout


def xz_stream(data):
    return lzma.compress(data, format=lzma.FORMAT_XZ, check=lzma.CHECK_CRC64)


HAND_MADE = {93: zstd_frame, 95: xz_stream}


class MethodCase(ToolCase):
    def write_corpus(self, base):
        for rel, data in FILES.items():
            self.write(rel, data, base)

    def make_archive(self, kind, method):
        """Writes FILES into an archive; kind is '7z', 'python' or 'hand'."""
        src = self.path("src")
        if not os.path.isdir(src):
            self.write_corpus(src)
        z = self.path("%s-%s.zip" % (kind, method))
        if kind == "7z":
            subprocess.run(["7z", "a", "-tzip", "-mm=" + method, z] + list(FILES), cwd=src, check=True,
                           capture_output=True)
        elif kind == "python":
            with zipfile.ZipFile(z, "w", method) as zf:
                for rel in FILES:
                    zf.write(os.path.join(src, rel), rel)
        else:
            build_zip(z, [(rel, method, 0, HAND_MADE[method](data), zlib.crc32(data), len(data))
                          for rel, data in FILES.items()])
        return z

    def extract(self, z, out, *extra):
        return self.run_tool("unzip", ["-o"] + list(extra) + [host_path(z), "-d", host_path(out)])

    def methods_in(self, z):
        with zipfile.ZipFile(z) as zf:
            return {i.filename: i.compress_type for i in zf.infolist()}


ARCHIVES = [("7z", "Deflate64", 9), ("7z", "BZip2", 12), ("7z", "LZMA", 14), ("python", zipfile.ZIP_BZIP2, 12),
            ("python", zipfile.ZIP_LZMA, 14), ("hand", 93, 93), ("hand", 95, 95)]
LABELS = {9: "Deflate64", 12: "BZip2", 14: "LZMA", 93: "Zstd", 95: "XZ"}


class MethodsExtract(MethodCase):
    def test_every_method_extracts_byte_for_byte(self):
        for kind, method, number in ARCHIVES:
            if kind == "7z" and not have("7z") or kind == "hand" and number == 93 and not have("zstd"):
                continue
            with self.subTest(kind=kind, method=method):
                z = self.make_archive(kind, method)
                self.assertEqual(self.methods_in(z)["big.txt"], number)
                out = self.path("out-%s-%s" % (kind, method))
                self.assertOk(self.extract(z, out))
                got = harness.tree_files(out)
                self.assertEqual(set(got), {os.path.normpath(k) for k in FILES})
                for rel, data in FILES.items():
                    self.assertTrue(got[os.path.normpath(rel)] == data, rel)
                # The verbose listing names the method of each entry.
                r = self.run_tool("unzip", ["-v", host_path(z)])
                self.assertOk(r)
                row = [l for l in r.stdout.decode().splitlines() if l.endswith("big.txt")][0]
                self.assertEqual(row.split()[1], LABELS[number], row)
                self.assertIn(" %d " % len(FILES["big.txt"]), " " + row)
                # Testing reads every method too.
                self.assertOk(self.run_tool("unzip", ["-t", host_path(z)]))


class UnknownMethodIsSkipped(MethodCase):
    def test_rest_extracts_and_exit_code_says_unsupported(self):
        a, b = b"first entry\n" * 100, b"last entry\n" * 50
        z = self.path("mixed.zip")
        build_zip(z, [("a.txt", 0, 0, a, zlib.crc32(a), len(a)),
                      ("shrunk.bin", 7, 0, b"\x01\x02\x03\x04", 0x12345678, 99),
                      ("b.txt", 95, 0, xz_stream(b), zlib.crc32(b), len(b))])
        out = self.path("out")
        r = self.extract(z, out)
        self.assertEqual(r.returncode, 81, r.stderr.decode(errors="replace"))
        err = r.stderr.decode(errors="replace")
        self.assertIn("method 7", err)
        self.assertIn("shrunk.bin", err)
        self.assertEqual(harness.tree_files(out), {"a.txt": a, "b.txt": b})
        r = self.run_tool("unzip", ["-v", host_path(z)])
        self.assertOk(r)
        self.assertIn("Unk:7", r.stdout.decode())


class DamagedDataIsADataError(MethodCase):
    """Bytes flipped inside the compressed data of each method: a named data error and exit 3,
    never a crash, a hang or a silently wrong file."""

    def test_flipped_bytes(self):
        rnd = random.Random(5)
        data = text_data(300000, 9)
        files = {"victim.txt": data}
        src = self.path("dsrc")
        for rel, d in files.items():
            self.write(rel, d, src)
        for kind, method, number in ARCHIVES:
            if kind == "python" or kind == "7z" and not have("7z") or number == 93 and not have("zstd"):
                continue
            z = self.path("d-%s.zip" % number)
            if kind == "7z":
                subprocess.run(["7z", "a", "-tzip", "-mm=" + method, z, "victim.txt"], cwd=src, check=True,
                               capture_output=True)
            else:
                build_zip(z, [("victim.txt", number, 0, HAND_MADE[number](data), zlib.crc32(data), len(data))])
            good = bytearray(self.read(z))
            with zipfile.ZipFile(z) as zf:
                info = zf.getinfo("victim.txt")
            start = info.header_offset + 30 + len(info.filename.encode()) + len(info.extra)
            # The zip LZMA header and the first bytes of every stream are flipped once each; the
            # rest lands anywhere before the stream's last bytes (end padding may carry no data).
            spots = [start + 1, start + 6, start + 20] + [start + rnd.randrange(info.compress_size * 9 // 10)
                                                          for _ in range(3)]
            for spot in spots:
                with self.subTest(method=LABELS[number], spot=spot - start):
                    bad = bytearray(good)
                    bad[spot] ^= 0x5A
                    zb = self.path("bad.zip")
                    with open(zb, "wb") as f:
                        f.write(bad)
                    out = self.path("dout")
                    r = self.extract(zb, out)
                    err = r.stderr.decode(errors="replace")
                    self.assertEqual(r.returncode, 3, err)
                    self.assertIn("victim.txt", err)
                    self.assertIn("damaged archive", err)


if __name__ == "__main__":
    harness.main()
