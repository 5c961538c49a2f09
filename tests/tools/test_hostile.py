"""Hostile, truncated and damaged archives: clear errors naming the entry, nothing written outside
the target folder, no crash, and the good entries still extracted."""
import os
import struct
import sys
import zipfile
import zlib

import harness
from harness import ToolCase, host_path


def raw_zip(path, entries, method=zipfile.ZIP_DEFLATED):
    """Writes entries whose names zipfile would otherwise clean up."""
    with zipfile.ZipFile(path, "w", method) as zf:
        for i, (name, data) in enumerate(entries):
            zi = zipfile.ZipInfo(chr(ord("A") + i) * len(name.encode()))
            zi.compress_type = method
            zf.writestr(zi, data)
    with open(path, "rb") as f:
        blob = bytearray(f.read())
    for i, (name, _) in enumerate(entries):
        placeholder = chr(ord("A") + i).encode() * len(name.encode())
        for _ in range(2):
            i = blob.find(placeholder)
            blob[i:i + len(placeholder)] = name.encode()
    with open(path, "wb") as f:
        f.write(blob)


class Hostile(ToolCase):
    def test_path_tricks_are_refused_and_the_rest_extracts(self):
        bad_names = ["../escape1.txt", "a/../../escape2.txt", "/abs/escape3.txt", "C:/escape4.txt",
                     "..\\escape5.txt", "sub\\..\\..\\escape6.txt", "\\escape7.txt", "c:escape8.txt"]
        z = self.path("evil.zip")
        raw_zip(z, [(n, b"evil") for n in bad_names] + [("good/ok.txt", b"fine")])
        target = self.path("target", "inner")
        os.makedirs(target)
        r = self.run_tool("unzip", ["-o", "-d", host_path(target), host_path(z)])
        self.assertFailedCleanly(r)
        err = r.stderr.decode(errors="replace")
        for n in bad_names:
            self.assertIn(n, err)
        self.assertEqual(harness.tree_files(target), {os.path.join("good", "ok.txt"): b"fine"})
        # Nothing anywhere else in the test's folder, nor at the root of the file system.
        outside = harness.tree_files(self.root)
        self.assertEqual(sorted(k for k in outside if "escape" in k), [])
        for n in range(1, 9):
            self.assertFalse(os.path.exists("/abs/escape3.txt"))
            self.assertFalse(os.path.exists("/escape%d.txt" % n))

    def test_verbose_listing_of_an_absurd_compressed_size(self):
        # 1 byte said to take 4 GiB: the ratio column stays a number of its width, with no stray
        # bytes, in the entry's row and in the totals.
        z = self.path("ratio.zip")
        with zipfile.ZipFile(z, "w", zipfile.ZIP_STORED) as zf:
            zf.writestr("a.txt", b"x")
        with open(z, "rb") as f:
            blob = bytearray(f.read())
        struct.pack_into("<I", blob, blob.find(b"PK\x01\x02") + 20, 0xFFFFFFFE)
        with open(z, "wb") as f:
            f.write(blob)
        r = self.run_tool("unzip", ["-v", host_path(z)])
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertNotIn(b"\0", r.stdout)
        rows = [line for line in r.stdout.decode().splitlines() if "4294967294" in line]
        self.assertEqual(len(rows), 2, r.stdout)
        for line in rows:
            self.assertIn(" -999% ", line + " ")

    def test_symbolic_link_in_target_is_not_followed(self):
        # Under Wine a Unix symbolic link to a folder reads as a folder with the reparse-point
        # attribute: the Windows program must refuse to write through it too.
        outside = self.path("outside")
        os.makedirs(outside)
        target = self.path("target")
        os.makedirs(target)
        os.symlink(outside, os.path.join(target, "link"))
        z = self.path("link.zip")
        raw_zip(z, [("link/planted.txt", b"x"), ("ok.txt", b"y")])
        r = self.run_tool("unzip", ["-o", "-d", host_path(target), host_path(z)])
        self.assertFailedCleanly(r)
        self.assertEqual(os.listdir(outside), [])
        self.assertTrue(os.path.exists(os.path.join(target, "ok.txt")))

    def test_truncated_archives_fail_cleanly(self):
        z = self.path("whole.zip")
        with zipfile.ZipFile(z, "w", zipfile.ZIP_DEFLATED) as zf:
            zf.writestr("a.txt", b"abc" * 5000)
            zf.writestr("b.txt", os.urandom(5000))
        data = self.read(z)
        for cut in (0, 10, 100, len(data) // 2, len(data) - 30, len(data) - 1):
            with self.subTest(cut=cut):
                t = self.path("cut%d.zip" % cut)
                with open(t, "wb") as f:
                    f.write(data[:cut])
                dest = self.path("dest%d" % cut)
                r = self.run_tool("unzip", ["-o", "-d", host_path(dest), host_path(t)])
                self.assertFailedCleanly(r)
                self.assertTrue(r.stderr.strip(), "no message")
                r = self.run_tool("unzip", ["-l", host_path(t)])
                self.assertFailedCleanly(r)

    def test_crc_damage_is_an_error_and_bad_output_is_removed(self):
        z = self.path("crc.zip")
        raw_zip(z, [("stored.bin", b"S" * 4000), ("keep.txt", b"good data")], method=zipfile.ZIP_STORED)
        data = bytearray(self.read(z))
        i = data.find(b"S" * 100)
        data[i + 50] ^= 0xFF
        with open(z, "wb") as f:
            f.write(data)
        z2 = self.path("crc2.zip")
        with zipfile.ZipFile(z2, "w", zipfile.ZIP_DEFLATED) as zf:
            zf.writestr("deflated.txt", b"hello world " * 2000)
        d2 = bytearray(self.read(z2))
        hdr = d2.find(b"deflated.txt") + len("deflated.txt")
        d2[hdr + 40] ^= 0x55
        with open(z2, "wb") as f:
            f.write(d2)
        for arch, bad, good in ((z, "stored.bin", "keep.txt"), (z2, "deflated.txt", None)):
            with self.subTest(archive=os.path.basename(arch)):
                dest = self.path("out-" + os.path.basename(arch))
                r = self.run_tool("unzip", ["-o", "-d", host_path(dest), host_path(arch)])
                self.assertFailedCleanly(r)
                self.assertIn(bad.encode(), r.stderr)
                self.assertFalse(os.path.exists(os.path.join(dest, bad)))
                if good:
                    self.assertEqual(self.read(os.path.join(dest, good)), b"good data")
                r = self.run_tool("unzip", ["-t", host_path(arch)])
                self.assertFailedCleanly(r)

    def test_unsupported_methods_are_named(self):
        def patch_methods(path, methods):
            """Gives the entries of `path`, in order, the methods listed (local and central headers)."""
            data = bytearray(self.read(path))
            for sig, off in ((b"PK\x03\x04", 8), (b"PK\x01\x02", 10)):
                i = -1
                for m in methods:
                    i = data.find(sig, i + 1)
                    if m is not None:
                        data[i + off:i + off + 2] = struct.pack("<H", m)
            with open(path, "wb") as f:
                f.write(data)

        # PPMd (98) and method 7 are not read; made by patching the method of stored entries.
        z = self.path("methods.zip")
        with zipfile.ZipFile(z, "w") as zf:
            zf.writestr("pp.txt", b"p" * 1000)
            zf.writestr("m7.txt", b"m" * 1000)
            zf.writestr(zipfile.ZipInfo("ok.txt"), b"fine", compress_type=zipfile.ZIP_DEFLATED)
        patch_methods(z, [98, 7, None])
        # An AES entry (method 99) made the same way.
        z_aes = self.path("aes.zip")
        with zipfile.ZipFile(z_aes, "w") as zf:
            zf.writestr("aes.txt", b"secret")
        patch_methods(z_aes, [99])
        for arch, expect in ((z, [b"pp.txt", b"PPMd", b"m7.txt", b"method 7"]), (z_aes, [b"aes.txt", b"AES"])):
            with self.subTest(archive=os.path.basename(arch)):
                dest = self.path("o-" + os.path.basename(arch))
                r = self.run_tool("unzip", ["-o", "-d", host_path(dest), host_path(arch)])
                self.assertFailedCleanly(r)
                for word in expect:
                    self.assertIn(word, r.stderr)
                self.assertIn(b"unsupported method", r.stderr)
                if arch == z:
                    self.assertEqual(sorted(os.listdir(dest)), ["ok.txt"])

    def test_lying_sizes_and_garbage_never_crash(self):
        z = self.path("lie.zip")
        with zipfile.ZipFile(z, "w", zipfile.ZIP_DEFLATED) as zf:
            zf.writestr("x.txt", b"x" * 10000)
        base = self.read(z)
        cd = base.rfind(b"PK\x01\x02")
        variants = {
            "usize-small": (cd + 24, struct.pack("<I", 10)),
            "usize-huge": (cd + 24, struct.pack("<I", 0xFFFFFFF0)),
            "csize-huge": (cd + 20, struct.pack("<I", 0x7FFFFFFF)),
            "offset-out": (cd + 42, struct.pack("<I", 0x7FFFFFFF)),
            "name-long": (cd + 28, struct.pack("<H", 0xFFFF)),
            "cd-size": (len(base) - 10, struct.pack("<I", 0xFFFFFF)),
        }
        for name, (off, patch) in variants.items():
            with self.subTest(variant=name):
                d = bytearray(base)
                d[off:off + len(patch)] = patch
                p = self.path(name + ".zip")
                with open(p, "wb") as f:
                    f.write(d)
                r = self.run_tool("unzip", ["-o", "-d", host_path(self.path("o-" + name)), host_path(p)])
                self.assertFailedCleanly(r)
                self.assertFalse(os.path.exists(self.path("o-" + name, "x.txt")))


if __name__ == "__main__":
    harness.main()
