#!/usr/bin/env python3
"""Draws the bundled item artwork (resources/icons/*.png): the folder, file, volume, Trash, Shortcut
and generic application icons shown for items that bring no icon of their own. Plain shapes on a
256 x 256 canvas, supersampled 4 x 4 for smooth edges; run it again after changing a shape."""

import math
import os
import struct
import sys
import zlib

SIZE = 256
SAMPLES = 4


def write_png(path, pixels):
    raw = bytearray()
    for y in range(SIZE):
        raw.append(0)
        for x in range(SIZE):
            raw.extend(pixels[y * SIZE + x])

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    with open(path, "wb") as file:
        file.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) +
                   chunk(b"IEND", b""))


def rounded_rect(x0, y0, x1, y1, r):
    def inside(x, y):
        if x < x0 or x > x1 or y < y0 or y > y1:
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside


def polygon(points):
    def inside(x, y):
        result = False
        j = len(points) - 1
        for i in range(len(points)):
            xi, yi = points[i]
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                result = not result
            j = i
        return result
    return inside


def ellipse(cx, cy, rx, ry):
    return lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1


def render(layers):
    """layers: (shape, colour function of (x, y) -> (r, g, b, a))."""
    pixels = []
    for py in range(SIZE):
        for px in range(SIZE):
            r = g = b = a = 0.0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = px + (sx + 0.5) / SAMPLES
                    y = py + (sy + 0.5) / SAMPLES
                    cr = cg = cb = ca = 0.0
                    for shape, colour in layers:
                        if shape(x, y):
                            sr, sg, sb, sa = colour(x, y)
                            cr = sr * sa + cr * (1 - sa)
                            cg = sg * sa + cg * (1 - sa)
                            cb = sb * sa + cb * (1 - sa)
                            ca = sa + ca * (1 - sa)
                    r += cr
                    g += cg
                    b += cb
                    a += ca
            n = SAMPLES * SAMPLES
            a /= n
            if a > 0:
                pixels.append((round(r / n / a * 255), round(g / n / a * 255), round(b / n / a * 255), round(a * 255)))
            else:
                pixels.append((0, 0, 0, 0))
    return pixels


def flat(r, g, b, a=1.0):
    return lambda x, y: (r / 255, g / 255, b / 255, a)


def vertical(top, bottom, y0, y1):
    def colour(x, y):
        t = min(max((y - y0) / (y1 - y0), 0), 1)
        return tuple((top[i] + (bottom[i] - top[i]) * t) / 255 for i in range(3)) + (1.0,)
    return colour


def folder():
    back = rounded_rect(24, 52, 232, 212, 14)
    tab = rounded_rect(24, 40, 112, 80, 12)
    front = rounded_rect(24, 76, 232, 214, 14)
    return [(back, flat(58, 140, 214)), (tab, flat(58, 140, 214)),
            (front, vertical((118, 190, 246), (74, 158, 230), 76, 214))]


def file():
    sheet = polygon([(60, 24), (160, 24), (200, 64), (200, 232), (60, 232)])
    fold = polygon([(160, 24), (200, 64), (160, 64)])
    lines = [rounded_rect(84, y, 176, y + 6, 3) for y in (104, 128, 152, 176)]
    layers = [(polygon([(56, 20), (162, 20), (204, 62), (204, 236), (56, 236)]), flat(176, 176, 180)),
              (sheet, flat(252, 252, 252)), (fold, flat(214, 214, 218))]
    layers += [(line, flat(200, 200, 206)) for line in lines]
    return layers


def volume():
    body = rounded_rect(28, 92, 228, 176, 18)
    face = rounded_rect(36, 100, 220, 150, 12)
    light = ellipse(196, 160, 6, 6)
    return [(body, vertical((210, 212, 218), (150, 152, 160), 92, 176)), (face, flat(232, 234, 238)),
            (light, flat(80, 200, 120))]


def trash(full):
    can = polygon([(60, 72), (196, 72), (184, 232), (72, 232)])
    rim = rounded_rect(48, 56, 208, 76, 8)
    ribs = [polygon([(x - 3, 92), (x + 3, 92), (x + 2, 216), (x - 2, 216)]) for x in (96, 128, 160)]
    layers = [(can, vertical((236, 238, 242), (196, 198, 206), 72, 232)), (rim, flat(170, 172, 180))]
    layers += [(rib, flat(176, 178, 186)) for rib in ribs]
    if full:
        layers += [(polygon([(70, 62), (120, 24), (150, 48), (110, 70)]), flat(250, 250, 246)),
                   (polygon([(120, 66), (170, 30), (196, 60), (150, 72)]), flat(238, 232, 214))]
    return layers


def shortcut():
    tile = rounded_rect(24, 24, 232, 232, 52)
    upper = polygon([(70, 92), (128, 60), (186, 92), (128, 124)])
    lower = polygon([(70, 150), (128, 118), (186, 150), (128, 182)])
    return [(tile, vertical((236, 86, 150), (122, 82, 224), 24, 232)), (lower, flat(255, 255, 255, 0.6)),
            (upper, flat(255, 255, 255))]


def application():
    tile = rounded_rect(24, 24, 232, 232, 52)
    a_left = polygon([(84, 184), (118, 72), (138, 72), (104, 184)])
    a_right = polygon([(118, 72), (138, 72), (172, 184), (152, 184)])
    bar = rounded_rect(96, 140, 160, 154, 4)
    return [(tile, vertical((120, 124, 134), (72, 76, 86), 24, 232)), (a_left, flat(255, 255, 255)),
            (a_right, flat(255, 255, 255)), (bar, flat(255, 255, 255))]


ARTWORK = {
    "folder": folder,
    "file": file,
    "volume": volume,
    "trash-empty": lambda: trash(False),
    "trash-full": lambda: trash(True),
    "shortcut": shortcut,
    "application": application,
}

if __name__ == "__main__":
    folder_path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "icons")
    os.makedirs(folder_path, exist_ok=True)
    for name in sys.argv[1:] or ARTWORK:
        write_png(os.path.join(folder_path, name + ".png"), render(ARTWORK[name]()))
