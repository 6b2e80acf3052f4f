#!/usr/bin/env python3
"""Draws the expander faces of the accordion sections, 13 x 13 pixels each:
a triangle pointing right (normal, pressed, focused, disabled) and one
pointing down (checked, the open section). Standard library only; run it
from this folder."""

import struct

SIZE = 13
FACE = (212, 208, 200)
DARK = (32, 32, 32)
SHADOW = (128, 128, 128)
LIGHT = (255, 255, 255)
FOCUS = (0, 84, 227)


def canvas(colour=FACE):
    return [[colour for _ in range(SIZE)] for _ in range(SIZE)]


def right_triangle(pixels, colour, dx=0, dy=0):
    # Tip at the right, base of 9 rows at x = 4.
    for i in range(5):
        for y in range(2 + i, 11 - i):
            pixels[y + dy][4 + i + dx] = colour


def down_triangle(pixels, colour):
    for i in range(5):
        for x in range(2 + i, 11 - i):
            pixels[4 + i][x] = colour


def dotted_frame(pixels, colour):
    for i in range(SIZE):
        if i % 2 == 0:
            pixels[0][i] = pixels[SIZE - 1][i] = colour
            pixels[i][0] = pixels[i][SIZE - 1] = colour


def write_bmp(path, pixels):
    stride = (SIZE * 3 + 3) & ~3
    body = bytearray()
    for row in reversed(pixels):
        line = bytearray()
        for r, g, b in row:
            line += bytes((b, g, r))
        body += line + b"\0" * (stride - len(line))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(body), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE, 1, 24, 0, len(body), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + body)


def main():
    normal = canvas()
    right_triangle(normal, DARK)
    write_bmp("expand_normal.bmp", normal)

    pressed = canvas((192, 188, 180))
    right_triangle(pressed, DARK, 1, 1)
    write_bmp("expand_pressed.bmp", pressed)

    focused = canvas()
    right_triangle(focused, FOCUS)
    dotted_frame(focused, SHADOW)
    write_bmp("expand_focused.bmp", focused)

    disabled = canvas()
    right_triangle(disabled, LIGHT, 1, 1)
    right_triangle(disabled, SHADOW)
    write_bmp("expand_disabled.bmp", disabled)

    checked = canvas()
    down_triangle(checked, DARK)
    write_bmp("expand_checked.bmp", checked)


if __name__ == "__main__":
    main()
