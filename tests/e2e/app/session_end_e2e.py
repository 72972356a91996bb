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
        self.assertIn("kaptor: ディスプレイがなくなりました。", app.stderr_text())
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

    def test_an_unwritable_settings_file_is_told_once_and_at_exit(self):
        """A read-only settings file: the first change that cannot be written gets a box,
        the next ones none while the file stays unwritable, and the exit reports it again.
        The file keeps its text."""
        text = "[Directory]\nJpegQuality=50\n"
        app = self.app(settings_text=text)
        os.chmod(app.ini, 0o444)
        cannot = app.ini + " に書き込めません"
        app.start()
        app.choose("MenuItemBmp")
        app.close_box(app.wait_box())
        app.choose("MenuItemCursor")
        app.choose("MenuItemAW")
        # The command is answered on the tool's own thread after the changes before it.
        self.assertEqual(app.command("--capture"), (0, "", ""))
        self.assertEqual(app.boxes(), [])
        self.assertEqual(app.stderr_text().count(cannot), 1, app.stderr_text())
        app.choose("MenuItemExit")
        app.close_box(app.wait_box())
        self.assertEqual(app.wait_exit(), 0, app.stderr_text())
        self.assertEqual(app.stderr_text().count(cannot), 2, app.stderr_text())
        with open(app.ini) as f:
            self.assertEqual(f.read(), text)

    def test_a_signal_ends_the_tool_when_the_settings_cannot_be_written(self):
        """SIGTERM (a log-out) ends the tool at once when the settings cannot be written:
        the failure goes to stderr and no box waits. A folder where the settings file should
        be is said once at start, and the signal comes while that box is still open; a
        read-only file gets the signal with no box open. (Each case ends its tool before the
        next one starts: one instance at a time.)"""
        for case in ("read-only file", "folder"):
            with self.subTest(case):
                app = self.app(settings_text="[Directory]\nJpegQuality=50\n"
                               if case == "read-only file" else None)
                if case == "folder":
                    os.mkdir(app.ini)
                else:
                    os.chmod(app.ini, 0o444)
                app.start()
                if case == "folder":
                    box = app.wait_box()
                    self.assertEqual(app.stderr_text().count(app.ini + " を読み込めません"), 1,
                                     app.stderr_text())
                app.terminate(signal.SIGTERM)
                self.assertEqual(app.wait_exit(timeout=10), 0, app.stderr_text())
                self.assertIn("kaptor: " + app.ini + " に書き込めません", app.stderr_text())
                if case == "folder":
                    self.assertTrue(os.path.isdir(app.ini))
                    self.assertNotIn(box, app.windows(visible=True))
                self.assertTrue(self.lock_is_free())
                app.stop()

if __name__ == "__main__":
    unittest.main()
