#!/usr/bin/env python3
"""The Win32 screen under Wine against the X root's own pixels.

A private Xvfb (xsession.py) shows a pattern of our own over the whole screen (ImageMagick's
display, a plain X client at 0,0 without a window manager); grab_screen.exe
(TGdiScreen: GetDC(0), BitBlt with CAPTUREBLT, in bands and strips) grabs the whole desktop
and rectangles that reach past the screen's corners, split as it would split them and in
bands and strips that end at uneven rows, and writes each as a BMP file. Every pixel on the
screen must be the X server's, every pixel off it black.
"""
import os
import struct
import subprocess
import sys
import tempfile

from processes import end_process, wait_for
from xsession import XSession

BUILD = os.environ["KAPTOR_BUILD_DIR"]
HERE = os.path.dirname(os.path.abspath(__file__))
WINE_RUN = os.path.join(HERE, "wine-run")
GRAB = os.path.join(BUILD, "tests", "windows", "grab_screen.exe")
WIDTH, HEIGHT = 320, 200


def pattern(x, y):
    """A picture no uniform fill or shifted copy could pass for."""
    return ((x * 7 + y) % 256, (y * 5) % 256, ((x ^ y) * 3) % 256)


def write_ppm(path):
    rows = bytearray()
    for y in range(HEIGHT):
        for x in range(WIDTH):
            rows += bytes(pattern(x, y))
    with open(path, "wb") as f:
        f.write(b"P6 %d %d 255\n" % (WIDTH, HEIGHT) + rows)


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        start = at
        while not data[at:at + 1].isspace():
            at += 1
        fields.append(data[start:at])
    at += 1
    width, height = int(fields[1]), int(fields[2])
    pixels = data[at:]
    return width, height, lambda x, y: tuple(pixels[(y * width + x) * 3:(y * width + x) * 3 + 3])


def read_bmp(path):
    """A 24- or 32-bit BMP as width, height and a pixel reader giving (r, g, b)."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:2] == b"BM", path
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height = struct.unpack_from("<ii", data, 18)
    bits = struct.unpack_from("<H", data, 28)[0]
    assert bits in (24, 32), bits
    step = bits // 8
    stride = (width * step + 3) // 4 * 4
    top_down = height < 0
    height = abs(height)

    def pixel(x, y):
        row = y if top_down else height - 1 - y
        at = offset + row * stride + x * step
        b, g, r = data[at:at + 3]
        return (r, g, b)
    return width, height, pixel


def grab(env, folder, rect, name, split=None):
    out = os.path.join(folder, name)
    extra = [str(v) for v in split] if split else []
    run = subprocess.run([WINE_RUN, GRAB] + [str(v) for v in rect] + [out] + extra, env=env,
                         capture_output=True, text=True, timeout=120)
    if run.returncode != 0:
        sys.exit("grab_screen failed (%d): %s%s" % (run.returncode, run.stdout, run.stderr))
    return run.stdout, read_bmp(out)


def main():
    with XSession(wm=False, size="%dx%d" % (WIDTH, HEIGHT)) as x, \
            tempfile.TemporaryDirectory(prefix="kaptor-screen-") as folder:
        source = os.path.join(folder, "pattern.ppm")
        write_ppm(source)
        shown = subprocess.Popen(["display", "-geometry", "+0+0", "-borderwidth", "0", source],
                                 env=x.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            return check(x, folder)
        finally:
            end_process(shown, 5)


def x_root(x, folder):
    root = os.path.join(folder, "root.ppm")
    subprocess.run(["import", "-window", "root", "-depth", "8", root], env=x.env, check=True,
                   timeout=60, capture_output=True)
    return read_ppm(root)


def check(x, folder):
    def showing():
        width, height, pixel = x_root(x, folder)
        return (width, height) == (WIDTH, HEIGHT) and all(
            pixel(px, py) == pattern(px, py) for px, py in ((1, 1), (200, 150), (319, 199)))
    wait_for(showing, 30, "the pattern on the X screen")
    width, height, x_pixel = x_root(x, folder)

    failures = []
    # (rectangle, bands, bytes a strip): the default split, and splits whose bands and strips
    # end at uneven rows, over the whole screen and past each corner.
    stripe = WIDTH * 4
    grabs = [((0, 0, WIDTH, HEIGHT), None),
             ((0, 0, WIDTH, HEIGHT), (3, 7 * stripe)),
             ((-16, -8, 64, 40), (3, 5 * 64 * 4)),
             ((WIDTH - 30, HEIGHT - 15, WIDTH + 20, HEIGHT + 15), (2, 3 * 30 * 4 + 1))]
    for index, (rect, split) in enumerate(grabs):
        said, (w, h, ours) = grab(x.env, folder, rect, "grab%d.bmp" % index, split)
        what = "grab of %s split %s" % (rect, split)
        if index == 0 and said.split() != ["desktop", "0", "0", str(WIDTH), str(HEIGHT)]:
            failures.append("desktop rectangle: " + said.strip())
        if (w, h) != (rect[2] - rect[0], rect[3] - rect[1]):
            failures.append("%s is %dx%d" % (what, w, h))
            continue
        wrong = []
        for py in range(h):
            for px in range(w):
                sx, sy = px + rect[0], py + rect[1]
                on = 0 <= sx < WIDTH and 0 <= sy < HEIGHT
                want = x_pixel(sx, sy) if on else (0, 0, 0)
                if ours(px, py) != want:
                    wrong.append((px, py, want))
        if wrong:
            px, py, want = wrong[0]
            failures.append("%s: %d pixels differ, first at %d,%d: %s, want %s"
                            % (what, len(wrong), px, py, ours(px, py), want))
    for failure in failures:
        print("FAIL:", failure)
    if failures:
        return 1
    print("the screen through BitBlt is the X root's, black off the screen")
    return 0


if __name__ == "__main__":
    sys.exit(main())
