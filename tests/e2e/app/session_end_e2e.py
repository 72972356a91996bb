#!/usr/bin/env python3
"""End to end: nothing of the settings is lost when the session ends badly. A setting changed
in the tray menu reaches the settings file at once, and a display that goes away under the
tool ends it like a normal exit (code 0, the settings file whole, the lock given back).

    session_end_e2e.py [unittest names...]
"""
import fcntl
import os
import signal
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
sys.path.insert(0, HERE)
from kaptor_app import KaptorTestCase, wait_until  # noqa: E402


class SessionEndTest(KaptorTestCase):
    def lock_is_free(self):
        path = os.path.join(self.x.env["XDG_RUNTIME_DIR"], "KaptorMutex")
        with open(path, "a") as lock:
            try:
                fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
            except BlockingIOError:
                return False
            fcntl.flock(lock, fcntl.LOCK_UN)
            return True

    def test_a_changed_setting_is_written_at_once(self):
        """Each menu command that changes a setting writes the whole file; one that changes
        nothing writes nothing."""
        app = self.app()
        app.start()
        app.open_menu()
        app.key("Escape")
        wait_until(lambda: not app.menus(), 10, "the menu to close")
        self.assertFalse(os.path.exists(app.ini), "settings written without a change")
        app.choose("MenuItemBmp")
        wait_until(lambda: os.path.exists(app.ini) and
                   app.setting("Directory", "SaveFileType") == "1", 10,
                   "SaveFileType=1 in the settings file")
        expected = app.default_settings()
        expected[0][1][1] = ("SaveFileType", "1")
        self.assertEqual(app.read_settings(), expected)
        app.choose("MenuItemClipBoard")
        wait_until(lambda: app.setting("Capture", "ClipbrdAssociated") == "1", 10,
                   "ClipbrdAssociated=1 in the settings file")
        self.assertTrue(app.running())

    def test_the_display_going_away_ends_the_tool_as_an_exit_does(self):
        """The X server killed under the running tool: it ends with code 0, the settings file
        holds the changes and all thirteen keys, no temporary file is left, the lock is free."""
        app = self.app()
        app.start()
        app.choose("MenuItemBmp")
        app.choose("MenuItemCursor")
        wait_until(lambda: os.path.exists(app.ini) and
                   app.setting("Capture", "IncludeCursor") == "1", 10,
                   "IncludeCursor=1 in the settings file")
        self.x.procs["xvfb"].send_signal(signal.SIGKILL)
        self.assertEqual(app.wait_exit(), 0, app.stderr_text())
        self.assertIn("the display went away", app.stderr_text())
        settings = app.read_settings()
        self.assertEqual(sum(len(keys) for _, keys in settings), 13, settings)
        self.assertEqual(app.setting("Directory", "SaveFileType"), "1")
        self.assertEqual(app.setting("Capture", "IncludeCursor"), "1")
        leftovers = [name for name in os.listdir(app.dir) if name.endswith(".part")]
        self.assertEqual(leftovers, [])
        self.assertTrue(self.lock_is_free())

    def test_a_signal_after_the_display_has_gone_still_ends_cleanly(self):
        """A log-out: the display goes first and SIGTERM follows at once. No error box is
        tried on the dead display and the exit is a normal one."""
        app = self.app()
        app.start()
        app.choose("MenuItemJpeg")
        app.choose("MenuItemAW")
        wait_until(lambda: os.path.exists(app.ini) and
                   app.setting("Capture", "CaptureAreaIndex") == "1", 10,
                   "CaptureAreaIndex=1 in the settings file")
        self.x.procs["xvfb"].send_signal(signal.SIGKILL)
        app.terminate(signal.SIGTERM)
        self.assertEqual(app.wait_exit(), 0, app.stderr_text())
        self.assertEqual(app.setting("Capture", "CaptureAreaIndex"), "1")
        self.assertNotIn("X11 API", app.stderr_text())
        self.assertTrue(self.lock_is_free())


if __name__ == "__main__":
    unittest.main()
