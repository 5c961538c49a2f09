#!/usr/bin/env python3
"""Draws the program's bitmaps (list icons, "b_" button faces, "g_" graphics) and the drag cursor.

Every picture is built here from a few sprites and drawing steps in the classic 16-colour palette
of draw.py; light grey (192,192,192, written '.') is the colour the program treats as transparent.
Sizes follow the controls that show them: list icons 16x16, centre buttons 24x24, small top
buttons 24x12, the arrow buttons 7x7, folder-kind graphics 12x12.
Run: python3 resources/art.py   (writes resources/gen/*.bmp, mvcur.cur and bitmaps.rc)
"""
import os
import struct

import draw


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.p = [['.'] * w for _ in range(h)]

    def px(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.p[y][x] = c

    def fill(self, x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.px(x, y, c)

    def box(self, x0, y0, x1, y1, c):
        for x in range(x0, x1 + 1):
            self.px(x, y0, c)
            self.px(x, y1, c)
        for y in range(y0, y1 + 1):
            self.px(x0, y, c)
            self.px(x1, y, c)

    def line(self, x0, y0, x1, y1, c):
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
        err = dx + dy
        while True:
            self.px(x0, y0, c)
            if x0 == x1 and y0 == y1:
                break
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x0 += sx
            if e2 <= dx:
                err += dx
                y0 += sy

    def paste(self, sprite, x, y):
        """Sprite rows; ' ' leaves the canvas as it is."""
        for j, row in enumerate(sprite):
            for i, c in enumerate(row):
                if c != ' ':
                    self.px(x + i, y + j, c)

    def rows(self):
        return [''.join(r) for r in self.p]


def S(text):
    """A sprite from a block of text (leading newline and common indent removed)."""
    lines = text.strip('\n').split('\n')
    indent = min(len(l) - len(l.lstrip(' ')) for l in lines if l.strip())
    return [l[indent:] for l in lines]


# ---- Sprites ---------------------------------------------------------------------------------

FOLDER = S('''
  kkkkk
 kYwYYYk
kwYYYYYYkkkkkk
kYYYYYYYYYYYYyk
kYYYYYYYYYYYYyk
kYYYYYYYYYYYYyk
kYYYYYYYYYYYYyk
kYYYYYYYYYYYYyk
kYYYYYYYYYYYYyk
kYYYYYYYYYYYYyk
kyyyyyyyyyyyyyk
 kkkkkkkkkkkkkk
''')

OPEN_FOLDER = S('''
  kkkkk
 kYwYYYk
kwYYYYYYkkkkk
kYYYYYYYYYYYk
kYYYkkkkkkkkkkkk
kYYkYYYYYYYYYYYk
kYkYYYYYYYYYYYk
kYkYYYYYYYYYYyk
kkYYYYYYYYYYYk
kkYYYYYYYYYYyk
kyyyyyyyyyyyk
 kkkkkkkkkkkk
''')

PAGE = S('''
kkkkkkkkk
kwwwwwwwkk
kwwwwwwwkwk
kwwwwwwwkwwk
kwwwwwwwkkkkk
kwwwwwwwwwwwk
kwwwwwwwwwwwk
kwwwwwwwwwwwk
kwwwwwwwwwwwk
kwwwwwwwwwwwk
kwwwwwwwwwwwk
kwwwwwwwwwwwk
kwwwwwwwwwwwk
kwwwwwwwwwwwk
kkkkkkkkkkkkk
''')

SMALL_PAGE = S('''
kkkkkkk
kwwwwkk
kwwwwkwk
kwwwwkkkk
kwwwwwwwk
kwwwwwwwk
kwwwwwwwk
kwwwwwwwk
kkkkkkkkk
''')

LINK_ARROW = S('''
kkkkkkk
kwwwwwk
kwkkkwk
kwwkkwk
kwkwkwk
kkwwwwk
kkkkkkk
''')

PADLOCK = S('''
  kkkk
 kd  dk
 kd  dk
kkkkkkkk
kYYYYYYk
kYYkkYYk
kYYkkYYk
kYYYYYYk
kyyyyyyk
kkkkkkkk
''')

GEAR = S('''
  k k
 kdkdk
kdwwddk
 kwk dk
kdd kdk
 kdddk
  k k
''')

NOTE = S('''
   kk
   kdk
   k dk
   k
 kkk
kkkk
 kk
''')

MAGNIFIER = S('''
 kkkk
kCwCCk
kwCCCk
kCCCCk
kCCCCk
 kkkkkk
      kk
       kk
''')

SCISSORS = S('''
k   k
k   k
 k k
  k
 R R
R R R
 R R
''')

PLUS_COPY = S('''
 bbb
 bwb
bbwbb
bwwwb
bbwbb
 bwb
 bbb
''')

KEY = S('''
 kkk
kYYYk
kY kYkkkkkkkkkk
kYYYYYYYYYYYYYk
 kkkk kkkkk kk
       k   k
''')

ENVELOPE = S('''
kkkkkkkkkkkkk
kwkwwwwwwwkwk
kwwkwwwwwkwwk
kwwwkwwwkwwwk
kwwkwkkkwkwwk
kwkwwwwwwwkwk
kkwwwwwwwwwkk
kkkkkkkkkkkkk
''')

FONT = {
    'A': ['.k.', 'k.k', 'kkk', 'k.k', 'k.k'], 'B': ['kk.', 'k.k', 'kk.', 'k.k', 'kk.'],
    'K': ['k.k', 'k.k', 'kk.', 'k.k', 'k.k'], 'Z': ['kkk', '..k', '.k.', 'k..', 'kkk'],
    'I': ['kkk', '.k.', '.k.', '.k.', 'kkk'], 'P': ['kk.', 'k.k', 'kk.', 'k..', 'k..'],
    '1': ['.k.', 'kk.', '.k.', '.k.', 'kkk'], '2': ['kk.', '..k', '.k.', 'k..', 'kkk'],
    '3': ['kk.', '..k', '.k.', '..k', 'kk.'], '0': ['.k.', 'k.k', 'k.k', 'k.k', '.k.'],
    '@': ['.kk', 'k.k', 'kkk', 'k..', '.kk'],
}


def text(c, x, y, s, colour='k'):
    for ch in s:
        glyph = FONT[ch]
        for j, row in enumerate(glyph):
            for i, g in enumerate(row):
                if g == 'k':
                    c.px(x + i, y + j, colour)
        x += 4


def recolour(sprite, mapping):
    return [''.join(mapping.get(ch, ch) for ch in row) for row in sprite]


def arrow_right(c, x, y, length, colour='g'):
    """A filled arrow pointing right, 7 pixels high, tip at x + length - 1, centre row y."""
    c.fill(x, y - 1, x + length - 5, y + 1, colour)
    for i in range(4):
        c.line(x + length - 5 + i, y - 3 + i, x + length - 5 + i, y + 3 - i, colour)
    c.box(x - 1, y - 2, x - 1, y + 2, '.')


def arrow_left(c, x, y, length, colour='g'):
    """A filled arrow pointing left, tip at x, centre row y."""
    for i in range(4):
        c.line(x + i, y - i, x + i, y + i, colour)
    c.fill(x + 4, y - 1, x + length - 1, y + 1, colour)


def outlined_arrow(c, x, y, length, right, colour):
    shadow = Canvas(c.w, c.h)
    (arrow_right if right else arrow_left)(shadow, x, y, length, 'k')
    rows = shadow.rows()
    # Black outline around the arrow: every neighbour of an arrow pixel.
    for j in range(c.h):
        for i in range(c.w):
            if rows[j][i] == 'k':
                for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                    c.px(i + dx, j + dy, 'k')
    for j in range(c.h):
        for i in range(c.w):
            if rows[j][i] == 'k':
                c.px(i, j, colour)


def zip_box(c, x, y):
    """A zip archive: a yellow-brown box held by a vise band, 11x14."""
    c.fill(x, y, x + 10, y + 13, 'y')
    c.box(x, y, x + 10, y + 13, 'k')
    c.fill(x + 1, y + 1, x + 9, y + 2, 'Y')
    c.fill(x + 4, y + 1, x + 6, y + 12, 'd')
    for j in range(y + 1, y + 13, 2):
        c.px(x + 5, j, 'k')
    c.fill(x - 1, y + 5, x + 11, y + 7, 'b')
    c.box(x - 1, y + 5, x + 11, y + 7, 'k')
    c.px(x + 5, y + 6, 'Y')


def stack_of_pages(c, x, y):
    c.paste(SMALL_PAGE, x + 4, y)
    c.paste(SMALL_PAGE, x + 2, y + 3)
    c.paste(SMALL_PAGE, x, y + 6)


# ---- List icons (16x16) ----------------------------------------------------------------------

def icon_folder():
    c = Canvas(16, 16)
    c.paste(FOLDER, 0, 2)
    return c


def icon_open_folder():
    c = Canvas(16, 16)
    c.paste(OPEN_FOLDER, 0, 2)
    return c


def icon_up_folder():
    c = icon_folder()
    c.fill(7, 6, 8, 11, 'k')
    c.line(4, 9, 7, 6, 'k')
    c.line(5, 9, 7, 7, 'k')
    c.line(11, 9, 8, 6, 'k')
    c.line(10, 9, 8, 7, 'k')
    return c


def icon_doc_folder():
    c = Canvas(16, 16)
    c.paste(FOLDER, 0, 2)
    c.paste(SMALL_PAGE, 5, 0)
    c.fill(6, 4, 10, 4, 'b')
    c.fill(6, 6, 10, 6, 'b')
    c.fill(0, 9, 14, 12, 'Y')
    c.fill(1, 12, 14, 12, 'y')
    c.box(0, 8, 15, 13, 'k')
    c.fill(1, 13, 14, 13, 'y')
    c.box(0, 8, 15, 14, 'k')
    return c


def monitor(c, x, y, screen='c'):
    c.fill(x, y, x + 13, y + 9, 'd')
    c.box(x, y, x + 13, y + 9, 'k')
    c.fill(x + 2, y + 2, x + 11, y + 7, screen)
    c.box(x + 1, y + 1, x + 12, y + 8, 'w')
    c.fill(x + 5, y + 10, x + 8, y + 11, 'd')
    c.fill(x + 2, y + 12, x + 11, y + 12, 'k')


def icon_desktop():
    c = Canvas(16, 16)
    monitor(c, 1, 1, 'c')
    c.fill(4, 4, 5, 5, 'Y')
    c.fill(8, 4, 9, 5, 'w')
    return c


def page(kind=None):
    c = Canvas(16, 16)
    c.paste(PAGE, 1, 0)
    if kind == 'text':
        for y in (5, 7, 9, 11):
            c.fill(3, y, 11, y, 'd')
        c.fill(3, 3, 7, 3, 'd')
    elif kind == 'web':
        c.fill(4, 5, 10, 11, 'B')
        for x, y in ((4, 5), (10, 5), (4, 11), (10, 11)):
            c.px(x, y, 'w')
        c.fill(5, 6, 7, 8, 'G')
        c.fill(8, 9, 9, 10, 'G')
        c.box(3, 4, 11, 12, 'w')
        c.px(3, 4, 'w')
    elif kind == 'image':
        c.fill(3, 4, 11, 11, 'C')
        c.fill(9, 5, 10, 6, 'Y')
        c.line(3, 11, 6, 7, 'g')
        c.line(6, 7, 9, 10, 'g')
        c.fill(4, 10, 8, 11, 'g')
        c.box(2, 3, 12, 12, 'k')
    elif kind == 'video':
        c.fill(3, 4, 11, 12, 'k')
        for y in (5, 7, 9, 11):
            c.px(3, y, 'w')
            c.px(11, y, 'w')
        c.fill(5, 5, 9, 7, 'B')
        c.fill(5, 9, 9, 11, 'R')
    elif kind == 'gears':
        c.paste(GEAR, 3, 3)
        c.paste(recolour(GEAR, {'w': 'Y'}), 6, 7)
    elif kind == 'sound':
        c.paste(NOTE, 4, 4)
        c.fill(8, 4, 9, 4, 'k')
        c.fill(9, 4, 9, 9, 'k')
        c.fill(7, 9, 8, 10, 'k')
    return c


def icon_program():
    c = Canvas(16, 16)
    c.fill(0, 2, 15, 13, 'w')
    c.box(0, 2, 15, 13, 'k')
    c.fill(1, 3, 14, 4, 'b')
    c.fill(12, 3, 13, 4, 'w')
    c.fill(1, 5, 14, 5, 'k')
    c.fill(2, 7, 6, 7, 'd')
    c.fill(2, 9, 9, 9, 'd')
    c.fill(2, 11, 7, 11, 'd')
    return c


def icon_zfile():
    c = Canvas(16, 16)
    zip_box(c, 3, 1)
    return c


def icon_lock():
    c = Canvas(16, 16)
    c.paste(PAGE, 1, 0)
    c.paste(PADLOCK, 5, 5)
    return c


def with_link(c, colour_box='w'):
    c.paste(LINK_ARROW, 0, 9)
    return c


def icon_shortcut():
    return with_link(page('text'))


def icon_folder_cut():
    return with_link(icon_folder())


def icon_net_cut():
    c = icon_folder()
    c.fill(8, 13, 8, 15, 'k')
    c.fill(4, 15, 15, 15, 'k')
    return with_link(c)


def icon_copy_marked(base):
    c = base
    c.paste(PLUS_COPY, 9, 8)
    return c


def icon_clip_marked(base):
    c = base
    c.fill(9, 8, 15, 15, 'w')
    c.box(9, 8, 15, 15, 'k')
    c.paste(SCISSORS, 10, 9)
    return c


def icon_floppy():
    c = Canvas(16, 16)
    c.fill(1, 1, 14, 14, 'b')
    c.box(1, 1, 14, 14, 'k')
    c.fill(4, 1, 11, 5, 'd')
    c.fill(8, 2, 9, 4, 'b')
    c.fill(3, 8, 12, 14, 'w')
    c.fill(3, 8, 12, 8, 'R')
    c.box(1, 1, 14, 14, 'k')
    return c


def drive_box(c, y=5):
    c.fill(0, y, 15, y + 6, 'd')
    c.box(0, y, 15, y + 6, 'k')
    c.fill(1, y + 1, 14, y + 1, 'w')
    c.px(12, y + 4, 'G')
    c.px(13, y + 4, 'G')
    c.fill(2, y + 4, 8, y + 4, 'k')


def icon_harddrive():
    c = Canvas(16, 16)
    drive_box(c)
    return c


def icon_remote():
    c = Canvas(16, 16)
    drive_box(c, 2)
    c.fill(7, 9, 8, 12, 'k')
    c.fill(1, 13, 14, 14, 'k')
    c.fill(2, 13, 13, 13, 'g')
    return c


def icon_cdrom():
    c = Canvas(16, 16)
    for y in range(16):
        for x in range(16):
            d = (x - 7.5) ** 2 + (y - 7.5) ** 2
            if d <= 56:
                c.px(x, y, 'w' if (x + y) % 5 else 'C')
            if 49 <= d <= 64:
                c.px(x, y, 'k')
            if d <= 4:
                c.px(x, y, 'd')
            if d <= 1:
                c.px(x, y, '.')
    c.line(9, 3, 12, 6, 'M')
    c.line(3, 9, 6, 12, 'Y')
    return c


def icon_usb():
    c = Canvas(16, 16)
    c.fill(2, 5, 11, 10, 'b')
    c.box(2, 5, 11, 10, 'k')
    c.fill(3, 6, 10, 6, 'B')
    c.fill(12, 6, 15, 9, 'd')
    c.box(12, 6, 15, 9, 'k')
    c.px(13, 7, 'w')
    c.px(14, 8, 'w')
    c.px(9, 8, 'G')
    return c


def icon_find():
    c = page('text')
    c.paste(MAGNIFIER, 6, 6)
    return c


def icon_trash():
    c = Canvas(16, 16)
    c.fill(3, 4, 12, 15, 'w')
    c.box(3, 4, 12, 15, 'k')
    c.fill(2, 2, 13, 3, 'd')
    c.box(2, 2, 13, 3, 'k')
    c.fill(6, 1, 9, 1, 'k')
    for x in (5, 7, 9, 11):
        c.fill(x, 6, x, 13, 'd')
    c.px(11, 6, 'k')
    return c


# ---- Centre buttons (24x24) ------------------------------------------------------------------

def big():
    return Canvas(24, 24)


def b_zip():
    c = big()
    zip_box(c, 1, 5)
    stack_of_pages(c, 13, 1)
    outlined_arrow(c, 10, 19, 12, False, 'g')
    return c


def b_unzip():
    c = big()
    zip_box(c, 1, 5)
    stack_of_pages(c, 13, 1)
    outlined_arrow(c, 10, 19, 12, True, 'g')
    return c


def b_clear():
    c = big()
    c.fill(1, 1, 18, 20, 'w')
    c.box(1, 1, 18, 20, 'k')
    for i, y in enumerate((3, 6, 9, 12, 15)):
        c.fill(3, y, 16, y + 1, 'b' if i in (1, 3) else 'd')
    # Eraser wiping the highlight.
    for i in range(7):
        c.line(10 + i, 22 - i, 16 + i, 16 - i, 'R' if i < 4 else 'w')
    c.line(10, 22, 16, 16, 'k')
    c.line(16, 16, 22, 10, 'k')
    c.line(16, 22, 22, 16, 'k')
    c.line(10, 22, 16, 22, 'k')
    c.line(22, 10, 22, 16, 'k')
    c.line(13, 19, 19, 13, 'k')
    return c


def sparkle(c, x, y):
    c.line(x - 3, y, x + 3, y, 'Y')
    c.line(x, y - 3, x, y + 3, 'Y')
    c.line(x - 2, y - 2, x + 2, y + 2, 'y')
    c.line(x - 2, y + 2, x + 2, y - 2, 'y')
    c.px(x, y, 'w')


def b_newdir():
    c = big()
    c.paste(FOLDER, 1, 9)
    sparkle(c, 18, 5)
    return c


def b_reload():
    c = big()
    for y in range(24):
        for x in range(24):
            d = (x - 11.5) ** 2 + (y - 11.5) ** 2
            if 36 <= d <= 81 and not (x > 14 and 6 <= y <= 11) and not (x < 9 and 12 <= y <= 17):
                c.px(x, y, 'g' if y < 12 else 'b')
    c.paste(S('''
kkkkkkk
 kgggk
  kgk
   k
'''), 16, 11)
    c.paste(S('''
   k
  kbk
 kbbbk
kkkkkkk
'''), 1, 9)
    return c


def b_delete():
    c = big()
    c.paste(PAGE, 2, 2)
    for i in range(-1, 2):
        c.line(10 + i, 10, 21 + i, 21, 'R')
        c.line(21 + i, 10, 10 + i, 21, 'R')
    return c


def b_remov():
    c = big()
    zip_box(c, 3, 2)
    for i in range(-1, 2):
        c.line(10 + i, 10, 21 + i, 21, 'R')
        c.line(21 + i, 10, 10 + i, 21, 'R')
    return c


def b_exit():
    c = big()
    c.fill(9, 1, 20, 22, 'y')
    c.box(9, 1, 20, 22, 'k')
    c.fill(10, 2, 15, 21, 'k')
    # Open door leaf.
    for x in range(10, 16):
        top = 2 + (x - 10) // 2
        c.fill(x, top, x, 21 - (x - 10) // 2, 'r')
    c.px(14, 12, 'Y')
    outlined_arrow(c, 1, 12, 10, False, 'g')
    return c


def b_cancel():
    c = big()
    for y in range(24):
        for x in range(24):
            d = (x - 11.5) ** 2 + (y - 11.5) ** 2
            if d <= 110:
                c.px(x, y, 'R')
            if 90 <= d <= 110:
                c.px(x, y, 'r')
    for i in range(-1, 2):
        c.line(7 + i, 7, 16 + i, 16, 'w')
        c.line(16 + i, 7, 7 + i, 16, 'w')
    return c


def b_ctls():
    c = big()
    c.fill(0, 2, 23, 21, 'w')
    c.box(0, 2, 23, 21, 'k')
    c.fill(1, 3, 22, 5, 'b')
    c.fill(20, 3, 21, 4, 'w')
    c.fill(1, 6, 22, 6, 'k')
    c.fill(2, 8, 9, 19, 'w')
    c.box(2, 8, 9, 19, 'd')
    c.fill(14, 8, 21, 19, 'w')
    c.box(14, 8, 21, 19, 'd')
    for y in (10, 12, 14):
        c.fill(4, y, 7, y, 'b')
        c.fill(16, y, 19, y, 'k')
    c.fill(11, 9, 12, 10, 'g')
    c.fill(11, 13, 12, 14, 'g')
    c.fill(11, 17, 12, 18, 'R')
    return c


def b_cmprs():
    c = big()
    c.paste(PAGE, 10, 0)
    c.fill(13, 4, 19, 4, 'd')
    c.fill(13, 7, 21, 7, 'd')
    c.fill(13, 10, 21, 10, 'd')
    c.paste(SMALL_PAGE, 1, 6)
    c.fill(3, 10, 6, 10, 'b')
    outlined_arrow(c, 6, 19, 14, False, 'g')
    return c


def b_expan():
    c = big()
    c.paste(PAGE, 10, 0)
    c.fill(13, 4, 19, 4, 'd')
    c.fill(13, 7, 21, 7, 'd')
    c.fill(13, 10, 21, 10, 'd')
    c.paste(SMALL_PAGE, 1, 6)
    c.fill(3, 10, 6, 10, 'b')
    outlined_arrow(c, 6, 19, 14, True, 'g')
    return c


def b_copy(right):
    c = big()
    c.paste(PAGE, 1, 0)
    c.paste(PAGE, 9, 4)
    c.fill(11, 9, 19, 9, 'd')
    c.fill(11, 11, 19, 11, 'd')
    outlined_arrow(c, 4, 20, 16, right, 'B')
    return c


def piece(c, x, y, label_colour):
    c.paste(SMALL_PAGE, x, y)
    c.fill(x + 2, y + 5, x + 6, y + 6, label_colour)


def b_merge():
    c = big()
    piece(c, 13, 0, 'R')
    piece(c, 13, 10, 'B')
    c.paste(PAGE, 0, 4)
    c.fill(2, 8, 10, 11, 'R')
    c.fill(2, 12, 10, 15, 'B')
    outlined_arrow(c, 9, 21, 13, False, 'g')
    return c


def b_split():
    c = big()
    piece(c, 13, 0, 'R')
    piece(c, 13, 10, 'B')
    c.paste(PAGE, 0, 4)
    c.fill(2, 8, 10, 11, 'R')
    c.fill(2, 12, 10, 15, 'B')
    outlined_arrow(c, 9, 21, 13, True, 'g')
    return c


def b_mime():
    c = big()
    c.paste(ENVELOPE, 0, 2)
    c.paste(SMALL_PAGE, 14, 8)
    c.fill(16, 12, 20, 12, 'b')
    c.fill(16, 14, 19, 14, 'b')
    outlined_arrow(c, 4, 20, 14, True, 'g')
    return c


# ---- Small buttons (24x12) -------------------------------------------------------------------

def small():
    return Canvas(24, 12)


def two_arrows(c, x, colour_top='g', colour_bottom='b'):
    c.fill(x, 3, x + 10, 3, colour_top)
    for i in range(3):
        c.line(x + 10 - i, 3 - i, x + 10 - i, 3 + i, colour_top)
    c.fill(x + 2, 8, x + 12, 8, colour_bottom)
    for i in range(3):
        c.line(x + i, 8 - i, x + i, 8 + i, colour_bottom)


def b_syncu():
    c = small()
    zip_box_small(c, 0)
    two_arrows(c, 8)
    folder_small(c, 18)
    return c


def zip_box_small(c, x):
    c.fill(x, 1, x + 5, 10, 'y')
    c.box(x, 1, x + 5, 10, 'k')
    c.fill(x, 5, x + 5, 6, 'b')
    c.fill(x + 2, 2, x + 3, 4, 'd')
    c.fill(x + 2, 7, x + 3, 9, 'd')


def folder_small(c, x):
    c.fill(x, 3, x + 5, 10, 'Y')
    c.box(x, 3, x + 5, 10, 'k')
    c.fill(x, 2, x + 2, 2, 'k')
    c.fill(x + 1, 10, x + 5, 10, 'k')



def b_syncnow():
    c = small()
    zip_box_small(c, 0)
    two_arrows(c, 8, 'R', 'R')
    folder_small(c, 18)
    return c


def b_syncnx():
    c = small()
    zip_box_small(c, 0)
    c.fill(8, 5, 14, 6, 'g')
    for i in range(4):
        c.line(14 + i, 2 + i, 14 + i, 9 - i, 'g')
    folder_small(c, 18)
    return c


def b_find():
    c = small()
    c.paste(MAGNIFIER, 4, 1)
    c.paste(SMALL_PAGE, 14, 1)
    return c


def b_key():
    c = small()
    c.paste(KEY, 4, 3)
    return c


def b_send():
    c = small()
    c.paste(ENVELOPE, 1, 2)
    c.fill(15, 5, 19, 6, 'g')
    for i in range(3):
        c.line(19 + i, 3 + i, 19 + i, 8 - i, 'g')
    return c


def b_wizard():
    c = small()
    c.line(3, 10, 13, 3, 'k')
    c.line(4, 10, 14, 3, 'k')
    c.line(12, 4, 13, 3, 'w')
    sparkle(c, 17, 4)
    c.px(9, 1, 'Y')
    c.px(21, 9, 'Y')
    return c


def b_merge2():
    c = small()
    for x, col in ((0, 'R'), (5, 'B')):
        c.fill(x, 1, x + 3, 10, 'w')
        c.box(x, 1, x + 3, 10, 'k')
        c.fill(x + 1, 4, x + 2, 6, col)
    c.fill(10, 5, 12, 6, 'g')
    for i in range(3):
        c.line(12 + i, 3 + i, 12 + i, 8 - i, 'g')
    c.fill(16, 1, 22, 10, 'w')
    c.box(16, 1, 22, 10, 'k')
    c.fill(17, 3, 21, 5, 'R')
    c.fill(17, 6, 21, 8, 'B')
    return c


def b_split2():
    c = small()
    c.fill(0, 1, 6, 10, 'w')
    c.box(0, 1, 6, 10, 'k')
    c.fill(1, 3, 5, 5, 'R')
    c.fill(1, 6, 5, 8, 'B')
    c.fill(8, 5, 10, 6, 'g')
    for i in range(3):
        c.line(10 + i, 3 + i, 10 + i, 8 - i, 'g')
    for x, col in ((14, 'R'), (19, 'B')):
        c.fill(x, 1, x + 3, 10, 'w')
        c.box(x, 1, x + 3, 10, 'k')
        c.fill(x + 1, 4, x + 2, 6, col)
    return c


def b_invert():
    c = small()
    c.fill(3, 1, 9, 10, 'b')
    c.box(3, 1, 9, 10, 'k')
    c.fill(14, 1, 20, 10, 'w')
    c.box(14, 1, 20, 10, 'k')
    c.fill(4, 3, 8, 3, 'w')
    c.fill(4, 6, 8, 6, 'w')
    c.fill(15, 3, 19, 3, 'k')
    c.fill(15, 6, 19, 6, 'k')
    c.line(10, 5, 13, 5, 'R')
    c.line(10, 6, 13, 6, 'R')
    c.px(11, 4, 'R')
    c.px(12, 7, 'R')
    return c


def b_sizes():
    c = small()
    for i, h in enumerate((3, 6, 9)):
        x = 2 + i * 4
        c.fill(x, 11 - h, x + 2, 10, 'b')
        c.box(x, 11 - h, x + 2, 10, 'k')
    text(c, 15, 3, 'KB')
    return c


def b_dates():
    c = small()
    c.fill(5, 1, 18, 10, 'w')
    c.box(5, 1, 18, 10, 'k')
    c.fill(6, 2, 17, 3, 'R')
    for y in (5, 7, 9):
        for x in range(7, 17, 2):
            c.px(x, y, 'd')
    c.px(11, 7, 'k')
    c.px(12, 7, 'k')
    return c


def b_print():
    c = small()
    c.fill(7, 0, 15, 4, 'w')
    c.box(7, 0, 15, 4, 'k')
    c.fill(3, 4, 19, 9, 'd')
    c.box(3, 4, 19, 9, 'k')
    c.fill(4, 5, 18, 5, 'w')
    c.px(17, 7, 'G')
    c.fill(6, 9, 16, 11, 'w')
    c.box(6, 9, 16, 11, 'k')
    return c


def b_desc():
    c = small()
    c.fill(2, 1, 13, 10, 'Y')
    c.box(2, 1, 13, 10, 'k')
    for y in (3, 5, 7):
        c.fill(4, y, 11, y, 'y')
    c.line(12, 10, 20, 2, 'r')
    c.line(13, 10, 21, 2, 'R')
    c.px(12, 11, 'k')
    c.px(21, 1, 'k')
    return c


# ---- Arrow buttons (7x7) ---------------------------------------------------------------------

def b_left():
    c = Canvas(7, 7)
    for i in range(4):
        c.line(i, 3 - i, i, 3 + i, 'k')
    c.fill(4, 2, 6, 4, 'k')
    return c


def b_right():
    c = Canvas(7, 7)
    for i in range(4):
        c.line(6 - i, 3 - i, 6 - i, 3 + i, 'k')
    c.fill(0, 2, 2, 4, 'k')
    return c


# ---- Graphics ("g_") -------------------------------------------------------------------------

def g_ofolder():
    c = Canvas(12, 12)
    c.paste(S('''
 kkkk
kYwYYkkkkk
kwYYYYYYYk
kYYYkkkkkkkk
kYYkYYYYYYYk
kYkYYYYYYYk
kYkYYYYYYyk
kkYYYYYYYk
kkyyyyyyyk
 kkkkkkkk
'''), 0, 1)
    return c


def g_desk():
    c = Canvas(12, 12)
    c.fill(0, 0, 11, 8, 'd')
    c.box(0, 0, 11, 8, 'k')
    c.fill(2, 2, 9, 6, 'c')
    c.fill(3, 3, 4, 4, 'Y')
    c.fill(4, 9, 7, 9, 'd')
    c.fill(1, 10, 10, 10, 'k')
    return c


def g_mydocs():
    c = Canvas(12, 12)
    c.fill(0, 3, 10, 10, 'Y')
    c.box(0, 3, 10, 10, 'k')
    c.fill(3, 0, 9, 6, 'w')
    c.box(3, 0, 9, 6, 'k')
    c.fill(4, 2, 8, 2, 'b')
    c.fill(4, 4, 8, 4, 'b')
    c.fill(0, 6, 10, 10, 'Y')
    c.box(0, 6, 11, 10, 'k')
    c.fill(1, 10, 11, 10, 'k')
    return c


def g_bigwiz():
    c = Canvas(48, 48)
    # A wizard's hat with stars, over a computer.
    monitor(c, 10, 24, 'b')
    c.fill(12, 26, 21, 31, 'b')
    c.box(10, 24, 23, 33, 'k')
    for j in range(20):
        w = j // 2
        c.fill(32 - w, 2 + j, 32 + w, 2 + j, 'b')
    c.fill(20, 22, 44, 24, 'b')
    c.box(20, 22, 44, 24, 'k')
    c.line(32, 2, 22, 22, 'k')
    c.line(32, 2, 42, 22, 'k')
    for x, y in ((30, 10), (34, 15), (28, 18), (35, 8)):
        c.px(x, y, 'Y')
    sparkle(c, 8, 8)
    sparkle(c, 42, 34)
    sparkle(c, 16, 16)
    c.line(24, 40, 44, 28, 'k')
    c.line(24, 41, 44, 29, 'y')
    sparkle(c, 44, 28)
    return c


def g_flash():
    c = Canvas(32, 32)
    # A flash memory card with its contacts and label.
    c.fill(6, 2, 25, 29, 'd')
    c.box(6, 2, 25, 29, 'k')
    c.fill(6, 2, 9, 5, '.')
    c.line(6, 5, 9, 2, 'k')
    c.fill(9, 8, 22, 18, 'w')
    c.box(9, 8, 22, 18, 'k')
    c.fill(10, 9, 21, 11, 'R')
    for x in range(9, 24, 3):
        c.fill(x, 23, x + 1, 28, 'Y')
    return c


def bulb_icon_rows():
    c = Canvas(32, 32)
    for y in range(32):
        for x in range(32):
            d = (x - 15.5) ** 2 + (y - 11.5) ** 2
            if d <= 81:
                c.px(x, y, 'Y')
            if 72 <= d <= 100 and y < 18:
                c.px(x, y, 'k')
    c.fill(10, 17, 21, 20, 'Y')
    c.line(9, 17, 11, 21, 'k')
    c.line(22, 17, 20, 21, 'k')
    for y in range(22, 28, 2):
        c.fill(11, y, 20, y, 'd')
        c.fill(11, y + 1, 20, y + 1, 'k')
    c.fill(13, 28, 18, 29, 'k')
    c.fill(11, 8, 12, 12, 'w')
    c.px(13, 7, 'w')
    return c


# ---- Drag cursor --------------------------------------------------------------------------

MVCUR = S('''
k
kk
kwk
kwwk
kwwwk
kwwwwk
kwwwwwk
kwwwwwwk
kwwwwwwwk
kwwwwwkkkk
kwwkwwk
kwk kwwk
kk  kwwk
k    kwwk
     kwwk
      kk
       kkkkkkkkkk
       kwwwwwwwwk
       kwwwwwwwwk
       kwwwwwwwwk
       kwwwwwwwwk
       kwwwwwwwwk
       kwwwwwwwwk
       kkkkkkkkkk
''')


def write_cursor(path, sprite, hotspot=(0, 0)):
    """A 32x32 monochrome cursor: 'k' black, 'w' white, anything else transparent."""
    w = h = 32
    rows = [r.ljust(w) for r in sprite] + [' ' * w] * (h - len(sprite))
    xor = bytearray()
    mask = bytearray()
    for r in reversed(rows):
        xl = bytearray(4)
        ml = bytearray(4)
        for x, ch in enumerate(r[:w]):
            bit = 0x80 >> (x % 8)
            if ch == 'w':
                xl[x // 8] |= bit
            elif ch != 'k':
                ml[x // 8] |= bit
        xor += xl
        mask += ml
    info = struct.pack('<IiiHHIIiiII', 40, w, h * 2, 1, 1, 0, len(xor) + len(mask), 0, 0, 2, 0)
    palette = struct.pack('<BBBBBBBB', 0, 0, 0, 0, 255, 255, 255, 0)
    image = info + palette + bytes(xor) + bytes(mask)
    header = struct.pack('<HHH', 0, 2, 1)
    entry = struct.pack('<BBBBHHII', w, h, 2, 0, hotspot[0], hotspot[1], len(image), 6 + 16)
    with open(path, 'wb') as f:
        f.write(header + entry + image)


LIST_ICONS = {
    'folder': icon_folder, 'opnfolder': icon_open_folder, 'upfolder': icon_up_folder,
    'docfolder': icon_doc_folder, 'desktop': icon_desktop, 'find': icon_find, 'trash': icon_trash,
    'foldercopy': lambda: icon_copy_marked(icon_folder()), 'folderclip': lambda: icon_clip_marked(icon_folder()),
    'docucopy': lambda: icon_copy_marked(page('text')), 'docuclip': lambda: icon_clip_marked(page('text')),
    'floppy': icon_floppy, 'remote': icon_remote, 'cdrom': icon_cdrom, 'harddrive': icon_harddrive,
    'USB': icon_usb, 'program': icon_program, 'zfile': icon_zfile, 'b_lock': icon_lock,
    'shortcut': icon_shortcut, 'foldercut': icon_folder_cut, 'netcut': icon_net_cut,
    'docutext': lambda: page('text'), 'docuweb': lambda: page('web'), 'docuimage': lambda: page('image'),
    'docuvideo': lambda: page('video'), 'docugears': lambda: page('gears'), 'docusound': lambda: page('sound'),
    'document': lambda: page(),
}

BUTTONS = {
    'b_zip': b_zip, 'b_unzip': b_unzip, 'b_clear': b_clear, 'b_newdir': b_newdir, 'b_reload': b_reload,
    'b_delete': b_delete, 'b_remov': b_remov, 'b_exit': b_exit, 'b_cancel': b_cancel, 'b_ctls': b_ctls,
    'b_cmprs': b_cmprs, 'b_expan': b_expan, 'b_copy1': lambda: b_copy(False), 'b_copy2': lambda: b_copy(True),
    'b_merge': b_merge, 'b_split': b_split, 'b_mime': b_mime,
    'b_syncu': b_syncu, 'b_syncnow': b_syncnow, 'b_syncnx': b_syncnx, 'b_find': b_find, 'b_key': b_key,
    'b_send': b_send, 'b_wizard': b_wizard, 'b_merge2': b_merge2, 'b_split2': b_split2,
    'b_invert': b_invert, 'b_sizes': b_sizes, 'b_dates': b_dates, 'b_print': b_print, 'b_desc': b_desc,
    'b_left': b_left, 'b_right': b_right,
    'g_ofolder': g_ofolder, 'g_desk': g_desk, 'g_mydocs': g_mydocs, 'g_bigwiz': g_bigwiz, 'g_flash': g_flash,
}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = os.path.join(here, 'gen')
    os.makedirs(out, exist_ok=True)
    lines = ['// Generated by art.py: the bitmaps and the drag cursor.']
    for name, make in list(LIST_ICONS.items()) + list(BUTTONS.items()):
        draw.write_bmp(os.path.join(out, name + '.bmp'), make().rows())
        lines.append(f'{name:<12} BITMAP "gen/{name}.bmp"')
    draw.write_ico(os.path.join(out, 'bulb.ico'), bulb_icon_rows().rows())
    lines.append('bulb         ICON "gen/bulb.ico"')
    write_cursor(os.path.join(out, 'mvcur.cur'), MVCUR)
    lines.append('mvcur        CURSOR "gen/mvcur.cur"')
    with open(os.path.join(out, 'bitmaps.rc'), 'w', newline='\n') as f:
        f.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    main()
