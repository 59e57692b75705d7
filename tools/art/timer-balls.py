#!/usr/bin/env python3
"""Draws res/TimerBalls.bmp: three 16 x 16 balls side by side (grey, green, red),
32-bit BGRA with straight alpha, bottom-up, as the timers list's image list takes it.

Each ball is shaded like a lit sphere (light from the upper left) with an
anti-aliased rim: every pixel is sampled 4 x 4 times."""
import math
import struct
import sys

SIZE = 16
BALLS = [(150, 150, 150), (40, 180, 40), (215, 40, 30)]  # grey, green, red (RGB)
RADIUS = 6.8
CENTRE = 7.5
SAMPLES = 4


def shade(base, x, y):
    # Normal of the sphere at (x, y), lit from the upper left and a little in front.
    nx, ny = (x - CENTRE) / RADIUS, (y - CENTRE) / RADIUS
    nz = math.sqrt(max(0.0, 1 - nx * nx - ny * ny))
    lx, ly, lz = -0.45, -0.55, 0.70
    diffuse = max(0.0, nx * lx + ny * ly + nz * lz)
    highlight = max(0.0, diffuse) ** 24
    rgb = []
    for c in base:
        v = c * (0.35 + 0.75 * diffuse) + 255 * 0.55 * highlight
        rgb.append(min(255.0, v))
    return rgb


def pixel(base, px, py):
    total = [0.0, 0.0, 0.0]
    covered = 0
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            x = px + (sx + 0.5) / SAMPLES
            y = py + (sy + 0.5) / SAMPLES
            if (x - CENTRE - 0.5) ** 2 + (y - CENTRE - 0.5) ** 2 <= RADIUS * RADIUS:
                r, g, b = shade(base, x - 0.5, y - 0.5)
                total[0] += r
                total[1] += g
                total[2] += b
                covered += 1
    if covered == 0:
        return (0, 0, 0, 0)
    r, g, b = (round(t / covered) for t in total)
    return (b, g, r, round(255 * covered / SAMPLES ** 2))


def main(path):
    width, height = SIZE * len(BALLS), SIZE
    rows = []
    for y in range(height):
        row = bytearray()
        for ball in BALLS:
            for x in range(SIZE):
                row += bytes(pixel(ball, x, y))
        rows.append(row)
    pixels = b"".join(reversed(rows))  # bottom-up
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 32, 0, len(pixels), 2835, 2835, 0, 0)
    offset = 14 + len(header)
    with open(path, "wb") as out:
        out.write(b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset))
        out.write(header)
        out.write(pixels)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "res/TimerBalls.bmp")
