#!/usr/bin/env python3
"""Draws the about box banner (banner.bmp, 396 x 61, 24-bit) with the
standard library only: a deep blue band that lightens to the right, a thin
light rule at the bottom and a row of level bars like a sound meter."""
import math
import os
import struct

WIDTH, HEIGHT = 396, 61


def mix(a, b, t):
    return tuple(int(round(x + (y - x) * t)) for x, y in zip(a, b))


def pixel(x, y):
    left, right = (18, 40, 92), (64, 112, 176)
    colour = mix(left, right, x / (WIDTH - 1))
    # a soft highlight along the top
    if y < 20:
        colour = mix(colour, (255, 255, 255), 0.10 * (20 - y) / 20)
    # level bars on the right part: 36 bars of 5 px with 2 px gaps
    bar_left = 130
    if x >= bar_left and 8 <= y < HEIGHT - 9:
        i, offset = divmod(x - bar_left, 7)
        if offset < 5 and i < 36:
            level = 0.25 + 0.7 * abs(math.sin(i * 0.55) * math.cos(i * 0.17))
            top = (HEIGHT - 9) - int(level * (HEIGHT - 17))
            if y >= top:
                # green at the bottom, amber at the top of tall bars
                t = (HEIGHT - 9 - y) / (HEIGHT - 17)
                bar = mix((96, 200, 120), (250, 200, 80), max(0.0, t - 0.45) / 0.55)
                return bar
    # a light rule two pixels high at the bottom
    if HEIGHT - 4 <= y < HEIGHT - 2:
        return (200, 214, 236)
    return colour


def main():
    row_bytes = (WIDTH * 3 + 3) & ~3
    image = bytearray()
    for y in range(HEIGHT - 1, -1, -1):  # bottom row first
        row = bytearray()
        for x in range(WIDTH):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        row += b"\0" * (row_bytes - len(row))
        image += row
    header = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 24, 0, len(image), 2835, 2835, 0, 0)
    file_header = struct.pack("<2sIHHI", b"BM", 14 + len(header) + len(image), 0, 0, 14 + len(header))
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "banner.bmp")
    with open(out, "wb") as f:
        f.write(file_header + header + image)


if __name__ == "__main__":
    main()
