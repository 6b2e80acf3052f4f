#!/usr/bin/env python3
"""Draws the panels' button icons: play.ico (a green triangle) and
explore.ico (an open folder). Standard library only; run it from this
folder."""

import struct


def icon_image(pixels):
    size = len(pixels)
    info = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    colours = bytearray()
    for row in reversed(pixels):
        for r, g, b, a in row:
            colours += bytes((b, g, r, a))
    mask_stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(pixels):
        bits = bytearray(mask_stride)
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return info + colours + mask


def write_icon(path, pixels):
    image = icon_image(pixels)
    size = len(pixels)
    head = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(image), 22)
    with open(path, "wb") as f:
        f.write(head + entry + image)


CLEAR = (0, 0, 0, 0)


def play(size=16):
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            # A triangle pointing right, from x 4 to 12, y 2 to 13.
            half = (x - 4) * 5.5 / 8
            inside = 4 <= x <= 12 and abs(y - 7.5) <= 5.5 - half
            edge = inside and (x == 4 or abs(abs(y - 7.5) - (5.5 - half)) < 0.9)
            row.append((20, 110, 20, 255) if edge else (60, 190, 60, 255) if inside else CLEAR)
        rows.append(row)
    return rows


def explore(size=16):
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            colour = CLEAR
            if 3 <= y <= 4 and 1 <= x <= 6:
                colour = (200, 150, 30, 255)  # tab
            if 5 <= y <= 13 and 1 <= x <= 14:
                edge = y in (5, 13) or x in (1, 14)
                colour = (170, 120, 20, 255) if edge else (245, 200, 80, 255)
            row.append(colour)
        rows.append(row)
    return rows


if __name__ == "__main__":
    write_icon("play.ico", play())
    write_icon("explore.ico", explore())
