#!/usr/bin/env python3
"""Draws the skinned button's face strip: five faces of 51 x 47 pixels side
by side (focused, default, normal, pressed, disabled), each with rounded
corners whose cut-away pixels carry the key colour of the strip's top-left
pixel. Standard library only; run it from this folder to write faces.bmp."""

import os
import sys

# The toolkit's other art shares the bitmap writer.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from make_art import blend, write_bmp  # noqa: E402

FACE_W, FACE_H, FACES = 51, 47, 5
KEY = (255, 0, 255)

# Cut-away pixels of the top-left corner; the other corners mirror it.
CUT = {(0, 0), (1, 0), (2, 0), (0, 1), (0, 2)}


def is_cut(x, y):
    cx = x if x < 4 else FACE_W - 1 - x
    cy = y if y < 4 else FACE_H - 1 - y
    return (cx, cy) in CUT


def inside(x, y):
    return 0 <= x < FACE_W and 0 <= y < FACE_H and not is_cut(x, y)


def ring(x, y):
    """0 on the outline, 1 just inside it, 2 and more further in."""
    for depth in range(3):
        for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1), (1, 1), (1, -1), (-1, 1), (-1, -1)):
            if not inside(x + dx * (depth + 1), y + dy * (depth + 1)) and (depth or abs(dx) + abs(dy) == 1):
                return depth
    return 3


# Per face: outline, inner ring (None: none), top and bottom of the fill.
STYLES = [
    ((40, 90, 170), (120, 170, 240), (252, 253, 255), (214, 224, 238)),  # focused
    ((30, 60, 120), (90, 130, 200), (250, 250, 252), (212, 216, 226)),   # default
    ((110, 116, 128), None, (252, 252, 252), (214, 216, 222)),           # normal
    ((70, 76, 88), (170, 176, 186), (196, 200, 208), (232, 234, 238)),   # pressed
    ((176, 178, 182), None, (240, 240, 240), (232, 232, 232)),           # disabled
]


def face_pixel(face, x, y):
    if is_cut(x, y):
        return KEY
    outline, inner, top, bottom = STYLES[face]
    depth = ring(x, y)
    if depth == 0:
        return outline
    if depth == 1 and inner is not None:
        return inner
    return blend(top, bottom, (y - 1) / (FACE_H - 3))


def strip():
    return [[face_pixel(x // FACE_W, x % FACE_W, y) for x in range(FACE_W * FACES)] for y in range(FACE_H)]


if __name__ == "__main__":
    write_bmp("faces.bmp", strip())
