"""compress: its SZDD files expand byte for byte with msexpand, mscompress's files expand with
`compress -d`, names in a destination folder follow the header, and errors leave nothing behind."""
import os
import random
import subprocess
import unittest

import harness
from harness import ToolCase, host_path


def sample(n, seed):
    rng = random.Random(seed)
    words = [b"alpha", b"beta", b"gamma", b"copy", b"zip", b"folder", b"\r\n", b"    "]
    text = b" ".join(rng.choice(words) for _ in range(n // 4 + 1))[:n // 2]
    return text + bytes(rng.getrandbits(8) for _ in range(n - len(text)))


def msexpand(path):
    with open(path, "rb") as f:
        return subprocess.run(["msexpand"], stdin=f, check=True, capture_output=True).stdout


SAMPLES = {
    "empty.txt": b"",
    "one.txt": b"x",
    "blanks.dat": b" " * 9000,
    "mixed.bin": sample(200000, 1),
    "long run.log": b"a" * 70000,
}


@unittest.skipUnless(harness.have("msexpand") and harness.have("mscompress"), "needs msexpand and mscompress")
class Compress(ToolCase):
    def test_our_files_expand_with_msexpand(self):
        for name, data in SAMPLES.items():
            with self.subTest(name=name):
                src = self.write(name, data)
                out = self.path("out", name + ".sz")
                os.makedirs(os.path.dirname(out), exist_ok=True)
                self.assertOk(self.run_tool("compress", [host_path(src), host_path(out)]))
                self.assertEqual(self.read(out)[:4], b"SZDD")
                self.assertEqual(msexpand(out), data)

    def test_mscompress_files_expand_with_ours(self):
        # mscompress itself writes wrong data for files under 17 bytes (msexpand cannot read them
        # back either), so those are left out in this direction.
        for name, data in [(n, d) for n, d in SAMPLES.items() if len(d) >= 17]:
            with self.subTest(name=name):
                src = self.write(name, data, base=self.path("ms"))
                subprocess.run(["mscompress", src], check=True, capture_output=True)
                packed = src + "_"
                out = self.path("x", name)
                os.makedirs(os.path.dirname(out), exist_ok=True)
                self.assertOk(self.run_tool("compress", ["-d", host_path(packed), host_path(out)]))
                self.assertEqual(self.read(out), data)

    def test_folder_destination_names(self):
        # (source name, compressed name in the folder, header byte, name expanded into a folder)
        cases = [
            ("poem.txt", "poem.tx_", b"t", "poem.txt"),
            ("README", "README_", b"\0", "README"),
            ("a.c", "a.c_", b"\0", "a.c"),
            ("Grüße.doc", "Grüße.do_", b"c", "Grüße.doc"),
        ]
        packed_dir = self.path("packed")
        expanded_dir = self.path("expanded")
        os.makedirs(packed_dir)
        os.makedirs(expanded_dir)
        for name, packed, missing, expanded in cases:
            with self.subTest(name=name):
                data = (name * 50).encode()
                src = self.write(name, data)
                self.assertOk(self.run_tool("compress", [host_path(src), host_path(packed_dir)]))
                p = os.path.join(packed_dir, packed)
                self.assertTrue(os.path.exists(p), sorted(os.listdir(packed_dir)))
                self.assertEqual(self.read(p)[9:10], missing)
                self.assertOk(self.run_tool("compress", ["-d", host_path(p), host_path(expanded_dir)]))
                self.assertEqual(self.read(os.path.join(expanded_dir, expanded)), data)
        self.assertEqual(len(os.listdir(packed_dir)), len(cases), "no temporary files left")

    def test_errors_exit_non_zero_and_write_nothing(self):
        good = self.write("good.txt", b"good data " * 100)
        folder = os.path.join(self.work, "a folder")
        os.makedirs(folder)
        self.assertOk(self.run_tool("compress", [host_path(good), host_path(self.path("good.tx_"))]))
        whole = self.read(self.path("good.tx_"))
        self.write("cut.tx_", whole[:len(whole) // 2])
        self.write("bad size.tx_", whole[:10] + b"\xff\xff\xff\x00" + whole[14:])
        self.write("plain.txt", b"not compressed at all")
        out_dir = self.path("outs")
        os.makedirs(out_dir)
        cases = [
            ("missing source", ["-d", host_path(self.path("none.tx_"))]),
            ("missing source (compress)", [host_path(self.path("none.txt"))]),
            ("folder source", [host_path(folder)]),
            ("wildcard source", [host_path(os.path.join(self.work, "*.txt"))]),
            ("cut short", ["-d", host_path(os.path.join(self.work, "cut.tx_"))]),
            ("size beyond the data", ["-d", host_path(os.path.join(self.work, "bad size.tx_"))]),
            ("not compressed", ["-d", host_path(os.path.join(self.work, "plain.txt"))]),
        ]
        for label, args in cases:
            with self.subTest(label):
                target = os.path.join(out_dir, "result.txt")
                r = self.run_tool("compress", args + [host_path(target)])
                self.assertFailedCleanly(r)
                self.assertIn(b"compress", r.stderr)
                self.assertEqual(os.listdir(out_dir), [], "nothing written, not even a temporary file")
        for label, args in [("no arguments", []), ("one argument", [host_path(good)]),
                            ("three arguments", [host_path(good), "a", "b"])]:
            with self.subTest(label):
                self.assertEqual(self.run_tool("compress", args).returncode, 2)

    def test_an_existing_file_is_replaced_whole(self):
        src = self.write("new.txt", b"new contents " * 20)
        target = self.write("old.tx_", b"old contents that are much longer " * 100)
        self.assertOk(self.run_tool("compress", [host_path(src), host_path(target)]))
        self.assertEqual(msexpand(target), b"new contents " * 20)


if __name__ == "__main__":
    harness.main()
