#!/usr/bin/env python3
"""Draws the toolkit's small pictures: the splash bitmap, the window
picker's icon and its drag cursor. Standard library only; run it from this
folder to write splash.bmp, picker.ico and drag.cur."""

import math
import struct


def blend(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(len(a)))


def splash(size=48):
    """A deep blue tile with a red record dot and level bars."""
    top, bottom = (40, 70, 150), (12, 24, 70)
    pixels = []
    for y in range(size):
        row = []
        for x in range(size):
            colour = blend(top, bottom, y / (size - 1))
            # Rounded corners: outside the radius shows the dark edge colour.
            r = 7
            cx = min(max(x, r), size - 1 - r)
            cy = min(max(y, r), size - 1 - r)
            if math.hypot(x - cx, y - cy) > r:
                colour = (255, 255, 255)
            # Record dot.
            d = math.hypot(x - 16.5, y - 16.5)
            if d <= 8:
                colour = (220, 30, 30) if d <= 6.5 else blend((220, 30, 30), (255, 255, 255), (d - 6.5) / 1.5)
            # Level bars along the bottom, rising to the right.
            for i, height in enumerate((6, 10, 15, 21, 27)):
                bx = 8 + i * 7
                if bx <= x < bx + 5 and size - 8 - height <= y < size - 8:
                    colour = (120, 230, 120) if i < 3 else (250, 210, 60) if i < 4 else (250, 120, 60)
            row.append(colour)
        pixels.append(row)
    return pixels


def write_bmp(path, pixels):
    height, width = len(pixels), len(pixels[0])
    stride = (width * 3 + 3) & ~3
    body = bytearray()
    for row in reversed(pixels):
        line = bytearray()
        for r, g, b in row:
            line += bytes((b, g, r))
        line += b"\0" * (stride - len(line))
        body += line
    header = struct.pack("<2sIHHI", b"BM", 54 + len(body), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(body), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + body)


def target(size=32, ring=(0, 0, 0, 255), cross=(0, 0, 0, 255), fill=None):
    """A ring with a cross through it, RGBA, transparent elsewhere."""
    c = (size - 1) / 2
    pixels = []
    for y in range(size):
        row = []
        for x in range(size):
            colour = (0, 0, 0, 0)
            d = math.hypot(x - c, y - c)
            if fill and d < 10:
                colour = fill
            if 9.5 <= d <= 11.5:
                colour = ring
            if (abs(x - c) < 1 or abs(y - c) < 1) and 2 <= d <= 14 and not (d < 4):
                colour = cross
            row.append(colour)
        pixels.append(row)
    return pixels


def icon_image(pixels):
    """One 32-bit image of an icon or cursor file: header, colours, mask."""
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


def write_icon(path, pixels, cursor=False, hotspot=(0, 0)):
    image = icon_image(pixels)
    size = len(pixels)
    head = struct.pack("<HHH", 0, 2 if cursor else 1, 1)
    if cursor:
        entry = struct.pack("<BBBBHHII", size, size, 0, 0, hotspot[0], hotspot[1], len(image), 22)
    else:
        entry = struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(image), 22)
    with open(path, "wb") as f:
        f.write(head + entry + image)


if __name__ == "__main__":
    write_bmp("splash.bmp", splash())
    write_icon("picker.ico", target(ring=(0, 0, 0, 255), cross=(200, 20, 20, 255), fill=(255, 255, 255, 255)))
    write_icon("drag.cur", target(ring=(0, 0, 0, 255), cross=(0, 0, 0, 255)), cursor=True, hotspot=(16, 16))
