#!/usr/bin/env python3
"""Draws the label's pointing-hand cursor, 32x32 in two colours with the hot spot on the tip of
the raised index finger at (7, 1), and writes it as an XBM pair:

    handpoint.xbm       1 = black (the outline), 0 = white
    handpoint-mask.xbm  1 = opaque, 0 = transparent

The XBM files are kept in the repository; run this script only to change the drawing:
    python3 frontends/qt/components/urllabel/make_handpoint.py frontends/qt/components/urllabel/
Standard library only.
"""
import os
import sys

SIZE = 32
HOT_X, HOT_Y = 7, 1


def draw():
    inside = [[False] * SIZE for _ in range(SIZE)]

    def fill(x0, y0, x1, y1):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                inside[y][x] = True

    # Index finger (raised), then the three bent fingers as knuckles, the thumb, the palm and
    # the cuff. Tops of the fingers are rounded by leaving their corner pixels out.
    fill(6, 0, 7, 0)
    fill(5, 1, 8, 16)
    for left, top in ((8, 6), (11, 7), (14, 9)):
        fill(left + 1, top, left + 2, top)
        fill(left, top + 1, left + 3, 16)
    fill(1, 11, 4, 12)
    fill(2, 13, 5, 14)
    fill(3, 15, 5, 16)
    fill(4, 17, 17, 21)
    fill(5, 22, 16, 22)
    fill(6, 23, 15, 23)
    fill(6, 24, 15, 28)

    black = [[False] * SIZE for _ in range(SIZE)]
    for y in range(SIZE):
        for x in range(SIZE):
            if not inside[y][x]:
                continue
            edge = any(not (0 <= x + dx < SIZE and 0 <= y + dy < SIZE)
                       or not inside[y + dy][x + dx]
                       for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
            black[y][x] = edge
    # Lines between the fingers down to the palm, and the seam of the cuff.
    for x, top in ((8, 6), (11, 7), (14, 9)):
        for y in range(top, 17):
            black[y][x] = True
    for y in range(11, 14):
        black[y][5] = True
    for x in range(5, 17):
        black[23][x] = inside[23][x]
    return inside, black


def xbm(name, bits):
    lines = ["#define %s_width %d" % (name, SIZE), "#define %s_height %d" % (name, SIZE),
             "#define %s_x_hot %d" % (name, HOT_X), "#define %s_y_hot %d" % (name, HOT_Y),
             "static unsigned char %s_bits[] = {" % name]
    values = []
    for row in bits:
        for start in range(0, SIZE, 8):
            byte = 0
            for bit in range(8):
                if row[start + bit]:
                    byte |= 1 << bit
            values.append("0x%02x" % byte)
    for start in range(0, len(values), 12):
        lines.append("   " + ", ".join(values[start:start + 12]) + ",")
    lines[-1] = lines[-1].rstrip(",") + " };"
    return "\n".join(lines) + "\n"


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    inside, black = draw()
    assert inside[HOT_Y][HOT_X], "the hot spot must lie on the hand"
    with open(os.path.join(folder, "handpoint.xbm"), "w") as out:
        out.write(xbm("handpoint", black))
    with open(os.path.join(folder, "handpoint-mask.xbm"), "w") as out:
        out.write(xbm("handpoint_mask", inside))
    for y in range(SIZE):
        print("".join("#" if black[y][x] else ("." if inside[y][x] else " ")
                      for x in range(SIZE)))


if __name__ == "__main__":
    main()
