"""Finds rendered captions in a screenshot of a window, for the dialogs' end-to-end tests.

Two looks at every caption, each inside the caption's place of the form data (a box):
- Its place: the caption drawn the way the dialogs draw it (kaptor-render-captions: Qt, the
  dialogs' font and pixel size) must match the screenshot there; QT_MATCH on the normalised
  cross-correlation of the grey values.
- Its Japanese: every run of Japanese characters in it, in pieces of up to four, drawn by
  another renderer (ImageMagick) straight from the font file of the dialogs' family, must
  match there too; IM_MATCH. The two renderers hint and place glyphs a little differently, so
  the right text scores 0.67 to 0.95 here; missing-glyph boxes score below 0.45, other
  Japanese text below 0.5, an empty place far less.
Standard library only; the images are small, so plain Python is fast enough.
"""
import math
from operator import mul
import os
import subprocess
import tempfile

QT_MATCH = 0.9
IM_MATCH = 0.6

# The dialogs pick the first of these that is installed.
FAMILIES = ("ＭＳ Ｐゴシック", "Noto Sans CJK JP", "IPAPGothic")


def dialog_font_file():
    """(family, font file) of the family the dialogs use on this machine."""
    for family in FAMILIES:
        out = subprocess.run(["fc-list", family, "file"], capture_output=True, text=True,
                             check=True).stdout.split("\n")
        files = sorted(line.rstrip(": ").strip() for line in out if line.strip())
        if files:
            return family, files[0]
    raise AssertionError("none of the dialog fonts is installed: " + ", ".join(FAMILIES))


class TGrey:
    """A grey image: width, height and one byte a pixel, rows top to bottom."""

    def __init__(self, width, height, data):
        self.width, self.height, self.data = width, height, data


def _grey(argv):
    out = subprocess.run(argv + ["-colorspace", "gray", "-depth", "8", "-format", "%w %h\n",
                                 "-write", "info:-", "gray:-"], capture_output=True,
                         check=True).stdout
    head, _, data = out.partition(b"\n")
    width, height = map(int, head.split())
    return TGrey(width, height, data)


def load(path):
    return _grey(["convert", path])


def render_with_font_file(text, font_file, pixel_size):
    """The text in black on white by ImageMagick, cut to its ink."""
    return _grey(["convert", "-background", "white", "-fill", "black", "-font", font_file,
                  "-density", "72", "-pointsize", str(pixel_size), "label:" + text, "-trim",
                  "+repage"])


def render_like_the_dialogs(renderer, env, captions):
    """The captions [(text, pixel size, underline), ...] drawn by kaptor-render-captions:
    for each, its drawings at the four quarter-pixel offsets."""
    with tempfile.TemporaryDirectory(prefix="captions-") as folder:
        lines = "".join("%d\t%d\t%s\n" % (size, 1 if underline else 0, text)
                        for text, size, underline in captions)
        subprocess.run([renderer, folder], input=lines.encode("utf-8"), env=env, check=True,
                       capture_output=True)
        return [[load(os.path.join(folder, "%d-%d.png" % (n, k))) for k in range(4)]
                for n in range(len(captions))]


def japanese_runs(text, longest=4):
    """The runs of two or more Japanese characters (kana, kanji, full- and half-width forms),
    long ones cut into pieces of at most longest characters (two renderers place glyphs a
    little differently, and over a long line that adds up)."""
    runs, run = [], ""
    for character in text + "\0":
        if ord(character) >= 0x3000:
            run += character
            continue
        while len(run) >= 2:
            piece = run[:longest]
            if len(run) - len(piece) == 1:
                piece = run[:longest - 1]
            runs.append(piece)
            run = run[len(piece):]
        run = ""
    return runs


def best_match(image, template, places, enough=None):
    """(score, x, y): the best correlation of template with image over the top-left places
    (left, top, right, bottom), both ends included; stops at the first place that scores
    enough."""
    w, h = template.width, template.height
    n = w * h
    left, top, right, bottom = places
    t = template.data
    t_mean = sum(t) / n
    t_norm = math.sqrt(max(sum(map(mul, t, t)) - n * t_mean * t_mean, 0))
    best = (-1.0, left, top)
    if t_norm == 0:
        return best
    stride = image.width
    for y in range(max(top, 0), min(bottom, image.height - h) + 1):
        rows = [image.data[(y + j) * stride:(y + j + 1) * stride] for j in range(h)]
        for x in range(max(left, 0), min(right, image.width - w) + 1):
            window = b"".join(row[x:x + w] for row in rows)
            total = sum(window)
            spread = sum(map(mul, window, window)) - total * total / n
            if spread <= 0:
                continue
            score = (sum(map(mul, t, window)) - t_mean * total) / (t_norm * math.sqrt(spread))
            if score > best[0]:
                best = (score, x, y)
                if enough is not None and score >= enough:
                    return best
    return best


def missing_captions(image, captions, renderer, env, font_file):
    """The captions not found. captions: [(text, pixel size, underline, places), ...] where
    places(width, height) gives the top-left places (left, top, right, bottom) at which the
    text's ink may start, for ink of that size. Returns [(what, text, best score), ...]."""
    missing = []
    references = render_like_the_dialogs(renderer, env, [(t, s, u) for t, s, u, _ in captions])
    for (text, size, _, places), drawings in zip(captions, references):
        score = -1.0
        for drawing in drawings:
            score = max(score, best_match(image, drawing, places(drawing.width, drawing.height),
                                          QT_MATCH)[0])
            if score >= QT_MATCH:
                break
        if score < QT_MATCH:
            missing.append(("caption", text, round(score, 3)))
            continue
        # The Japanese pieces lie somewhere on the caption's line.
        line = places(drawings[0].width, drawings[0].height)
        for run in japanese_runs(text):
            piece = render_with_font_file(run, font_file, size)
            area = (line[0] - 2, line[1] - 3, line[2] + drawings[0].width - piece.width + 2,
                    line[3] + drawings[0].height - piece.height + 3)
            score = best_match(image, piece, area, IM_MATCH)[0]
            if score < IM_MATCH:
                missing.append(("japanese", run, round(score, 3)))
    return missing
