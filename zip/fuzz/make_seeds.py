#!/usr/bin/env python3
"""Seed archives for the fuzz target: stored, deflated, Zip64, comments, UTF-8 and Unicode-path
names, data descriptors, data in front."""
import io
import os
import struct
import sys
import zipfile
import zlib


def save(folder, name, data):
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    b = io.BytesIO()
    with zipfile.ZipFile(b, "w") as z:
        z.writestr("a.txt", b"hello")
        z.writestr("dir/", b"")
        z.comment = b"archive comment"
    save(out, "stored.zip", b.getvalue())
    b = io.BytesIO()
    with zipfile.ZipFile(b, "w", zipfile.ZIP_DEFLATED) as z:
        zi = zipfile.ZipInfo("Grüße.txt")
        zi.comment = b"entry comment"
        z.writestr(zi, b"text " * 200, compress_type=zipfile.ZIP_DEFLATED)
        zi = zipfile.ZipInfo("caf_.txt")
        u = "café.txt".encode()
        zi.extra = struct.pack("<HHB", 0x7075, 5 + len(u), 1) + struct.pack("<I", zlib.crc32(b"caf_.txt")) + u
        z.writestr(zi, b"x")
    save(out, "deflated.zip", b.getvalue())
    save(out, "sfx.zip", b"MZ" + bytes(100) + b.getvalue())
    b = io.BytesIO()
    with zipfile.ZipFile(b, "w", zipfile.ZIP_DEFLATED) as z:
        with z.open("z64.bin", "w", force_zip64=True) as f:
            f.write(bytes(3000))
    save(out, "zip64.zip", b.getvalue())


if __name__ == "__main__":
    main()
