#!/usr/bin/env python3
"""Writes the workbench's sample picture: a 16-bit grey TIFF, uncompressed,
561 x 421 pixels of 0.1 mm (XResolution and YResolution 100 pixels per
centimetre), showing a graduated scale bar of 40 mm (a tick every mm,
longer ones every 5 and 10 mm, numbered in mm), a right triangle with legs
of 20 mm and 15 mm, a lit disc of 13 mm and a plate, on a shaded ground.

    python3 scripts/make-sample.py OUT.tif

Only the standard library; the same file every time. Image coordinates
(pixels, x to the right, y down) of the features worth measuring:
  scale bar: tick 0 at x 80, tick 40 mm at x 480, ticks hang from y 342
  triangle:  right angle at (300, 300), legs to (500, 300) and (300, 150)
"""
import math
import struct
import sys

W, H = 561, 421
PIXELS_PER_CM = 100  # 0.1 mm a pixel

BAR = (66, 340, 528, 392)  # left, top, right, bottom of the scale's strip
TICK0, TICK_MM, TICK_TOP = 80, 10, 342
CORNER, LEG_X, LEG_Y = (300, 300), (500, 300), (300, 150)
DISC = (170, 225, 65)  # centre x, y, radius
PLATE = (330, 40, 520, 110)

# 5 x 7 digits and the unit, one string per row, '#' lit.
GLYPHS = {
    "0": [".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."],
    "1": ["..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."],
    "2": [".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"],
    "3": ["####.", "....#", "....#", ".###.", "....#", "....#", "####."],
    "4": ["...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."],
    "m": [".....", ".....", "##.#.", "#.#.#", "#.#.#", "#.#.#", "#.#.#"],
}


def ground(x, y):
    """Light falling off from the upper left, and a faint weave."""
    r = math.hypot(x - 120, y - 60) / math.hypot(W, H)
    weave = math.sin(x * 0.21 + y * 0.05) * math.sin(y * 0.17 - x * 0.03)
    return 15000 - 7000 * r + 250 * weave


def coverage(d):
    """Share of a pixel inside an edge at signed distance d (inside < 0)."""
    return min(1.0, max(0.0, 0.5 - d))


def polygon_distance(x, y, pts):
    """Signed distance to a convex polygon given clockwise on screen."""
    d = -1e9
    for (x1, y1), (x2, y2) in zip(pts, pts[1:] + pts[:1]):
        ex, ey = x2 - x1, y2 - y1
        n = math.hypot(ex, ey)
        d = max(d, (ex * (y - y1) - ey * (x - x1)) / -n)
    return d


def blend(img, x, y, value, share):
    if share > 0:
        i = y * W + x
        img[i] += (value - img[i]) * share


def render():
    img = [ground(x, y) for y in range(H) for x in range(W)]
    cx, cy, r = DISC
    tri = [CORNER, LEG_Y, LEG_X]  # clockwise on screen (y down)
    plate = [(PLATE[0], PLATE[1]), (PLATE[2], PLATE[1]),
             (PLATE[2], PLATE[3]), (PLATE[0], PLATE[3])]
    for y in range(H):
        for x in range(W):
            # The disc, lit from the upper left.
            d = math.hypot(x - cx, y - cy) - r
            if d < 1:
                lit = ((cx - x) + (cy - y)) / (2 * r)
                blend(img, x, y, 34000 + 12000 * lit, coverage(d))
            # The triangle, a flat part with a gentle slope of light.
            if CORNER[0] - 1 <= x <= LEG_X[0] + 1 and LEG_Y[1] - 1 <= y <= CORNER[1] + 1:
                d = polygon_distance(x, y, tri)
                blend(img, x, y, 26000 + 20 * (CORNER[1] - y), coverage(d))
            # The plate, darker than the ground, with a bright rim.
            if PLATE[0] - 2 <= x <= PLATE[2] + 2 and PLATE[1] - 2 <= y <= PLATE[3] + 2:
                d = polygon_distance(x, y, plate)
                blend(img, x, y, 20000, coverage(abs(d) - 1.5))
                blend(img, x, y, 9000 + 15 * (x - PLATE[0]), coverage(d + 2))
    # The scale: a pale strip, dark ticks, numbers in mm.
    left, top, right, bottom = BAR
    for y in range(top, bottom):
        for x in range(left, right):
            img[y * W + x] = 52000 - 30 * (y - top)
    for k in range(41):
        length = 22 if k % 10 == 0 else 14 if k % 5 == 0 else 8
        x = TICK0 + TICK_MM * k
        for y in range(TICK_TOP, TICK_TOP + length):
            img[y * W + x] = 3000
    def text(s, x0, y0, scale=2):
        for n, ch in enumerate(s):
            for gy, row in enumerate(GLYPHS[ch]):
                for gx, c in enumerate(row):
                    if c != "#":
                        continue
                    for sy in range(scale):
                        for sx in range(scale):
                            px = x0 + (6 * n + gx) * scale + sx
                            img[(y0 + gy * scale + sy) * W + px] = 3000
    for k in range(0, 41, 10):
        label = str(k)
        text(label, TICK0 + TICK_MM * k - (12 * len(label) - 2) // 2, TICK_TOP + 28)
    text("mm", TICK0 + TICK_MM * 40 + 16, TICK_TOP + 28)
    return [max(0, min(65535, int(round(v)))) for v in img]


def tiff(pixels):
    """Little-endian TIFF, one strip, its directory right after the header."""
    entries = [  # tag, type (3 SHORT, 4 LONG, 5 RATIONAL), value
        (256, 4, W), (257, 4, H), (258, 3, 16), (259, 3, 1), (262, 3, 1),
        (273, 4, None), (277, 3, 1), (278, 4, H), (279, 4, 2 * W * H),
        (282, 5, None), (283, 5, None), (296, 3, 3),  # unit: centimetre
    ]
    ifd_size = 2 + 12 * len(entries) + 4
    rational_at = 8 + ifd_size
    data_at = rational_at + 16
    out = bytearray(b"II*\x00" + struct.pack("<I", 8))
    out += struct.pack("<H", len(entries))
    for tag, kind, value in entries:
        if tag == 273:
            value = data_at
        elif tag == 282:
            value = rational_at
        elif tag == 283:
            value = rational_at + 8
        packed = struct.pack("<HI", value, 0)[:4] if kind == 3 else struct.pack("<I", value)
        out += struct.pack("<HHI", tag, kind, 1) + packed
    out += struct.pack("<I", 0)  # no further directory
    out += struct.pack("<IIII", PIXELS_PER_CM, 1, PIXELS_PER_CM, 1)
    out += struct.pack("<%dH" % len(pixels), *pixels)
    return bytes(out)


def main(argv):
    if len(argv) != 2:
        sys.stderr.write("usage: make-sample.py OUT.tif\n")
        return 2
    with open(argv[1], "wb") as f:
        f.write(tiff(render()))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
