#!/usr/bin/env python3
"""Draws the application's icons (no image library needed).

The mark is a teal rounded square with a white ring and two clock hands;
every size is drawn from the same signed-distance shapes, so edges stay
smooth at 16 px as at 1024 px. Run from this folder to rewrite the files.
"""
import math
import struct
import zlib


def clamp(v):
    return 0.0 if v < 0 else 1.0 if v > 1 else v


def rounded_square(x, y, half, radius):
    qx, qy = abs(x) - half + radius, abs(y) - half + radius
    outside = math.hypot(max(qx, 0), max(qy, 0))
    return outside + min(max(qx, qy), 0) - radius


def segment(px, py, ax, ay, bx, by, width):
    dx, dy = bx - ax, by - ay
    t = clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy))
    return math.hypot(px - ax - t * dx, py - ay - t * dy) - width


def pixel(size, i, j):
    # Coordinates in units of the icon: centre 0, edges at +-1.
    x = (i + 0.5) / size * 2 - 1
    y = (j + 0.5) / size * 2 - 1
    aa = 2.0 / size  # one pixel in icon units
    body = clamp(0.5 - rounded_square(x, y, 0.94, 0.28) / aa)
    ring = clamp(0.5 - (abs(math.hypot(x, y) - 0.55) - 0.08) / aa)
    hands = min(segment(x, y, 0, 0, 0, -0.38, 0.07), segment(x, y, 0, 0, 0.27, 0.12, 0.07))
    hand = clamp(0.5 - hands / aa)
    white = max(ring, hand)
    teal = (20, 184, 166)
    r = teal[0] * (1 - white) + 255 * white
    g = teal[1] * (1 - white) + 255 * white
    b = teal[2] * (1 - white) + 255 * white
    return bytes((round(r), round(g), round(b), round(255 * body)))


def png(size):
    rows = b"".join(b"\0" + b"".join(pixel(size, i, j) for i in range(size)) for j in range(size))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def ico(images):
    # An icon group whose images are stored as PNG, in the given order.
    head = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries, blobs = b"", b""
    for size, data in images:
        dim = 0 if size >= 256 else size
        entries += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(data), offset)
        blobs += data
        offset += len(data)
    return head + entries + blobs


def icns(images):
    body = b"".join(kind + struct.pack(">I", len(data) + 8) + data for kind, data in images)
    return b"icns" + struct.pack(">I", len(body) + 8) + body


cache = {}


def get(size):
    if size not in cache:
        cache[size] = png(size)
    return cache[size]


def main():
    for name, size in [("32x32.png", 32), ("128x128.png", 128), ("128x128@2x.png", 256),
                       ("logo.png", 1024), ("icon.png", 512)]:
        with open(name, "wb") as f:
            f.write(get(size))
    with open("icon.ico", "wb") as f:
        f.write(ico([(s, get(s)) for s in (32, 16, 24, 48, 64, 256)]))
    with open("icon.icns", "wb") as f:
        f.write(icns([(b"ic07", get(128)), (b"ic08", get(256)), (b"ic09", get(512)),
                      (b"ic10", get(1024))]))


if __name__ == "__main__":
    main()
