#!/usr/bin/env python3
"""Generates the benchmark corpora (once; kept in the given folder):
  tree/     20,000 files of 1-64 KiB (log-uniform) in 335 folders, 60 % text-like and 40 % random
  big/      text.txt and random.bin, 300 MB each
  many.zip  100,001 small entries
"""
import os
import random
import sys
import zipfile

WORDS = ("the of and to in is was that for on with as by at from this be are or an which have not had but "
         "file folder zip archive entry compress extract window list button select copy move delete sync "
         "record date time size name path value option error message progress cancel update fresh").split()


def text_pool(rnd, size):
    out = []
    n = 0
    while n < size:
        line = " ".join(rnd.choice(WORDS) for _ in range(rnd.randint(4, 14)))
        if rnd.random() < 0.3:
            line += " %d" % rnd.randint(0, 99999)
        out.append(line)
        n += len(line) + 1
    return ("\n".join(out) + "\n").encode()


def make_tree(base, rnd, pool):
    if os.path.isdir(base):
        return
    tmp = base + ".part"
    folders = [os.path.join(tmp, "d%02d" % (i // 15), "s%03d" % i) for i in range(335)]
    for f in folders:
        os.makedirs(f, exist_ok=True)
    for i in range(20000):
        size = int(1024 * 64 ** rnd.random())  # log-uniform: 1-64 KiB, about 310 MB in all
        if rnd.random() < 0.6:
            at = rnd.randrange(0, len(pool) - size)
            data = pool[at:at + size]
            name = "f%05d.txt" % i
        else:
            data = os.urandom(size)
            name = "f%05d.bin" % i
        with open(os.path.join(folders[i % len(folders)], name), "wb") as f:
            f.write(data)
    os.rename(tmp, base)


def make_big(base, rnd, pool):
    if os.path.isdir(base):
        return
    tmp = base + ".part"
    os.makedirs(tmp, exist_ok=True)
    size = 300 * 1000 * 1000
    with open(os.path.join(tmp, "text.txt"), "wb") as f:
        n = 0
        while n < size:
            at = rnd.randrange(0, len(pool) // 2)
            chunk = pool[at:at + min(1 << 20, size - n)]
            f.write(chunk)
            n += len(chunk)
    with open(os.path.join(tmp, "random.bin"), "wb") as f:
        for _ in range(300):
            f.write(os.urandom(1000 * 1000))
    os.rename(tmp, base)


def make_many(path):
    if os.path.exists(path):
        return
    with zipfile.ZipFile(path + ".part", "w") as zf:
        for i in range(100001):
            zf.writestr("d%03d/entry%06d.txt" % (i // 1000, i), b"%d\n" % i)
    os.rename(path + ".part", path)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    rnd = random.Random(1)
    pool = text_pool(rnd, 8 << 20)
    make_tree(os.path.join(out, "tree"), rnd, pool)
    make_big(os.path.join(out, "big"), rnd, pool)
    make_many(os.path.join(out, "many.zip"))


if __name__ == "__main__":
    main()
