#!/usr/bin/env python3
"""End to end: the tray icon component in trayer under a private Xvfb.

    tray_e2e.py TRAY_EXAMPLE [unittest names...]

The example program shows a magenta icon with a tip, opens its menu on a right press and
prints one line per event. The tests find the icon's window docked in trayer, look at it in a
screenshot, click it with xdotool and wait for the lines the example prints; every wait is for
a condition with a deadline.
"""
import os
import re
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import warnings

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from xsession import XSession  # noqa: E402

EXAMPLE = None
CLASS = "tray_example"
MAGENTA = (255, 0, 255)
DEADLINE = 20


def wait_for(predicate, what, timeout=DEADLINE):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(0.05)
    raise AssertionError("timed out waiting for " + what)


class Example:
    """The example program, with the lines it has printed so far."""

    def __init__(self, session, *args):
        self.session = session
        self.lines = []
        self.lock = threading.Lock()
        self.proc = subprocess.Popen([EXAMPLE, *args], env=session.env, stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                     text=True, bufsize=1)
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        for line in self.proc.stdout:
            with self.lock:
                self.lines.append(line.rstrip("\n"))

    def seen(self):
        with self.lock:
            return list(self.lines)

    def wait_line(self, pattern, after=0, timeout=DEADLINE):
        """Waits for a line matching pattern among the lines from index after on; its index."""
        regex = re.compile(pattern)

        def find():
            for index, line in enumerate(self.seen()[after:], after):
                if regex.fullmatch(line):
                    return index + 1
            return None

        try:
            return wait_for(find, "a line %r" % pattern, timeout) - 1
        except AssertionError:
            raise AssertionError("no line %r; the example printed %r" % (pattern, self.seen()))

    def ask(self, command, pattern):
        after = len(self.seen())
        self.proc.stdin.write(command + "\n")
        self.proc.stdin.flush()
        index = self.wait_line(pattern, after)
        return self.seen()[index]

    def stop(self):
        if self.proc.poll() is None:
            try:
                self.proc.stdin.close()
            except OSError:
                pass
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.reader.join(5)


class TrayEndToEnd(unittest.TestCase):
    def run_x(self, *argv):
        return subprocess.run(list(argv), env=self.x.env, capture_output=True, text=True).stdout

    def docked_icon(self):
        """The example's window inside trayer as (x, y, width, height) on the root, or None."""
        line = re.compile(r'\s*0x[0-9a-f]+ .*\("%s" "[^"]*"\)\s+(\d+)x(\d+)\+-?\d+\+-?\d+\s+'
                          r'\+(-?\d+)\+(-?\d+)' % CLASS)
        for window in self.x.tray_owner():
            for text in self.run_x("xwininfo", "-id", window, "-tree").splitlines():
                found = line.match(text)
                if found:
                    width, height, left, top = map(int, found.groups())
                    if width > 1 and height > 1:
                        return left, top, width, height
        return None

    def magenta_share(self, place):
        """The share of the pixels in place that are the icon's magenta, from a screenshot."""
        left, top, width, height = place
        path = os.path.join(self.dir, "screen.ppm")
        self.x.screenshot(path)
        with open(path, "rb") as image:
            data = image.read()
        fields = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", data)
        self.assertIsNotNone(fields, "not a binary PPM")
        screen_width, _, maxval = map(int, fields.groups())
        pixels = data[fields.end():]
        size = 1 if maxval < 256 else 2
        hits = 0
        for y in range(top, top + height):
            for x in range(left, left + width):
                at = (y * screen_width + x) * 3 * size
                rgb = tuple(pixels[at + i * size] for i in range(3))  # the high byte when 16-bit
                hits += rgb == MAGENTA
        return hits / float(width * height)

    def wait_docked_and_shown(self):
        place = wait_for(self.docked_icon, "the icon docked in trayer")
        # Docking maps the window before it is painted; wait for the picture itself.
        wait_for(lambda: self.magenta_share(place) > 0.8, "the icon's picture on the screen")
        return place

    def centre(self, place):
        left, top, width, height = place
        return left + width // 2, top + height // 2

    def menu_place(self, tray_place):
        """(x, y, width, height) of the visible window of the example other than the tray icon
        (the menu), or None."""
        for window in self.run_x("xdotool", "search", "--onlyvisible", "--classname",
                                 CLASS).split():
            geometry = self.run_x("xdotool", "getwindowgeometry", window)
            at = re.search(r"Position: (-?\d+),(-?\d+)", geometry)
            size = re.search(r"Geometry: (\d+)x(\d+)", geometry)
            if at and size and (int(size.group(1)), int(size.group(2))) != tray_place[2:]:
                return tuple(map(int, at.groups() + size.groups()))
        return None

    def menu_shown(self, tray_place):
        """Whether a window of the example other than the tray icon is visible (the menu)."""
        return self.menu_place(tray_place) is not None

    def chosen(self, after):
        """The menu items chosen since line index after."""
        return [line for line in self.example.seen()[after:] if line.startswith("menu ") and
                not line.startswith(("menu key", "menu release"))]

    def settled(self):
        """Returns once the example has handled what came before (a round trip through its
        event loop)."""
        self.example.ask("workers", r"workers \d+")

    def tooltip_shown(self):
        """Whether a tooltip window of the example is visible."""
        for window in self.run_x("xdotool", "search", "--onlyvisible", "--classname",
                                 CLASS).split():
            if "_NET_WM_WINDOW_TYPE_TOOLTIP" in self.run_x("xprop", "-id", window,
                                                            "_NET_WM_WINDOW_TYPE"):
                return True
        return False

    def choose_from_menu(self, place, downs, expected):
        x, y = self.centre(place)
        after = len(self.example.seen())
        self.run_x("xdotool", "mousemove", str(x), str(y), "click", "3")
        wait_for(lambda: self.menu_shown(place), "the menu")
        self.run_x("xdotool", "key", *(["Down"] * downs), "Return")
        self.example.wait_line(expected, after)

    def setUp(self):
        # The session's log files stay open until its processes end; that is not ours to fix.
        warnings.simplefilter("ignore", ResourceWarning)
        self.dir = tempfile.mkdtemp(prefix="kaptor-tray-e2e-")
        self.x = None
        self.example = None

    def tearDown(self):
        if self.example:
            self.example.stop()
        if self.x:
            self.x.stop()
        subprocess.run(["rm", "-rf", self.dir])

    def test_menu_and_tray_restart(self):
        self.x = XSession(tray=True)
        self.x.start()
        # Qt takes a press within the double-click time of the last one as a double click, even
        # on the new icon window after the tray restarts; a right double-click opens nothing.
        # The presses here are meant as single ones, however fast the machine sends them.
        self.example = Example(self.x, "--double-click-ms", "1")
        self.example.wait_line("ready")
        place = self.wait_docked_and_shown()

        # Resting the pointer on the icon shows its tip.
        x, y = self.centre(place)
        self.run_x("xdotool", "mousemove", str(x - 2), str(y - 2), "mousemove", str(x), str(y))
        wait_for(self.tooltip_shown, "the icon's tip")

        self.choose_from_menu(place, 1, "menu Hello")

        # The tray goes away and comes back: Qt docks the icon into the new tray.
        self.x.stop_tray()
        wait_for(lambda: self.docked_icon() is None, "the tray to go")
        self.x.start_tray()
        place = self.wait_docked_and_shown()

        self.choose_from_menu(place, 2, "menu Quit")
        self.assertEqual(self.example.proc.wait(10), 0)

    def test_a_key_held_before_the_menu_opened_chooses_nothing(self):
        """A key that was already down when the menu opened (here Return, held by the test as a
        stuck key would be) repeats into the menu; the repeats choose nothing. The menu stays
        open and takes the keys pressed while it is shown."""
        self.x = XSession(tray=True)
        self.x.start()
        self.example = Example(self.x, "--double-click-ms", "1")
        self.example.wait_line("ready")
        place = self.wait_docked_and_shown()
        x, y = self.centre(place)
        after = len(self.example.seen())
        self.run_x("xdotool", "keydown", "Return")
        try:
            self.run_x("xdotool", "mousemove", str(x), str(y), "click", "3")
            wait_for(lambda: self.menu_shown(place), "the menu")
            # Two repeats: the first would pick the first item, the second would choose it.
            first = self.example.wait_line("menu key Return repeat", after)
            self.example.wait_line("menu key Return repeat", first + 1)
        finally:
            self.run_x("xdotool", "keyup", "Return")
        self.settled()
        self.assertEqual(self.chosen(after), [], self.example.seen()[after:])
        self.assertTrue(self.menu_shown(place), "the menu closed")
        self.run_x("xdotool", "key", "Down", "Return")
        self.example.wait_line("menu Hello", after)

    def test_a_release_from_before_the_menu_appeared_chooses_nothing(self):
        """The menu comes up late (the program was busy): the press on the icon, a drag onto
        where the first item will be, the release and a move on all happen before the menu is
        on the screen. The release chooses nothing; a click once the menu is shown does."""
        self.x = XSession(tray=True)
        self.x.start()
        self.example = Example(self.x, "--double-click-ms", "1")
        self.example.wait_line("ready")
        place = self.wait_docked_and_shown()
        x, y = self.centre(place)
        # Where the menu opens at this press: learnt from one opening, closed with Escape.
        self.run_x("xdotool", "mousemove", str(x), str(y), "click", "3")
        menu = wait_for(lambda: self.menu_place(place), "the menu")
        self.run_x("xdotool", "key", "Escape")
        wait_for(lambda: not self.menu_shown(place), "the menu to close")
        left, top, width, height = menu
        # The first item, "Hello", lies in the upper part of the menu.
        item = (left + width // 2, top + min(12, height // 4))

        self.example.ask("slow 1500", r"slow 1500")
        after = len(self.example.seen())
        self.run_x("xdotool", "mousemove", str(x), str(y), "mousedown", "3")
        self.example.wait_line("showing", after)
        # The hand moves on after the release: where the pointer is when the menu comes up
        # is not where the button went up.
        self.run_x("xdotool", "mousemove", str(item[0]), str(item[1]), "mouseup", "3",
                   "mousemove", str(item[0]), str(top + height + 40))
        self.example.wait_line("menu release", after)
        self.settled()
        self.assertEqual(self.chosen(after), [], self.example.seen()[after:])
        wait_for(lambda: self.menu_shown(place), "the menu")

        self.run_x("xdotool", "mousemove", str(item[0] + 1), str(item[1]), "click", "1")
        self.example.wait_line("menu Hello", after)

    def test_late_tray_and_left_clicks(self):
        # No window manager: openbox's own left-press binding would take left presses on
        # trayer's dock window before they reach the icon.
        self.x = XSession(wm=False, tray=False)
        self.x.start()
        self.example = Example(self.x, "--double-click-ms", "1500")
        self.example.wait_line("ready")
        self.assertIsNone(self.docked_icon())
        self.x.start_tray()
        place = self.wait_docked_and_shown()
        x, y = self.centre(place)
        at = "%d,%d" % (x, y)
        self.run_x("xdotool", "mousemove", str(x), str(y))

        # A single click: the press at once, the click after the double-click time.
        start = len(self.example.seen())
        self.run_x("xdotool", "click", "1")
        down = self.example.wait_line("down left " + at, start)
        self.example.wait_line("click", down)

        # A double click: the press once, OnDblClick, and no click once every worker is done.
        start = len(self.example.seen())
        self.run_x("xdotool", "click", "--repeat", "2", "--delay", "100", "1")
        self.example.wait_line("dblclick", start)
        wait_for(lambda: self.example.ask("workers", r"workers \d+") == "workers 0",
                 "the click-delay workers to finish")
        after = self.example.seen()[start:]
        self.assertEqual([line for line in after if line.startswith("down")],
                         ["down left " + at], after)
        self.assertNotIn("click", after)

        # The middle button: its press, nothing else.
        start = len(self.example.seen())
        self.run_x("xdotool", "click", "2")
        self.example.wait_line("down middle " + at, start)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    EXAMPLE = os.path.abspath(sys.argv[1])
    unittest.main(argv=[sys.argv[0]] + sys.argv[2:], verbosity=2)
