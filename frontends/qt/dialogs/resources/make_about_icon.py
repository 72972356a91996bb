#!/usr/bin/env python3
"""Draws the about dialog's second picture, a 32x32 icon in the 16 classic colours: a floppy
disk (navy, with a silver shutter) whose white label holds a small landscape photo, standing
for pictures that are kept. Writes it as an XPM file:

    python3 frontends/qt/dialogs/resources/make_about_icon.py frontends/qt/dialogs/resources/
Standard library only; the XPM is kept in the repository.
"""
import os
import sys

SIZE = 32
# The classic 16-colour palette; "." is transparent.
COLOURS = {
    "k": "#000000", "n": "#000080", "b": "#0000FF", "g": "#008000", "l": "#00FF00",
    "t": "#008080", "c": "#00FFFF", "m": "#800000", "r": "#FF0000", "p": "#800080",
    "f": "#FF00FF", "o": "#808000", "y": "#FFFF00", "s": "#C0C0C0", "d": "#808080",
    "w": "#FFFFFF",
}


def draw():
    grid = [["."] * SIZE for _ in range(SIZE)]

    def box(x0, y0, x1, y1, colour):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                grid[y][x] = colour

    # The disk: black outline, navy body, a cut corner at the top right.
    box(2, 2, 29, 29, "k")
    box(3, 3, 28, 28, "n")
    for i in range(4):
        for j in range(4 - i):
            grid[2 + i][29 - j] = "."
        grid[2 + i][29 - (4 - i)] = "k"
    # The metal shutter with its window.
    box(8, 2, 22, 10, "k")
    box(9, 3, 21, 9, "s")
    box(17, 4, 19, 8, "n")
    box(9, 9, 21, 9, "d")
    # The label: white, holding a landscape photo (sky, sun, hills).
    box(6, 14, 25, 28, "k")
    box(7, 15, 24, 27, "w")
    box(9, 17, 22, 25, "d")
    box(10, 18, 21, 24, "c")
    box(18, 19, 19, 20, "y")
    for x in range(10, 22):
        top = 22 - (2 if 12 <= x <= 15 else (1 if x in (11, 16) else 0))
        for y in range(top, 25):
            grid[y][x] = "g"
    box(10, 24, 21, 24, "o")
    # Shine along the top left edge of the body.
    for x in range(3, 8):
        grid[3][x] = "b"
    for y in range(3, 13):
        grid[y][3] = "b"
    return grid


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    grid = draw()
    used = sorted({c for row in grid for c in row})
    lines = ["/* XPM */", "static const char *about_disk[] = {",
             '"%d %d %d 1",' % (SIZE, SIZE, len(used))]
    for c in used:
        lines.append('"%s c %s",' % (c, "None" if c == "." else COLOURS[c]))
    for index, row in enumerate(grid):
        lines.append('"%s"%s' % ("".join(row), "," if index < SIZE - 1 else ""))
    lines.append("};")
    with open(os.path.join(folder, "about-disk.xpm"), "w") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
