#!/usr/bin/env python3
"""Draws the program's icons and bitmaps from the ASCII pictures in art/.

Each picture file art/<name>.txt starts with a line "icon" or "bitmap", then rows of characters,
one per pixel, from the palette below (the classic 16-colour set).  Icons are written as
<name>.ico (32x32, 4 bits per pixel, '.' is transparent); bitmaps as <name>.bmp (4 bits per
pixel; '.' is light grey 192,192,192, the colour the program treats as transparent).
Run: python3 resources/draw.py   (writes into resources/gen/)
"""
import os
import struct
import sys

PALETTE = [
    ('k', (0, 0, 0)), ('r', (128, 0, 0)), ('g', (0, 128, 0)), ('y', (128, 128, 0)),
    ('b', (0, 0, 128)), ('m', (128, 0, 128)), ('c', (0, 128, 128)), ('.', (192, 192, 192)),
    ('d', (128, 128, 128)), ('R', (255, 0, 0)), ('G', (0, 255, 0)), ('Y', (255, 255, 0)),
    ('B', (0, 0, 255)), ('M', (255, 0, 255)), ('C', (0, 255, 255)), ('w', (255, 255, 255)),
]
INDEX = {ch: i for i, (ch, _) in enumerate(PALETTE)}


def read_art(path):
    with open(path, encoding='ascii') as f:
        lines = [l.rstrip('\n') for l in f]
    kind = lines[0].strip()
    rows = [l for l in lines[1:] if l and not l.startswith('#')]
    width = max(len(r) for r in rows)
    rows = [r.ljust(width, '.') for r in rows]
    for r in rows:
        for ch in r:
            if ch not in INDEX:
                sys.exit(f'{path}: unknown colour {ch!r}')
    return kind, rows


def pixels_4bpp(rows):
    """Bottom-up rows of 4-bit indices, each row padded to 4 bytes."""
    out = bytearray()
    for r in reversed(rows):
        line = bytearray()
        for i in range(0, len(r), 2):
            hi = INDEX[r[i]]
            lo = INDEX[r[i + 1]] if i + 1 < len(r) else 0
            line.append((hi << 4) | lo)
        while len(line) % 4:
            line.append(0)
        out += line
    return bytes(out)


def palette_bytes():
    return b''.join(struct.pack('<BBBB', c[2], c[1], c[0], 0) for _, c in PALETTE)


def write_bmp(path, rows):
    w, h = len(rows[0]), len(rows)
    data = pixels_4bpp(rows)
    info = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 4, 0, len(data), 2835, 2835, 16, 0)
    offset = 14 + len(info) + 64
    header = struct.pack('<2sIHHI', b'BM', offset + len(data), 0, 0, offset)
    with open(path, 'wb') as f:
        f.write(header + info + palette_bytes() + data)


def write_ico(path, rows):
    w, h = len(rows[0]), len(rows)
    # Transparent pixels are black in the colour plane and set in the AND mask.
    colour_rows = [''.join('k' if ch == '.' else ch for ch in r) for r in rows]
    xor = pixels_4bpp(colour_rows)
    mask = bytearray()
    for r in reversed(rows):
        line = bytearray((w + 7) // 8)
        for x, ch in enumerate(r):
            if ch == '.':
                line[x // 8] |= 0x80 >> (x % 8)
        while len(line) % 4:
            line.append(0)
        mask += line
    info = struct.pack('<IiiHHIIiiII', 40, w, h * 2, 1, 4, 0, len(xor) + len(mask), 0, 0, 16, 0)
    image = info + palette_bytes() + xor + bytes(mask)
    header = struct.pack('<HHH', 0, 1, 1)
    entry = struct.pack('<BBBBHHII', w % 256, h % 256, 16, 0, 1, 4, len(image), 6 + 16)
    with open(path, 'wb') as f:
        f.write(header + entry + image)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    art = os.path.join(here, 'art')
    out = os.path.join(here, 'gen')
    os.makedirs(out, exist_ok=True)
    for name in sorted(os.listdir(art)):
        if not name.endswith('.txt'):
            continue
        kind, rows = read_art(os.path.join(art, name))
        base = os.path.join(out, name[:-4])
        if kind == 'icon':
            write_ico(base + '.ico', rows)
        else:
            write_bmp(base + '.bmp', rows)


if __name__ == '__main__':
    main()
