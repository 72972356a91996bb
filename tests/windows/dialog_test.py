#!/usr/bin/env python3
"""Runs the Win32 dialogs' test program under Wine in the end-to-end tests' prefix (made by
app_test.py, with the substitutes of the dialogs' font), on a private Xvfb:

    dialog_test.py program.exe [arguments...]

Exits with the program's status.
"""
import os
import subprocess
import sys

os.makedirs(os.path.dirname(os.environ["KAPTOR_WINE_TEMPLATE"]), exist_ok=True)
from app_test import app_template  # noqa: E402
from xsession import XSession  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))


def main():
    template = app_template()
    with XSession(wm=False) as x:
        env = dict(x.env, KAPTOR_WINE_TEMPLATE=template)
        return subprocess.run([os.path.join(HERE, "wine-run"), *sys.argv[1:]], env=env,
                              timeout=600).returncode


if __name__ == "__main__":
    sys.exit(main())
