"""The self-extractor with a zip appended, as Make .exe writes it (offsets not adjusted): Info-ZIP
unzip, 7z and Python's zipfile read it as the zip and get every file back byte for byte."""
import io
import os
import subprocess
import unittest
import zipfile

import harness

os.environ["LC_ALL"] = "C.UTF-8"
from harness import ToolCase, have, tree_files

FILES = {
    "readme.txt": b"read me first\r\n" * 500,
    "Grüße_日本.txt": "Grüße aus 日本\n".encode() * 50,
    "data/random.bin": os.urandom(150000),
    "data/empty.txt": b"",
}


class SfxReadByOthers(ToolCase):
    def setUp(self):
        super().setUp()
        stub = os.path.join(harness.ARGS.bin, "UZSFX32.EXE")
        if not os.path.exists(stub):
            self.skipTest("UZSFX32.EXE is built for Windows only")
        buf = io.BytesIO()
        with zipfile.ZipFile(buf, "w") as zf:
            for name, data in FILES.items():
                zf.writestr(name, data, zipfile.ZIP_STORED if name.endswith(".bin") else zipfile.ZIP_DEFLATED)
        self.zip = buf.getvalue()
        self.program = self.path("pack.exe")
        with open(self.program, "wb") as f:
            f.write(self.read(stub) + self.zip)

    def check_tool(self, test_cmd, passed, extract_cmd, codes):
        r = subprocess.run(test_cmd, capture_output=True, timeout=120)
        out = r.stdout.decode(errors="replace") + r.stderr.decode(errors="replace")
        self.assertIn(r.returncode, codes, out)
        self.assertIn(passed, out)
        dest = self.path("out-" + os.path.basename(test_cmd[0]))
        r = subprocess.run(extract_cmd(dest), capture_output=True, timeout=120)
        self.assertIn(r.returncode, codes, r.stdout.decode(errors="replace"))
        self.assertEqual(tree_files(dest), FILES)

    def test_info_zip_unzip(self):
        if not have("unzip"):
            self.skipTest("Info-ZIP unzip missing")
        # unzip tests and extracts the program, warning (exit 1) about the bytes in front.
        self.check_tool(["unzip", "-t", self.program], "No errors detected", lambda d: ["unzip", "-q", self.program, "-d", d],
                        (0, 1))

    def test_7z(self):
        if not have("7z"):
            self.skipTest("7z missing")
        self.check_tool(["7z", "t", self.program], "Everything is Ok", lambda d: ["7z", "x", "-y", "-bd", "-o" + d, self.program],
                        (0,))

    def test_python_zipfile(self):
        with zipfile.ZipFile(self.program) as zf:
            self.assertIsNone(zf.testzip())
            self.assertEqual({i.filename: zf.read(i) for i in zf.infolist()}, FILES)


if __name__ == "__main__":
    harness.main()
