#!/usr/bin/env python3
"""Draws the hit direction arrow of the battle map (64 x 32, pointing right, tail at the left)."""

import struct
import zlib

WIDTH, HEIGHT = 64, 32


def arrow_alpha(x, y):
    dy = abs(y + 0.5 - HEIGHT / 2)
    if x < 40:
        return 255 if dy < 4 else 0
    # The head narrows from the full height to the tip.
    return 255 if dy < (HEIGHT / 2) * (WIDTH - x) / (WIDTH - 40) else 0


def png(pixels):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    rows = b"".join(b"\0" + bytes(pixels[y]) for y in range(HEIGHT))
    header = struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")


def main():
    pixels = [[c for x in range(WIDTH) for c in (255, 255, 255, arrow_alpha(x, y))] for y in range(HEIGHT)]
    with open("data/texture/effect/damagedir.png", "wb") as out:
        out.write(png(pixels))


if __name__ == "__main__":
    main()
