#!/usr/bin/env python3
"""Runs the Win32 dialogs' test program under Wine in the end-to-end tests' prefix (made by
app_test.py, with the substitutes of the dialogs' font), on a private Xvfb:

    dialog_test.py [--plain-fonts] program.exe [arguments...]

--plain-fonts: a prefix with Wine's own fonts instead, as a system in another language has. The
program is told in KAPTOR_TEST_FACE_FONT of a font file (a Windows path) whose family is
the dialogs' Japanese face, which the prefix lacks, to add for itself. Exits with the
program's status.
"""
import os
import subprocess
import sys
import tempfile

os.makedirs(os.path.dirname(os.environ["KAPTOR_WINE_TEMPLATE"]), exist_ok=True)
from app_test import app_template  # noqa: E402
from xsession import XSession  # noqa: E402
import face_font  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
DIALOG_FACE = "ＭＳ Ｐゴシック"


def face_font_file(folder):
    """IPAPGothic renamed to the dialogs' face, in folder; its path as Wine's Z: drive has it."""
    source = subprocess.run(["fc-match", "-f", "%{file}", "IPAPGothic"], capture_output=True,
                            text=True, check=True).stdout
    path = os.path.join(folder, "dialog-face.ttf")
    with open(source, "rb") as f:
        data = face_font.renamed(f.read(), DIALOG_FACE)
    with open(path, "wb") as f:
        f.write(data)
    return "Z:" + path.replace("/", "\\")


def main():
    arguments = sys.argv[1:]
    plain = arguments[:1] == ["--plain-fonts"]
    template = app_template(japanese_fonts=not plain)
    with XSession(wm=False) as x, tempfile.TemporaryDirectory(prefix="kaptor-face-") as folder:
        env = dict(x.env, KAPTOR_WINE_TEMPLATE=template,
                   KAPTOR_TEST_FACE_FONT=face_font_file(folder))
        return subprocess.run([os.path.join(HERE, "wine-run"), *arguments[plain:]], env=env,
                              timeout=600).returncode


if __name__ == "__main__":
    sys.exit(main())
