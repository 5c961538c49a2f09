"""Zip64: more than 65,535 entries written and read, an entry over 4 GiB read.  (Writing an
entry over 4 GiB is checked by the benchmark script: it needs a minute of disk work.)"""
import os
import struct
import subprocess
import zipfile
import zlib

import harness
from harness import ToolCase, have, host_path

BIG = 4 * 1024 ** 3 + 1024 ** 2  # 4 GiB + 1 MiB of zeros
BIG_CRC = 0xC6A48B28  # CRC-32 of BIG zero bytes


def zero_stream(size):
    """A raw deflate stream of `size` zero bytes, built from one repeated flushed block."""
    mib = 1024 * 1024
    c = zlib.compressobj(1, zlib.DEFLATED, -15)
    zeros = bytes(mib)
    c.compress(zeros)
    c.flush(zlib.Z_FULL_FLUSH)
    block = c.compress(zeros) + c.flush(zlib.Z_FULL_FLUSH)
    again = c.compress(zeros) + c.flush(zlib.Z_FULL_FLUSH)
    assert block == again
    parts = [block] * (size // mib)
    tail = c.compress(bytes(size % mib)) + c.flush()
    return b"".join(parts) + tail


def big_entry_zip(path, name=b"big.bin"):
    data = zero_stream(BIG)
    # Local header with a Zip64 block, the data, then the directory with Zip64 sizes and the
    # Zip64 end records.
    local = struct.pack("<IHHHHHIIIHH", 0x04034B50, 45, 0, 8, 0, 0x5021, BIG_CRC, 0xFFFFFFFF, 0xFFFFFFFF,
                        len(name), 20) + name + struct.pack("<HHQQ", 1, 16, BIG, len(data))
    cd_off = len(local) + len(data)
    central = struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 0x031E, 45, 0, 8, 0, 0x5021, BIG_CRC, 0xFFFFFFFF,
                          0xFFFFFFFF, len(name), 20, 0, 0, 0, 0o100644 << 16, 0) + name + struct.pack(
                              "<HHQQ", 1, 16, BIG, len(data))
    end64_off = cd_off + len(central)
    end64 = struct.pack("<IQHHIIQQQQ", 0x06064B50, 44, 45, 45, 0, 0, 1, 1, len(central), cd_off)
    locator = struct.pack("<IIQI", 0x07064B50, 0, end64_off, 1)
    end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, 1, 1, len(central), cd_off, 0)
    with open(path, "wb") as f:
        for part in (local, data, central, end64, locator, end):
            f.write(part)


class Zip64(ToolCase):
    def test_more_than_65535_entries(self):
        n = 66000
        for i in range(n):
            d = os.path.join(self.work, "d%03d" % (i // 1000))
            if i % 1000 == 0:
                os.makedirs(d)
            with open(os.path.join(d, "f%05d.txt" % i), "w") as f:
                f.write(str(i))
        z = self.path("many.zip")
        self.assertOk(self.run_plus("zip", ["-r", "-q", host_path(z)] + ["d%03d" % k for k in range(66)]))
        with zipfile.ZipFile(z) as zf:
            names = zf.namelist()
            self.assertEqual(len(names), n + 66)
            self.assertEqual(zf.read("d065/f65999.txt"), b"65999")
        if have("unzip"):
            self.assertEqual(subprocess.run(["unzip", "-tqq", z]).returncode, 0)
        r = self.run_tool("unzip", ["-l", host_path(z)])
        self.assertOk(r)
        self.assertIn(b"%d files" % (n + 66), r.stdout)
        # A Python-made archive of as many entries extracts completely.
        py = self.path("py.zip")
        with zipfile.ZipFile(py, "w") as zf:
            for i in range(n):
                zf.writestr("e/%05d" % i, b"%d" % i)
        if harness.under_wine():
            # Creating 66,000 files through Wine takes minutes: test the data instead.
            self.assertOk(self.run_tool("unzip", ["-tq", host_path(py)]))
        else:
            dest = self.path("dest")
            self.assertOk(self.run_tool("unzip", ["-q", "-d", host_path(dest), host_path(py)]))
            self.assertEqual(len(os.listdir(os.path.join(dest, "e"))), n)

    def test_entry_over_4_gib_is_read(self):
        z = self.path("big.zip")
        big_entry_zip(z)
        with zipfile.ZipFile(z) as zf:
            self.assertEqual(zf.getinfo("big.bin").file_size, BIG)
        r = self.run_tool("unzip", ["-t", host_path(z)])
        self.assertOk(r)
        r = self.run_tool("unzip", ["-l", host_path(z)])
        self.assertIn(b"%d" % BIG, r.stdout)


if __name__ == "__main__":
    harness.main()
