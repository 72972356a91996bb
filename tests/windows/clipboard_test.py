#!/usr/bin/env python3
"""The Windows clipboard under Wine both ways with X11 programs.

xclip copies a text and a PNG on a private Xvfb; clipboard_probe.exe (TWinClipboard in the
viewer chain) must read the same text and the PNG's pixels, which arrive under Wine as the
registered "PNG" format only. The other way, the probe copies a picture of its own as CF_DIB
and xclip must paste it as image/png with every pixel as it was.
"""
import os
import struct
import subprocess
import sys
import tempfile
import zlib

from pngfile import decode_png_data
from processes import wait_for
from xsession import XSession

BUILD = os.environ["KAPTOR_BUILD_DIR"]
HERE = os.path.dirname(os.path.abspath(__file__))
WINE_RUN = os.path.join(HERE, "wine-run")
PROBE = os.path.join(BUILD, "tests", "windows", "clipboard_probe.exe")


def pattern(x, y):
    return ((x * 7 + y) % 256, (y * 5) % 256, ((x ^ y) * 3) % 256)


def png_of(width, height, pixel):
    raw = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width))
                   for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(
            ">I", zlib.crc32(kind + data) & 0xffffffff)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def read_png(data):
    """An 8-bit RGB or RGBA PNG, not interlaced, as width, height and rows of (r, g, b)."""
    width, height, samples, rows = decode_png_data(data)
    return width, height, [[tuple(row[x * samples:x * samples + 3]) for x in range(width)]
                           for row in rows]


def probe_reads(x, out):
    subprocess.run([WINE_RUN, PROBE, "read", out], env=x.env, check=True, timeout=120)
    with open(out, "rb") as f:
        head, _, body = f.read().partition(b"\n")
    return head.decode().split(), body


def main():
    with XSession() as x, tempfile.TemporaryDirectory() as folder:
        out = os.path.join(folder, "out")
        # Text from X11.
        subprocess.run(["xclip", "-selection", "clipboard", "-i"], input=b"Hello from X, 42",
                       env=x.env, check=True)
        head, body = probe_reads(x, out)
        assert head == ["text"] and body == b"Hello from X, 42", (head, body)

        # A PNG from X11: the picture's own pixels.
        width, height = 37, 23
        source = os.path.join(folder, "in.png")
        with open(source, "wb") as f:
            f.write(png_of(width, height, lambda px, py: pattern(px + 3, py)))
        subprocess.run(["xclip", "-selection", "clipboard", "-t", "image/png", "-i", source],
                       env=x.env, check=True)
        head, body = probe_reads(x, out)
        assert head == ["picture", str(width), str(height)], head
        expected = b"".join(bytes(pattern(px + 3, py)) for py in range(height) for px in range(width))
        assert body == expected, "the PNG's pixels differ"

        # Our picture out, pasted by xclip as image/png.
        writer = subprocess.Popen([WINE_RUN, PROBE, "write"], env=x.env, stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE)
        try:
            assert writer.stdout.readline().strip() == b"ready"
            pasted = {}

            def paste():
                result = subprocess.run(["xclip", "-selection", "clipboard", "-t", "image/png", "-o"],
                                        env=x.env, capture_output=True, timeout=30)
                pasted["png"] = result.stdout
                return result.returncode == 0 and result.stdout.startswith(b"\x89PNG")
            wait_for(paste, 30, "the probe's picture as image/png")
            width, height, rows = read_png(pasted["png"])
            assert (width, height) == (64, 48), (width, height)
            for py in range(height):
                for px in range(width):
                    assert rows[py][px] == pattern(px, py), (px, py, rows[py][px], pattern(px, py))
        finally:
            writer.stdin.close()
            writer.wait(timeout=60)
    print("clipboard: text and PNG in, our bitmap out as image/png")
    return 0


if __name__ == "__main__":
    sys.exit(main())
