#!/usr/bin/env python3
"""Runs a Windows test program under Wine on a private Xvfb (xsession.py), for tests that
need windows but no window manager:

    with_display.py program.exe [arguments...]

Exits with the program's status.
"""
import os
import subprocess
import sys

from xsession import XSession

HERE = os.path.dirname(os.path.abspath(__file__))


def main():
    with XSession(wm=False) as x:
        return subprocess.run([os.path.join(HERE, "wine-run"), *sys.argv[1:]], env=x.env,
                              timeout=600).returncode


if __name__ == "__main__":
    sys.exit(main())
