"""Encrypted entries: WinZip AES archives made by 7z extract byte for byte; wrong passwords and
altered data write nothing; our zip's AES and ZipCrypto archives pass the reference tools."""
import os
import shutil
import struct
import subprocess
import unittest
import zipfile
import zlib

import harness
from harness import ToolCase, have, host_path

PASSWORD = "s3cret pass"
AES_BLOCK = b"\x01\x99\x07\x00"


def make_files(base, big=False):
    files = {
        "text.txt": b"".join(b"line %d of text\n" % i for i in range(20000)),
        "random.bin": os.urandom(150000),
        "empty.txt": b"",
        "sub/tiny.txt": b"x",
    }
    if big:
        # Over 16 MiB: zip deflates it in chunks on every processor.
        files["big.txt"] = b"".join(b"%08d some words that repeat\n" % i for i in range(700000))
    for rel, data in files.items():
        p = os.path.join(base, rel)
        os.makedirs(os.path.dirname(p), exist_ok=True)
        with open(p, "wb") as f:
            f.write(data)
    return files


def seven_zip(args, cwd):
    r = subprocess.run(["7z"] + args, cwd=cwd, capture_output=True)
    return r


@unittest.skipUnless(have("7z"), "7z is not installed")
class ReadsAesArchives(ToolCase):
    def make_7z(self, name, method, level="-mx5", files=None):
        src = self.path("src")
        if not os.path.isdir(src):
            os.makedirs(src)
            self.files = make_files(src)
        z = self.path(name)
        r = seven_zip(["a", "-tzip", "-mem=" + method, level, "-p" + PASSWORD, z] + (files or sorted(self.files)),
                      cwd=self.path("src"))
        self.assertEqual(r.returncode, 0, r.stderr)
        return z

    def assertTreeIs(self, out, files):
        for rel, data in files.items():
            self.assertEqual(self.read(os.path.join(out, rel)), data, rel)

    def test_7z_archives_extract_byte_for_byte(self):
        # The method inside may be any that unzip reads, not only store and deflate.
        cases = [(m, l) for m in ("AES128", "AES192", "AES256") for l in ("-mx0", "-mx5")]
        cases += [("AES256", "-mm=" + inner) for inner in ("Deflate64", "BZip2", "LZMA")]
        for method, level in cases:
            with self.subTest(method=method, level=level):
                z = self.make_7z("%s%s.zip" % (method, level), method, level)
                out = self.path("out-%s%s" % (method, level))
                r = self.run_tool("unzip", ["-q", "-P", PASSWORD, host_path(z), "-d", host_path(out)])
                self.assertOk(r)
                self.assertTreeIs(out, self.files)
                r = self.run_tool("unzip", ["-t", "-P", PASSWORD, host_path(z)])
                self.assertOk(r)

    def test_wrong_or_missing_password_writes_nothing(self):
        z = self.make_7z("a.zip", "AES256")
        out = self.path("out")
        os.makedirs(out)
        self.write("text.txt", b"keep me", base=out)
        cases = [(["-o", "-P", "wrong"], "wrong password: "), (["-o"], "password required")]
        for opts, text in cases:
            with self.subTest(opts=opts):
                r = self.run_tool("unzip", opts + [host_path(z), "-d", host_path(out)])
                self.assertEqual(r.returncode, 82, r.stderr)
                err = r.stderr.decode(errors="replace")
                self.assertIn(text, err)
                self.assertIn("random.bin", err)
                # Folders are planned before the data is read; no file may appear.
                self.assertEqual(harness.tree_files(out), {"text.txt": b"keep me"})
                self.assertEqual(self.read(os.path.join(out, "text.txt")), b"keep me")

    def test_altered_ciphertext_fails_authentication_and_writes_nothing(self):
        for level in ("-mx0", "-mx5"):
            with self.subTest(level=level):
                z = self.make_7z("t%s.zip" % level, "AES256", level, files=["random.bin"])
                with zipfile.ZipFile(z) as zf:
                    info = zf.getinfo("random.bin")
                data = bytearray(self.read(z))
                name_len, extra_len = struct.unpack_from("<HH", data, info.header_offset + 26)
                at = info.header_offset + 30 + name_len + extra_len + 16 + 2 + 5000
                data[at] ^= 0x20
                with open(z, "wb") as f:
                    f.write(data)
                out = self.path("out" + level)
                r = self.run_tool("unzip", ["-P", PASSWORD, host_path(z), "-d", host_path(out)])
                self.assertFailedCleanly(r)
                self.assertIn("authentication failed", r.stderr.decode(errors="replace"))
                self.assertEqual(os.listdir(out) if os.path.isdir(out) else [], [])

    def test_vendor_versions(self):
        # 7z writes AE-2 (CRC 0).  The same entry as AE-1 carries the CRC, which is then checked.
        good_crc = zlib.crc32(b"x" * 0 + make_files(self.path("probe"))["text.txt"])
        cases = [
            ("AE-2, stored CRC ignored", 2, 0x12345678, True),
            ("AE-1, right CRC", 1, good_crc, True),
            ("AE-1, wrong CRC", 1, good_crc ^ 1, False),
        ]
        for label, version, crc, ok in cases:
            with self.subTest(label):
                z = self.make_7z("v%d-%x.zip" % (version, crc), "AES256", files=["text.txt"])
                data = bytearray(self.read(z))
                self.assertEqual(data.count(AES_BLOCK + b"\x02\x00AE"), 2)
                data = bytearray(bytes(data).replace(AES_BLOCK + b"\x02\x00AE", AES_BLOCK + bytes([version, 0]) + b"AE"))
                lh = data.find(b"PK\x03\x04")
                ch = data.find(b"PK\x01\x02")
                struct.pack_into("<I", data, lh + 14, crc)
                struct.pack_into("<I", data, ch + 16, crc)
                with open(z, "wb") as f:
                    f.write(data)
                out = self.path("out-v%d-%x" % (version, crc))
                r = self.run_tool("unzip", ["-q", "-P", PASSWORD, host_path(z), "-d", host_path(out)])
                if ok:
                    self.assertOk(r)
                    self.assertEqual(self.read(os.path.join(out, "text.txt")), self.files["text.txt"])
                else:
                    self.assertFailedCleanly(r)
                    self.assertIn("CRC error", r.stderr.decode(errors="replace"))
                    self.assertFalse(os.path.exists(os.path.join(out, "text.txt")))


class WritesEncryptedArchives(ToolCase):
    def zip_with(self, name, opts, big=False):
        files = make_files(self.work, big)
        z = self.path(name)
        r = self.run_tool("zip", ["-q", "-r"] + opts + [host_path(z)] + sorted(files))
        self.assertOk(r)
        return z, files

    def assertExtractsWith(self, cmd, z, files, out):
        r = subprocess.run(cmd, capture_output=True)
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        for rel, data in files.items():
            self.assertEqual(self.read(os.path.join(out, rel)), data, rel)

    @unittest.skipUnless(have("7z"), "7z is not installed")
    def test_aes_by_default_accepted_by_7z(self):
        z, files = self.zip_with("aes.zip", ["-P", PASSWORD], big=True)
        with zipfile.ZipFile(z) as zf:
            for info in zf.infolist():
                if info.is_dir():
                    continue
                self.assertEqual(info.compress_type, 99, info.filename)
                self.assertEqual(info.flag_bits & 1, 1)
                self.assertIn(AES_BLOCK + b"\x02\x00AE\x03", info.extra)
        r = seven_zip(["t", "-p" + PASSWORD, z], cwd=self.root)
        self.assertEqual(r.returncode, 0, r.stdout)
        out = self.path("out7")
        self.assertExtractsWith(["7z", "x", "-p" + PASSWORD, "-o" + out, z], z, files, out)
        r = seven_zip(["t", "-pwrong", z], cwd=self.root)
        self.assertNotEqual(r.returncode, 0)
        out2 = self.path("ours")
        r = self.run_tool("unzip", ["-q", "-P", PASSWORD, host_path(z), "-d", host_path(out2)])
        self.assertOk(r)
        self.assertEqual(self.read(os.path.join(out2, "big.txt")), files["big.txt"])

    def test_zipcrypto_on_request_read_by_reference_tools(self):
        z, files = self.zip_with("zc.zip", ["-P", PASSWORD, "-Z", "zipcrypto"], big=True)
        with zipfile.ZipFile(z) as zf:
            zf.setpassword(PASSWORD.encode())
            for rel, data in files.items():
                info = zf.getinfo(rel)
                self.assertEqual(info.flag_bits & 1, 1)
                self.assertIn(info.compress_type, (0, 8))
                if rel != "big.txt":  # zipfile reads the stored and the small deflated ones quickly
                    self.assertEqual(zf.read(rel), data, rel)
        if have("unzip"):
            r = subprocess.run(["unzip", "-t", "-P", PASSWORD, z], capture_output=True)
            self.assertEqual(r.returncode, 0, r.stdout)
        if have("7z"):
            out = self.path("out7")
            self.assertExtractsWith(["7z", "x", "-p" + PASSWORD, "-o" + out, z], z, files, out)

    def test_bad_encryption_options_fail_cleanly(self):
        make_files(self.work)
        z = self.path("x.zip")
        for opts in (["-Z", "rot13", "-P", PASSWORD], ["-P"], ["-e"]):
            with self.subTest(opts=opts):
                r = self.run_tool("zip", opts + [host_path(z), "text.txt"])
                self.assertFailedCleanly(r)
                self.assertFalse(os.path.exists(z))

    def test_password_stays_out_of_option_errors(self):
        # An unknown letter in front of -P: the message names the item only up to that letter,
        # on stderr and in the Error line of "+" mode.
        make_files(self.work)
        z = self.path("x.zip")
        secret = "Wh1spered"
        for tool, args in (("zip", ["-qxP" + secret, host_path(z), "text.txt"]),
                           ("unzip", ["-oxP" + secret, host_path(z)])):
            with self.subTest(tool=tool):
                r = self.run_tool(tool, args)
                self.assertEqual(r.returncode, 10)
                self.assertIn(b"unknown option -x", r.stderr)
                self.assertNotIn(secret.encode(), r.stdout + r.stderr)
                self.assertEqual(r.returncode, self.run_plus(tool, args).returncode)
                self.assertIn("unknown option -x", self.ini_error())
                self.assertNotIn(secret, self.ini_error())


class AsksOnTheTerminal(ToolCase):
    """zip -e and unzip without -P ask on the terminal, without echo (natively: Wine's programs
    see no terminal)."""

    def setUp(self):
        if harness.under_wine() or not hasattr(os, "fork"):
            self.skipTest("needs a terminal (native only)")
        super().setUp()

    def run_on_tty(self, tool, args, answers):
        import pty
        import select
        import signal
        import time
        exe = os.path.abspath(os.path.join(harness.ARGS.bin, tool))
        pid, fd = pty.fork()
        if pid == 0:
            try:
                os.chdir(self.work)
                os.execv(exe, [exe] + args)
            finally:
                os._exit(127)
        deadline = time.time() + 60

        def read_some():
            ready, _, _ = select.select([fd], [], [], max(0.0, deadline - time.time()))
            if not ready:
                return None
            try:
                return os.read(fd, 4096)
            except OSError:
                return b""

        out = b""
        try:
            for answer in answers:
                seen = b""
                while not seen.rstrip().endswith(b":"):
                    chunk = read_some()
                    if not chunk:
                        break
                    seen += chunk
                out += seen
                self.assertTrue(seen.rstrip().endswith(b":"), out)
                os.write(fd, answer.encode() + b"\n")
            while True:
                chunk = read_some()
                if not chunk:
                    break
                out += chunk
        finally:
            if time.time() >= deadline:
                os.kill(pid, signal.SIGKILL)
            _, status = os.waitpid(pid, 0)
            os.close(fd)
        return os.waitstatus_to_exitcode(status), out

    def test_new_password_twice_then_asked_when_extracting(self):
        files = make_files(self.work)
        z = self.path("tty.zip")
        code, out = self.run_on_tty("zip", ["-q", "-e", z, "text.txt"], [PASSWORD, PASSWORD])
        self.assertEqual(code, 0, out)
        self.assertNotIn(PASSWORD.encode(), out, "typed passwords are not echoed")
        code, out = self.run_on_tty("zip", ["-q", "-e", self.path("no.zip"), "text.txt"], [PASSWORD, "other"])
        self.assertEqual(code, 82, out)
        self.assertIn(b"did not match", out)
        self.assertFalse(os.path.exists(self.path("no.zip")))
        dest = self.path("out")
        code, out = self.run_on_tty("unzip", ["-q", z, "-d", dest], ["wrong", PASSWORD])
        self.assertEqual(code, 0, out)
        self.assertIn(b"wrong password", out)
        self.assertEqual(self.read(os.path.join(dest, "text.txt")), files["text.txt"])


if __name__ == "__main__":
    harness.main()
