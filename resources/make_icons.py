#!/usr/bin/env python3
"""Draws Kaptor's three pictures and writes them as 16-colour (4-bit palette) PNG files:

    kaptor32.png        the main icon: a camera, cyan body with a teal outline, 32x32
    tray-direct16.png   tray state image 0 (direct mode): the camera in cyan, 16x16
    tray-linked16.png   tray state image 1 (clipboard-linked mode): the camera in magenta, 16x16
    icons/kaptor-16.png, icons/kaptor-32.png  the application icon of the desktop's icon
                        theme (hicolor) in its two small sizes: the 16 and 32 pictures

The theme's larger sizes (icons/kaptor-48.png to kaptor-256.png) are renders of the scalable
icon icons/kaptor.svg, which is drawn in shapes after the 32 px camera; render them again after
changing it, with any SVG renderer (rsvg-convert -w 256 -h 256 icons/kaptor.svg, say).

The PNGs are kept in the repository; run this script again only to change the artwork:
    python3 resources/make_icons.py resources/
Standard library only (zlib), so the artwork needs no image program.
"""
import os
import struct
import sys
import zlib

# The 16x16 camera, drawn by hand. "." is transparent; the other letters are palette roles.
CAMERA16 = [
    "................",
    "................",
    "................",
    ".....OOOOO......",
    "....OBBBBBO.OO..",
    ".OOOOOOOOOOOOOO.",
    ".OBYBBBOOOBBBBO.",
    ".OBBBBOLLLOBBBO.",
    ".OBBBOLGGWLOBBO.",
    ".ODDDOLGGGLODDO.",
    ".OBBBOLGGGLOBBO.",
    ".OBBBBOLLLOBBBO.",
    ".OBBBBBOOOBBBBO.",
    ".OOOOOOOOOOOOOO.",
    "................",
    "................",
]

# Colours of the roles, per body colour. O outline, B body, D body shade, L lens ring,
# G glass, W highlight, Y flash, S shutter button.
CYAN = {"O": 0x008080, "B": 0x00FFFF, "D": 0x00C0C0, "L": 0x404040, "G": 0x000080,
        "W": 0xFFFFFF, "Y": 0xFFFF00, "S": 0x808080}
MAGENTA = {"O": 0x800080, "B": 0xFF00FF, "D": 0xC000C0, "L": 0x404040, "G": 0x000080,
           "W": 0xFFFFFF, "Y": 0xFFFF00, "S": 0x808080}


def camera32():
    """The 32x32 camera: a rounded body, a viewfinder hump, a shutter button, a flash window
    and a lens of three rings with a highlight."""
    size = 32
    grid = [["."] * size for _ in range(size)]

    def put(x, y, role):
        if 0 <= x < size and 0 <= y < size:
            grid[y][x] = role

    def box(x0, y0, x1, y1, fill, edge):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                on_edge = x in (x0, x1) or y in (y0, y1)
                put(x, y, edge if on_edge else fill)

    box(11, 6, 20, 10, "B", "O")        # viewfinder hump
    box(23, 7, 27, 10, "S", "O")        # shutter button
    box(2, 9, 29, 27, "B", "O")         # body
    for x, y in ((2, 9), (29, 9), (2, 27), (29, 27)):
        put(x, y, ".")                  # rounded corners
    for y in (10, 26):
        for x in (3, 28):
            put(x, y, "O")
    for y in range(16, 20):             # a darker band across the body
        for x in range(3, 29):
            put(x, y, "D")
    box(5, 12, 8, 14, "Y", "O")         # flash window
    cx, cy = 16, 18
    for y in range(size):
        for x in range(size):
            d2 = (x - cx) ** 2 + (y - cy) ** 2
            if d2 <= 7.6 ** 2:
                role = "O"
                if d2 <= 6.6 ** 2:
                    role = "L"
                if d2 <= 4.6 ** 2:
                    role = "G"
                put(x, y, role)
    for x, y in ((13, 15), (14, 15), (13, 16)):
        put(x, y, "W")
    return ["".join(row) for row in grid]


def png(rows, colours):
    """A 4-bit palette PNG with index 0 transparent."""
    roles = sorted({c for row in rows for c in row if c != "."})
    palette = [0x000000] + [colours[r] for r in roles]
    if len(palette) > 16:
        raise ValueError("more than 16 colours")
    index = {r: i + 1 for i, r in enumerate(roles)}
    index["."] = 0
    width, height = len(rows[0]), len(rows)
    raw = bytearray()
    for row in rows:
        raw.append(0)  # filter: none
        values = [index[c] for c in row] + [0]
        for i in range(0, width, 2):
            raw.append((values[i] << 4) | values[i + 1])

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    plte = b"".join(struct.pack(">I", c)[1:] for c in palette)
    trns = bytes([0] + [255] * (len(palette) - 1))
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 4, 3, 0, 0, 0))
            + chunk(b"PLTE", plte) + chunk(b"tRNS", trns)
            + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def scaled(rows, factor):
    """The picture with every pixel made a factor x factor block."""
    return ["".join(c * factor for c in row) for row in rows for _ in range(factor)]


# The theme sizes drawn in pixels: (size, picture, factor); the larger ones come from the SVG.
THEME_SIZES = ((16, CAMERA16, 1), (32, None, 1))


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    pictures = [("kaptor32.png", camera32(), CYAN),
                ("tray-direct16.png", CAMERA16, CYAN),
                ("tray-linked16.png", CAMERA16, MAGENTA)]
    for size, rows, factor in THEME_SIZES:
        pictures.append((os.path.join("icons", "kaptor-%d.png" % size),
                         scaled(rows or camera32(), factor), CYAN))
    os.makedirs(os.path.join(out, "icons"), exist_ok=True)
    for name, rows, colours in pictures:
        assert all(len(r) == len(rows) for r in rows), name
        with open(os.path.join(out, name), "wb") as f:
            f.write(png(rows, colours))


if __name__ == "__main__":
    main()
