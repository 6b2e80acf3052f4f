#!/usr/bin/env python3
"""Draws the recorder's icons (program, record, pause, stop, schedule, each
flashing pair) and its splash bitmap. Standard library only; run it from
this folder."""

import math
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
SIZE = 16


def draw(shape):
    rows = []
    for y in range(SIZE):
        rows.append([shape(x + 0.5, y + 0.5) or CLEAR for x in range(SIZE)])
    return rows


def disc(fill, edge, radius=6.0):
    def shape(x, y):
        d = math.hypot(x - 8, y - 8)
        if d <= radius - 1:
            return fill
        if d <= radius:
            return edge
        return None
    return shape


def bars(fill, edge):
    def shape(x, y):
        if 3 <= y <= 13 and (4 <= x <= 7 or 9 <= x <= 12):
            inner = 4 <= y <= 12 and (5 <= x <= 6 or 10 <= x <= 11)
            return fill if inner else edge
        return None
    return shape


def square(fill, edge):
    def shape(x, y):
        if 3.5 <= x <= 12.5 and 3.5 <= y <= 12.5:
            inner = 4.5 <= x <= 11.5 and 4.5 <= y <= 11.5
            return fill if inner else edge
        return None
    return shape


def clock(face, rim, hands=(20, 20, 20, 255)):
    def shape(x, y):
        d = math.hypot(x - 8, y - 8)
        if d > 7:
            return None
        if d > 6:
            return rim
        # hands: up to twelve and across to three
        if abs(x - 8) < 0.8 and 3 <= y <= 8.5:
            return hands
        if abs(y - 8) < 0.8 and 7.5 <= x <= 12:
            return hands
        return face
    return shape


def program(x, y):
    # a microphone head over a red recording dot
    mic = disc((90, 90, 100, 255), (40, 40, 50, 255), 4.0)(x, y - 3) if y < 9 else None
    if mic:
        return mic
    if 7 <= x <= 9 and 8 <= y <= 12:
        return (40, 40, 50, 255)
    if 4 <= x <= 12 and 12 <= y <= 14:
        return (200, 30, 30, 255)
    return None


def write_bmp(path, width, height, pixel):
    stride = (width * 3 + 3) & ~3
    data = bytearray()
    for y in reversed(range(height)):
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        row += bytes(stride - len(row))
        data += row
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    head = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(data), 0, 0, 14 + len(info))
    with open(path, "wb") as f:
        f.write(head + info + data)


def splash(x, y):
    # a blue band with a red recording dot and a level meter
    base = (174, 174, 255)
    if math.hypot(x - 60, y - 60) < 30:
        return (200, 30, 30)
    if 110 <= x < 290 and 50 <= y < 70:
        level = x - 110
        if level < 120:
            return (40, 160, 40)
        if level < 150:
            return (220, 200, 30)
        return (220, 60, 30)
    shade = int(40 * y / 120)
    return (base[0] - shade, base[1] - shade, base[2])


if __name__ == "__main__":
    write_icon("program.ico", draw(program))
    write_icon("record.ico", draw(disc((220, 40, 40, 255), (120, 20, 20, 255))))
    write_icon("record_flash.ico", draw(disc((255, 150, 150, 255), (160, 60, 60, 255))))
    write_icon("pause.ico", draw(bars((60, 90, 200, 255), (20, 40, 110, 255))))
    write_icon("pause_flash.ico", draw(bars((160, 190, 255, 255), (70, 90, 160, 255))))
    write_icon("stop.ico", draw(square((50, 50, 50, 255), (10, 10, 10, 255))))
    write_icon("schedule.ico", draw(clock((250, 250, 250, 255), (40, 110, 40, 255))))
    write_icon("schedule_flash.ico", draw(clock((250, 230, 120, 255), (200, 120, 20, 255))))
    write_bmp("splash.bmp", 300, 120, splash)
