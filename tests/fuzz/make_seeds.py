#!/usr/bin/env python3
"""Seed inputs for the fuzz targets of this folder.

    make_seeds.py TARGET FOLDER [FIXTURE.zip...]

records: archives (stored, deflated, Zip64, comments, UTF-8 and Unicode-path names, data in front)
plus the fixtures; zip_listing: the same archives behind each target's control bytes;
string_database, shortcut, descriptions: small valid files and operation scripts in the input
layouts that the targets' sources describe."""
import io
import os
import struct
import sys
import zipfile
import zlib


def save(folder, name, data):
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def archives():
    """Small archives: name -> bytes."""
    out = {}
    b = io.BytesIO()
    with zipfile.ZipFile(b, "w") as z:
        z.writestr("a.txt", b"hello")
        z.writestr("dir/", b"")
        z.comment = b"archive comment"
    out["stored.zip"] = b.getvalue()
    b = io.BytesIO()
    with zipfile.ZipFile(b, "w", zipfile.ZIP_DEFLATED) as z:
        zi = zipfile.ZipInfo("Grüße.txt")
        zi.comment = b"entry comment"
        z.writestr(zi, b"text " * 200, compress_type=zipfile.ZIP_DEFLATED)
        zi = zipfile.ZipInfo("caf_.txt")
        u = "café.txt".encode()
        zi.extra = struct.pack("<HHB", 0x7075, 5 + len(u), 1) + struct.pack("<I", zlib.crc32(b"caf_.txt")) + u
        z.writestr(zi, b"x")
    out["deflated.zip"] = b.getvalue()
    out["sfx.zip"] = b"MZ" + bytes(100) + b.getvalue()
    b = io.BytesIO()
    with zipfile.ZipFile(b, "w", zipfile.ZIP_DEFLATED) as z:
        with z.open("z64.bin", "w", force_zip64=True) as f:
            f.write(bytes(3000))
    out["zip64.zip"] = b.getvalue()
    # Folders several levels deep, comments with line breaks, an install program, names that a
    # listing refuses or tidies, and folders given only by the entries below them.
    b = io.BytesIO()
    with zipfile.ZipFile(b, "w") as z:
        for name in ["docs/", "docs/readme.txt", "docs/img/a.png", "docs/img/b.png", "src/main.c",
                     "src/lib/util.c", "Src/lib/UTIL.h", "setup.exe", "install.exe", "inner.zip",
                     "../escape.txt", "./dot/x.txt", "a//b.txt", "c:/abs.txt", "trail. /x.txt"]:
            zi = zipfile.ZipInfo(name, (1998, 3, 7, 9, 5, 2))
            if name.endswith("readme.txt"):
                zi.comment = b"line one\r\nline two"
            z.writestr(zi, b"" if name.endswith("/") else name.encode())
        z.comment = b"tree\r\ncomment"
    out["tree.zip"] = b.getvalue()
    return out


def records(out, fixtures):
    for name, data in archives().items():
        save(out, name, data)
    for f in fixtures:
        with open(f, "rb") as src:
            save(out, os.path.basename(f), src.read())


def zip_listing(out, fixtures):
    # Control bytes: style and flags, folder row, pattern/cancel, folder form (fuzz_zip_listing.cpp).
    zips = dict(archives())
    for f in fixtures:
        with open(f, "rb") as src:
            zips[os.path.basename(f)] = src.read()
    controls = [bytes([0x08, 0, 0, 0]), bytes([0x69, 1, 0x10, 0]), bytes([0x7A, 0, 0x25, 0]),
                bytes([0x0B, 2, 0, 0]), bytes([0x3C, 1, 0x31, 0]), bytes([0x88, 0, 0x02, 0])]
    for name, data in zips.items():
        for i, c in enumerate(controls):
            save(out, "%s.%d" % (name, i), c + data)


def slice_(b):
    return bytes([len(b)]) + b


def string_database(out, fixtures):
    # Byte 0, 16-bit file length, the file, then operations (fuzz_string_database.cpp).
    def seed(name, text, ops, flags=0):
        save(out, name, bytes([flags]) + struct.pack("<H", len(text)) + text + ops)
    put = lambda s, k, v: b"\x00" + slice_(s) + slice_(k) + slice_(v)
    get = lambda s, k: b"\x01" + slice_(s) + slice_(k)
    delete = lambda s: b"\x02" + slice_(s)
    reopen = b"\x03"
    base = b"[c:\\work]\r\na.txt=1\r\nb.txt=2\r\n\r\n[zip_from_work]\r\nc:\\work=c:\\zips\r\n"
    seed("records.ini", base, put(b"c:\\work", b"A.TXT", b"2") + get(b"c:\\work", b"b.txt") + reopen +
         put(b"new", b"k", b"v") + delete(b"c:\\work") + reopen, 0)
    seed("lone-cr.ini", b"[a]\rk=1\r[b]\rk=2", put(b"a", b"k2", b"x") + put(b"b", b"k", b"longer") + reopen)
    seed("brackets.ini", b"[s]\r\n[draft].txt=1\r\n;notes=2\r\n",
         put(b"s", b"[draft].txt", b"3") + put(b"s]x", b"k", b"1") + put(b"s", b"k", b"2") + reopen, 0)
    seed("empty.ini", b"", put(b"S", b"k", b"v  ") + b"\x04\x00" + slice_(b"w") + reopen, 1)
    seed("no-line-end.ini", b"[a]\r\nk=1", put(b"a", b"n", b"2") + put(b"b", b"n", b"3") + reopen)


def link(strings, base_path=b"C:\\Projects\\Alpha"):
    """A small shell-link image: header, local LinkInfo, string data with 16-bit counts."""
    flags = 0x2
    for i, s in enumerate(strings):
        if s:
            flags |= 0x4 << i
    out = struct.pack("<I", 0x4C) + bytes([0x01, 0x14, 0x02, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46])
    out += struct.pack("<II", flags, 0x10) + bytes(24) + struct.pack("<III", 0, 0, 1) + bytes(12)
    info = bytearray(0x1C)
    struct.pack_into("<II", info, 4, 0x1C, 1)
    struct.pack_into("<I", info, 12, len(info))
    info += struct.pack("<IIII", 0x11, 3, 0x1234ABCD, 0x10) + b"\x00"
    struct.pack_into("<I", info, 16, len(info))
    info += base_path + b"\x00"
    struct.pack_into("<I", info, 24, len(info))
    info += b"\x00"
    struct.pack_into("<I", info, 0, len(info))
    out += bytes(info)
    for s in strings:
        if s:
            out += struct.pack("<H", len(s)) + s
    return out + bytes(4)


def shortcut(out, fixtures):
    # Control bytes: memo/location/own path/chain, hash seed, share of paths that exist.
    images = {
        "folder": link([]),
        "relative": link([b"", b"..\\..\\..\\Projects\\Alpha", b"C:\\Projects", b"", b""]),
        "program": link([b"", b"..\\..\\..\\Tools\\app.exe", b"C:\\Tools", b"--verbose C:\\Temp",
                         b"C:\\Icons\\app.ico"], b"C:\\Tools\\app.exe"),
        "document": link([b"Report", b"", b"", b"", b""], b"C:\\Docs\\Report.TXT"),
        "network": link([b"", b"", b"\\\\server\\share\\dir", b"", b""], b"\\\\server\\share"),
        "chain": link([b"", b".\\Other.lnk", b"", b"", b""], b"C:\\Users\\me\\Desktop\\Other.lnk"),
    }
    for name, data in images.items():
        for i, c in enumerate([bytes([0x03, 1, 0, 3]), bytes([0x12, 7, 9, 6]), bytes([0x08, 2, 2, 0])]):
            save(out, "%s.%d.lnk" % (name, i), c + data)


def descriptions(out, fixtures):
    # Byte 0, two 16-bit lengths, desc.ini, desctemp.ini, then operations (fuzz_descriptions.cpp).
    def seed(name, desc, temp, ops, flags=0):
        save(out, name, bytes([flags]) + struct.pack("<HH", len(desc), len(temp)) + desc + temp + ops)
    setd = lambda n, t: b"\x00" + slice_(n) + slice_(t)
    read = lambda n: b"\x01" + slice_(n)
    record = lambda n, c, r: b"\x02" + slice_(n) + slice_(c) + bytes([r])
    rows = lambda cs: b"\x03" + bytes([len(cs)]) + b"".join(slice_(c) for c in cs)
    parse = b"\x04" + slice_(b"notes.txt")
    desc = b"[File Descriptions]\r\nNOTES.TXT=first line;;second line\r\nLONG.TXT=" + b"d" * 80 + b"\r\n"
    temp = b"[Other]\r\nk=v\r\n[ZipComments]\r\nfile9=stale\r\n"
    seed("desc.bin", desc, temp, setd(b"C:\\x\\notes.txt", b"one\r\ntwo") + read(b"long.txt") + parse)
    seed("record.bin", b"", b"", record(b"docs/a.txt", b"x\r\ny", 1) + record(b"b.txt", b"", 1) + parse, 1)
    seed("rows.bin", desc, temp, rows([b"", b"one", b"two\r\nlines"]) + rows([]) + parse)
    seed("utf8.bin", b"", b"", setd(b"u.txt", b"a" * 58 + "ü and more".encode()) + read(b"U.TXT") + parse, 1)
    seed("args.bin", desc, b"", b"\x05" + slice_(b" -a \"C:\\x y\\a.txt\"") + b"\x05" + slice_(b"-about.txt"))
    seed("sections.bin", b"; comment\n[file descriptions]\nA.TXT = spaced \n[Next]\nB.TXT=other\n", b"",
         parse + read(b"a.txt") + read(b"b.txt"))


def main():
    target, out, fixtures = sys.argv[1], sys.argv[2], sys.argv[3:]
    os.makedirs(out, exist_ok=True)
    {"records": records, "zip_listing": zip_listing, "string_database": string_database,
     "shortcut": shortcut, "descriptions": descriptions}[target](out, fixtures)


if __name__ == "__main__":
    main()
