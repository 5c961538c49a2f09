"""Archives made by our zip pass the reference testers; archives made by the reference tools
extract byte for byte with our unzip."""
import os
import random
import shutil
import struct
import subprocess
import unittest
import zipfile
import zlib

import harness

os.environ["LC_ALL"] = "C.UTF-8"  # reference tools store UTF-8 names properly only in a UTF-8 locale
from harness import ToolCase, have, host_path

NAMES = ["plain.txt", "Grüße_日本.txt", "folder with blanks/nested/data.bin", "empty.txt", "random.bin"]


def corpus(base):
    rnd = random.Random(7)
    files = {
        "plain.txt": ("line %d of text\n" * 1).encode() * 4000,
        "Grüße_日本.txt": "Grüße aus 日本\n".encode() * 100,
        "folder with blanks/nested/data.bin": bytes(rnd.randrange(4) for _ in range(70000)),
        "empty.txt": b"",
        "random.bin": os.urandom(200000),
    }
    for rel, data in files.items():
        p = os.path.join(base, rel)
        os.makedirs(os.path.dirname(p), exist_ok=True)
        with open(p, "wb") as f:
            f.write(data)
    return files


class OurZipPassesReferenceTesters(ToolCase):
    def test_reference_tools_accept_our_archive(self):
        files = corpus(self.work)
        z = self.path("ours.zip")
        self.assertOk(self.run_plus("zip", ["-r", host_path(z)] + [n.replace("/", "\\") for n in files]))
        checks = [["unzip", "-tq", z], ["7z", "t", z], ["bsdtar", "-tf", z]]
        for cmd in checks:
            if not have(cmd[0]):
                continue
            with self.subTest(tool=cmd[0]):
                r = subprocess.run(cmd, capture_output=True)
                self.assertEqual(r.returncode, 0, r.stdout.decode(errors="replace") + r.stderr.decode(errors="replace"))
        with zipfile.ZipFile(z) as zf:
            self.assertIsNone(zf.testzip())
            for rel, data in files.items():
                self.assertEqual(zf.read(rel), data, rel)
                info = zf.getinfo(rel)
                if not rel.isascii():
                    self.assertTrue(info.flag_bits & 0x800, "UTF-8 flag missing on " + rel)
            # Incompressible data is stored, not deflated.
            self.assertEqual(zf.getinfo("random.bin").compress_type, zipfile.ZIP_STORED)
            self.assertEqual(zf.getinfo("plain.txt").compress_type, zipfile.ZIP_DEFLATED)
        out = self.path("info-zip-out")
        subprocess.run(["unzip", "-q", z, "-d", out], check=True)
        self.assertEqual(harness.tree_files(out), {os.path.normpath(k): v for k, v in files.items()})


class LargeFilesAreOneDeflateStream(ToolCase):
    """Files too large to compress whole are deflated in chunks on several threads; each entry is
    still one deflate stream that every reference reader extracts byte for byte."""

    def test_chunked_entries_extract_everywhere(self):
        rnd = random.Random(11)
        words = b"file folder zip archive entry the of and copy move size name path".split()
        pool = b"\n".join(b" ".join(rnd.choice(words) for _ in range(rnd.randint(4, 12))) + b" %d" % rnd.randrange(10**5)
                          for _ in range(30000)) + b"\n"
        text = bytearray()
        while len(text) < (40 << 20) + 4321:
            at = rnd.randrange(len(pool) // 2)
            text += pool[at:at + (1 << 20)]
        MiB = 1 << 20
        files = {
            # Many chunks, the last one partly filled.
            "big-text.txt": bytes(text[:(40 << 20) + 4321]),
            # Starts incompressible, then alternates; an exact number of chunks, so the stream ends
            # after a full chunk.
            "mixed.bin": b"".join([os.urandom(4 * MiB), bytes(text[:6 * MiB]), os.urandom(2 * MiB),
                                   bytes(text[7 * MiB:11 * MiB]), os.urandom(4 * MiB), bytes(text[13 * MiB:17 * MiB])]),
        }
        for name, data in files.items():
            self.write(name, data)
        z = self.path("large.zip")
        self.assertOk(self.run_tool("zip", ["-q", host_path(z)] + list(files), cwd=self.work))
        with zipfile.ZipFile(z) as zf:
            for name, data in files.items():
                with self.subTest(reader="zipfile", entry=name):
                    info = zf.getinfo(name)
                    self.assertEqual(info.compress_type, zipfile.ZIP_DEFLATED)
                    self.assertEqual(zf.read(name), data)
            self.assertLess(zf.getinfo("big-text.txt").compress_size, len(files["big-text.txt"]) * 4 // 10)
            # The text parts shrink; the random parts cost no more than their block headers.
            self.assertLess(zf.getinfo("mixed.bin").compress_size, len(files["mixed.bin"]) - 8 * MiB)
        readers = {"unzip": ["unzip", "-p", z], "7z": ["7z", "x", "-so", z], "bsdtar": ["bsdtar", "-xOf", z]}
        for tool, cmd in readers.items():
            if not have(cmd[0]):
                continue
            for name, data in files.items():
                with self.subTest(reader=tool, entry=name):
                    r = subprocess.run(cmd + [name], capture_output=True)
                    self.assertEqual(r.returncode, 0, r.stderr.decode(errors="replace"))
                    self.assertTrue(r.stdout == data, "%s extracted %d bytes that differ" % (tool, len(r.stdout)))
        dest = self.path("ours")
        self.assertOk(self.run_tool("unzip", ["-q", "-d", host_path(dest), host_path(z)]))
        self.assertEqual(harness.tree_files(dest), files)


class ReferenceArchivesExtract(ToolCase):
    def extract_and_compare(self, z, files, extra_args=()):
        dest = self.path("dest")
        shutil.rmtree(dest, ignore_errors=True)
        r = self.run_tool("unzip", ["-q", "-o"] + list(extra_args) + ["-d", host_path(dest), host_path(z)])
        self.assertOk(r)
        self.assertEqual(harness.tree_files(dest), {os.path.normpath(k): v for k, v in files.items()})
        shutil.rmtree(dest)

    def test_makers(self):
        src = self.path("src")
        os.makedirs(src)
        files = corpus(src)
        makers = {
            "info-zip": lambda z: subprocess.run(["zip", "-qr", z, "."], cwd=src, check=True),
            "info-zip-store": lambda z: subprocess.run(["zip", "-qr0", z, "."], cwd=src, check=True),
            "7z": lambda z: subprocess.run(["7z", "a", "-tzip", "-bd", z, "."], cwd=src, check=True,
                                           capture_output=True),
            "bsdtar": lambda z: subprocess.run(["bsdtar", "--format", "zip", "-cf", z, "."], cwd=src, check=True),
            "python-zip64": self.python_zip64,
        }
        for name, make in makers.items():
            if name.split("-")[0] in ("7z", "bsdtar", "info") and not have({"info": "zip"}.get(name.split("-")[0], name)):
                continue
            with self.subTest(maker=name):
                z = self.path(name + ".zip")
                make(z) if name != "python-zip64" else make(z, src)
                self.extract_and_compare(z, files)

    def python_zip64(self, z, src):
        with zipfile.ZipFile(z, "w", zipfile.ZIP_DEFLATED) as zf:
            for d, _, names in os.walk(src):
                for n in names:
                    p = os.path.join(d, n)
                    with open(p, "rb") as f, zf.open(os.path.relpath(p, src), "w", force_zip64=True) as out:
                        out.write(f.read())

    def test_self_extractor_stub_in_front(self):
        files = {"a.txt": b"hello " * 1000, "b/c.txt": b"world"}
        plain = self.path("plain.zip")
        with zipfile.ZipFile(plain, "w", zipfile.ZIP_DEFLATED) as zf:
            for k, v in files.items():
                zf.writestr(k, v)
        sfx = self.path("sfx.zip")
        with open(sfx, "wb") as f:
            f.write(b"MZ" + os.urandom(20000) + self.read(plain))
        self.extract_and_compare(sfx, files)

    def test_zipcrypto_with_password(self):
        if not have("zip"):
            self.skipTest("Info-ZIP zip missing")
        self.write("secret.txt", "classified " * 500, base=self.path("s"))
        z = self.path("enc.zip")
        subprocess.run(["zip", "-q", "-P", "pa55word", z, "secret.txt"], cwd=self.path("s"), check=True)
        self.extract_and_compare(z, {"secret.txt": b"classified " * 500}, ["-P", "pa55word"])
        dest = self.path("dest")
        for args, word in ((["-P", "wrong"], b"password"), ([], b"password")):
            with self.subTest(args=args):
                r = self.run_tool("unzip", ["-o", "-d", host_path(dest)] + args + [host_path(z)])
                self.assertFailedCleanly(r)
                self.assertIn(word, r.stderr)
                self.assertIn(b"secret.txt", r.stderr)
                self.assertFalse(os.path.exists(os.path.join(dest, "secret.txt")))

    def test_code_page_437_and_unicode_path_field(self):
        z = self.path("names.zip")
        with zipfile.ZipFile(z, "w") as zf:
            zf.writestr("Xber.txt", b"cp437")
            info = zipfile.ZipInfo("caf_.txt")
            uname = "café.txt".encode()
            info.extra = struct.pack("<HHB", 0x7075, 5 + len(uname), 1) + struct.pack(
                "<I", zlib.crc32(b"caf_.txt")) + uname
            zf.writestr(info, b"unicode path")
        data = bytearray(self.read(z))
        # Turn "X" into 0x81 (u-umlaut in code page 437) in both headers, flag bit 11 stays clear.
        for _ in range(2):
            i = data.find(b"Xber.txt")
            data[i] = 0x81
        with open(z, "wb") as f:
            f.write(data)
        self.extract_and_compare(z, {"über.txt": b"cp437", "café.txt": b"unicode path"})


if __name__ == "__main__":
    harness.main()
