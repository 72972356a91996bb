#!/usr/bin/env python3
"""The Win32 active window under Wine against what the X server knows of it.

show_window.exe shows a window of ours on a private Xvfb with openbox (xsession.py), brings
it to the foreground and prints TWinActiveWindow's frame and client rectangles. A frameless
window's rectangles are both exactly its X window's geometry; a framed window's client area
has its X window's size and lies inside its frame. (Where Wine puts a framed window once the
window manager has moved it is Wine's business, so its place is not compared.)
"""
import os
import subprocess
import sys
import time

from xsession import XSession

BUILD = os.environ["KAPTOR_BUILD_DIR"]
HERE = os.path.dirname(os.path.abspath(__file__))
WINE_RUN = os.path.join(HERE, "wine-run")
SHOW = os.path.join(BUILD, "tests", "windows", "show_window.exe")


def rect_of(line, what):
    fields = line.split()
    if len(fields) != 5 or fields[0] != what:
        sys.exit("show_window said %r, not the %s rectangle" % (line, what))
    return tuple(int(v) for v in fields[1:])


def x_active_geometry(env, size):
    """The X server's active window, once it is one of the given size: the window manager may
    make a newly shown window active a little after Wine has told us its rectangles."""
    deadline = time.monotonic() + 30
    geometry = None
    while time.monotonic() < deadline:
        out = subprocess.run(["xdotool", "getactivewindow", "getwindowgeometry", "--shell"],
                             env=env, capture_output=True, text=True, timeout=30)
        if out.returncode == 0:
            values = dict(line.split("=", 1) for line in out.stdout.split())
            left, top = int(values["X"]), int(values["Y"])
            geometry = (left, top, left + int(values["WIDTH"]), top + int(values["HEIGHT"]))
            if (geometry[2] - geometry[0], geometry[3] - geometry[1]) == size:
                return geometry
        time.sleep(0.1)
    return geometry or sys.exit("the X server named no active window within 30 s")


def shown(env, kind):
    """The port's frame and client rectangles and the X server's active window, while the
    window is shown."""
    proc = subprocess.Popen([WINE_RUN, SHOW, kind, "40", "30", "200", "120"], env=env,
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    try:
        frame = rect_of(proc.stdout.readline().strip(), "frame")
        client = rect_of(proc.stdout.readline().strip(), "client")
        return frame, client, x_active_geometry(env, (client[2] - client[0], client[3] - client[1]))
    finally:
        proc.stdin.close()
        proc.wait(timeout=60)


def main():
    failures = []
    with XSession(wm=True) as x:
        frame, client, x_window = shown(x.env, "popup")
        if not frame == client == x_window == (40, 30, 240, 150):
            failures.append("frameless: frame %s, client %s, X window %s" % (frame, client, x_window))

        frame, client, x_window = shown(x.env, "framed")
        size = (client[2] - client[0], client[3] - client[1])
        x_size = (x_window[2] - x_window[0], x_window[3] - x_window[1])
        if size != x_size:
            failures.append("framed: client area %s, X window %s" % (client, x_window))
        inside = (frame[0] <= client[0] and frame[1] < client[1] and client[2] <= frame[2]
                  and client[3] <= frame[3])
        if not inside or frame == client:
            failures.append("framed: client area %s not inside frame %s" % (client, frame))
    for failure in failures:
        print("FAIL:", failure)
    if failures:
        return 1
    print("the foreground window's rectangles are the X server's")
    return 0


if __name__ == "__main__":
    sys.exit(main())
