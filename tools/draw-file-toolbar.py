#!/usr/bin/env python3
"""Draws the file manager's toolbar strip: eight 16 x 16 images in one 32-bit
BMP with alpha (up, refresh, folder, move, copy, sign, check, delete).

    draw-file-toolbar.py OUT.bmp
"""
import math
import struct
import sys

SIZE = 16
COUNT = 8
W, H = SIZE * COUNT, SIZE
pixels = [[(0, 0, 0, 0)] * W for _ in range(H)]

OUTLINE = (70, 70, 70)
FOLDER = (240, 200, 90)
FOLDER_DARK = (190, 140, 40)
PAGE = (255, 255, 255)
GREEN = (40, 150, 50)
BLUE = (40, 100, 200)
RED = (210, 40, 40)
ORANGE = (230, 130, 20)


def put(image, x, y, colour, alpha=255):
    if 0 <= x < SIZE and 0 <= y < SIZE:
        pixels[y][image * SIZE + x] = (*colour, alpha)


def rect(image, x0, y0, x1, y1, fill, outline=None):
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            edge = x in (x0, x1) or y in (y0, y1)
            put(image, x, y, outline if (outline and edge) else fill)


def line(image, x0, y0, x1, y1, colour, width=1):
    steps = max(abs(x1 - x0), abs(y1 - y0)) * 4 or 1
    for i in range(steps + 1):
        x = x0 + (x1 - x0) * i / steps
        y = y0 + (y1 - y0) * i / steps
        for dx in range(width):
            for dy in range(width):
                put(image, round(x - (width - 1) / 2 + dx), round(y - (width - 1) / 2 + dy), colour)


def polygon(image, points, colour):
    for y in range(SIZE):
        for x in range(SIZE):
            inside = False
            j = len(points) - 1
            for i in range(len(points)):
                xi, yi = points[i]
                xj, yj = points[j]
                if (yi > y + 0.5) != (yj > y + 0.5) and \
                        x + 0.5 < (xj - xi) * (y + 0.5 - yi) / (yj - yi) + xi:
                    inside = not inside
                j = i
            if inside:
                put(image, x, y, colour)


def folder(image, x0=1, y0=3, x1=14, y1=13):
    rect(image, x0, y0, x0 + 5, y0 + 2, FOLDER_DARK, OUTLINE)
    rect(image, x0, y0 + 2, x1, y1, FOLDER, OUTLINE)


def page(image, x0, y0, x1, y1):
    rect(image, x0, y0, x1, y1, PAGE, OUTLINE)
    for y in range(y0 + 3, y1 - 1, 2):
        line(image, x0 + 2, y, x1 - 2, y, (160, 160, 160))


def arrow_up(image, cx, top, bottom, colour):
    polygon(image, [(cx - 4.5, top + 5), (cx + 0.5, top), (cx + 5.5, top + 5)], colour)
    rect(image, cx - 1, top + 5, cx + 1, bottom, colour)


# 0: up one level: a folder with an arrow pointing up.
folder(0, 1, 5, 14, 14)
arrow_up(0, 8, 0, 10, GREEN)
# 1: refresh: a round arrow.
for step in range(0, 300, 4):
    a = math.radians(step - 60)
    for r in (5.0, 5.6, 6.2):
        put(1, round(7.5 + r * math.cos(a)), round(7.5 + r * math.sin(a)), BLUE)
polygon(1, [(10.5, 0.5), (15.5, 3.5), (10.5, 7.5)], BLUE)
# 2: choose folder: an open folder.
folder(2)
polygon(2, [(3, 7), (15.5, 7), (13, 13.5), (1, 13.5)], (250, 220, 120))
line(2, 3, 7, 15, 7, OUTLINE)
line(2, 15, 7, 13, 13, OUTLINE)
# 3: move: a page and an arrow to the right.
page(3, 1, 1, 9, 12)
rect(3, 6, 9, 11, 11, ORANGE)
polygon(3, [(11, 6.5), (15.5, 10.5), (11, 14.5)], ORANGE)
# 4: copy: two pages.
page(4, 1, 1, 9, 11)
page(4, 6, 4, 14, 14)
# 5: sign: a page and a pen.
page(5, 1, 1, 10, 14)
line(5, 14, 3, 7, 10, (30, 30, 120), 2)
put(5, 6, 11, (30, 30, 120))
line(5, 3, 12, 6, 12, BLUE)
# 6: check integrity: a page with a check mark.
page(6, 1, 1, 11, 14)
line(6, 5, 9, 8, 12, GREEN, 3)
line(6, 8, 12, 14, 4, GREEN, 3)
# 7: delete: a red cross.
line(7, 3, 3, 12, 12, RED, 3)
line(7, 12, 3, 3, 12, RED, 3)

row_bytes = W * 4
image = bytearray()
for y in range(H - 1, -1, -1):
    for r, g, b, a in pixels[y]:
        # Premultiplied, as the image list draws 32-bit images.
        image += bytes((b * a // 255, g * a // 255, r * a // 255, a))
header = struct.pack('<IiiHHIIiiII', 40, W, H, 1, 32, 0, len(image), 2835, 2835, 0, 0)
with open(sys.argv[1], 'wb') as out:
    out.write(b'BM' + struct.pack('<IHHI', 14 + len(header) + len(image), 0, 0, 14 + len(header)))
    out.write(header)
    out.write(image)
