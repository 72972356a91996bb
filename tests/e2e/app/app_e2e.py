#!/usr/bin/env python3
"""End to end: the real kaptor program in a private X session (Xvfb, openbox without key
bindings, trayer), each test with a session and a copy of the program of its own.

    app_e2e.py [unittest names...]      e.g. app_e2e.py AppTest.test_start_and_exit

The program is build/kaptor (KAPTOR_BUILD_DIR); kaptor_app.KaptorApp explains the driving.
"""
import os
import re
import signal
import sys
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
sys.path.insert(0, HERE)
from kaptor_app import (KaptorTestCase, end_process, image_size, bmp_bits_per_pixel,  # noqa: E402
                        wait_until)

SAVE_NAME = r"^\d{8}\.\d{3}\.(Jpg|Bmp|txt)$"


class AppTest(KaptorTestCase):
    def assertOnlyTrayIconMapped(self, app):
        """Nothing of kaptor is mapped but its tray icon (and the icon's tip, should the
        pointer rest on the icon)."""
        icon = app.tray_icon()[0]
        mapped = [w for w in app.windows(visible=True)
                  if "_NET_WM_WINDOW_TYPE_TOOLTIP" not in app.window_type(w)]
        self.assertEqual(mapped, [icon], "a window of kaptor other than its tray icon is mapped")

    # -- start, exit, settings -------------------------------------------------------------
    def test_start_and_exit_by_menu(self):
        """No settings file: the defaults hold, the save folder is made, nothing but the tray
        icon is mapped, and the exit command writes the whole file in its order."""
        app = self.app()
        app.start()
        self.assertTrue(os.path.isdir(app.backup), "the save folder Backup was not made")
        self.assertOnlyTrayIconMapped(app)
        # Either button opens the one menu (the exit below comes by the left one).
        app.open_menu(button=3)
        app.key("Escape")
        wait_until(lambda: not app.menus(), 10, "the menu to close")
        self.assertOnlyTrayIconMapped(app)
        self.assertFalse(os.path.exists(app.ini), "settings written before the exit")
        self.assertEqual(app.exit_by_menu(), 0)
        self.assertEqual(app.read_settings(), app.default_settings())
        self.assertEqual(app.stderr_text(), "")

    def test_signals_end_the_tool_and_write_the_settings(self):
        """SIGTERM, SIGINT and SIGHUP end the loop normally: exit code 0 and the settings
        changed in the menu are written."""
        for signum in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            with self.subTest(signal=signum.name):
                app = self.app()
                app.start()
                app.choose("MenuItemCursor")
                app.terminate(signum)
                self.assertEqual(app.wait_exit(), 0)
                self.assertEqual(app.setting("Capture", "IncludeCursor"), "1")
                self.assertEqual(app.setting("Directory", "SaveFileDir"), app.backup)

    def test_second_instance_ends_at_once(self):
        """A second start while the first runs ends with exit code 0, says nothing and maps
        nothing; the first keeps its one icon; after the first has gone a new one starts."""
        first = self.app()
        first.start()
        second = first.spawn()
        self.assertEqual(second.wait(20), 0)
        with open(second.out_path) as out, open(second.err_path) as err:
            self.assertEqual(out.read() + err.read(), "")
        self.assertTrue(first.running())
        icons = [w for w, *_ in first.tray_windows() if w in set(first.windows(visible=True))]
        self.assertEqual(len(icons), 1)
        self.assertEqual(first.exit_by_menu(), 0)
        # The lock has gone with the first one.
        third = self.app()
        third.start()
        self.assertEqual(third.exit_by_menu(), 0)

    def test_icon_shows_when_a_tray_host_appears(self):
        """Started without a tray host, the tool runs on and docks its icon in the host that
        starts later."""
        self.x.stop_tray()
        app = self.app()
        app.start(wait_icon=False)
        # Up and running: the save folder is made by the create handler.
        wait_until(lambda: os.path.isdir(app.backup), 20, "the save folder")
        self.assertTrue(app.running())
        self.x.start_tray()
        app.tray_icon()
        self.assertEqual(app.exit_by_menu(), 0)

    # -- Print Screen --------------------------------------------------------------------------
    def test_print_in_direct_mode_saves_jpeg_then_bmp(self):
        """Direct mode: Print gives one JPEG of the screen's size; after "Bmpで保存" one 24-bit
        BMP (ColorMode is on by default); the format choice is written at exit. The capture
        sound is on (the default) and the session has no sound device: that is no error, and
        nothing is said on stderr."""
        app = self.app()
        app.start()
        screen = app.screen_size()
        app.key("Print")
        files = app.wait_for_files(1)
        self.assertEqual(app.wait_settled(), files)
        self.assertEqual(len(files), 1)
        self.assertRegex(files[0], SAVE_NAME)
        self.assertTrue(files[0].endswith(".Jpg"))
        self.assertEqual(image_size(app.path(files[0])), screen)

        app.choose("MenuItemBmp")
        app.key("Print")
        files = app.wait_for_files(2)
        self.assertEqual(app.wait_settled(), files)
        bmp = [f for f in files if f.endswith(".Bmp")]
        self.assertEqual(len(bmp), 1, files)
        self.assertRegex(bmp[0], SAVE_NAME)
        self.assertEqual(image_size(app.path(bmp[0])), screen)
        self.assertEqual(bmp_bits_per_pixel(app.path(bmp[0])), 24)
        self.assertEqual(app.exit_by_menu(), 0)
        self.assertEqual(app.setting("Directory", "SaveFileType"), "1")
        self.assertEqual(app.stderr_text(), "")

    def test_linked_mode_saves_one_picture_per_print_and_copied_text(self):
        """After "ClipBoard連携": Print gives one picture (saved from the clipboard, not twice),
        and text copied by another program gives a .txt with its bytes in CR LF lines."""
        app = self.app()
        app.start()
        app.choose("MenuItemClipBoard")
        app.key("Print")
        files = app.wait_for_files(1)
        self.assertEqual(app.wait_settled(), files)
        self.assertEqual(len(files), 1, files)
        self.assertTrue(files[0].endswith(".Jpg"), files)
        self.assertEqual(image_size(app.path(files[0])), app.screen_size())

        text = "Kaptor テキスト\nsecond line".encode("utf-8")
        xclip = app.copy_text(text)
        try:
            files = app.wait_for_files(2)
            self.assertEqual(app.wait_settled(), files)
        finally:
            end_process(xclip)
        texts = [f for f in files if f.endswith(".txt")]
        self.assertEqual(len(texts), 1, files)
        self.assertRegex(texts[0], SAVE_NAME)
        with open(app.path(texts[0]), "rb") as f:
            self.assertEqual(f.read(), "Kaptor テキスト\r\nsecond line\r\n".encode("utf-8"))
        self.assertEqual(app.exit_by_menu(linked=True), 0)
        self.assertEqual(app.setting("Capture", "ClipbrdAssociated"), "1")

    def test_print_key_held_by_another_client(self):
        """Another client holds Print: one error report captioned "Kaptor" at start, then the
        tool works on: the settings are loaded and the folder made, clipboard saving works,
        and the settings are written at exit without a second report."""
        app = self.app(settings={"Directory": {"JpegQuality": "42"}})
        holder = app.hold_print_key()
        try:
            app.start()
            box = app.wait_box("Kaptor")
            self.assertTrue(os.path.isdir(app.backup), "the save folder was not made")
            wait_until(lambda: "X11 Error.  Code: 10." in app.stderr_text(), 10,
                       "the report's text on stderr")
            app.close_box(box)
            app.choose("MenuItemClipBoard")
            xclip = app.copy_text(b"held")
            try:
                files = app.wait_for_files(1)
            finally:
                end_process(xclip)
            self.assertEqual(len(files), 1, files)
            with open(app.path(files[0]), "rb") as f:
                self.assertEqual(f.read(), b"held\r\n")
            self.assertEqual(app.exit_by_menu(linked=True), 0)
        finally:
            end_process(holder)
        self.assertEqual(app.setting("Capture", "ClipbrdAssociated"), "1")
        self.assertEqual(app.setting("Directory", "JpegQuality"), "42")
        reports = [line for line in app.stderr_text().splitlines() if "Error" in line]
        self.assertEqual(len(reports), 1, app.stderr_text())

    # -- tray picture and marks ----------------------------------------------------------------
    def test_linked_settings_start_with_the_magenta_icon_and_the_link_mark(self):
        """ClipbrdAssociated=1 in the file: the magenta picture and the link checked (so
        choosing it turns the link off and the picture cyan); the save items are enabled."""
        app = self.app(settings={"Capture": {"ClipbrdAssociated": "1"}})
        app.start()
        colours = wait_until(lambda: (lambda c: c if c["magenta"] > 20 else None)(
            app.tray_icon_colours()), 10, "the magenta tray picture")
        self.assertEqual(colours["cyan"], 0, colours)
        # Enabled in linked mode: reached by counting it as enabled.
        app.choose("MenuItemTextSave", linked=True)
        app.choose("MenuItemClipBoard", linked=True)
        colours = wait_until(lambda: (lambda c: c if c["cyan"] > 20 else None)(
            app.tray_icon_colours()), 10, "the cyan tray picture")
        self.assertEqual(colours["magenta"], 0, colours)
        self.assertEqual(app.exit_by_menu(), 0)
        self.assertEqual(app.setting("Capture", "ClipbrdAssociated"), "0")
        self.assertEqual(app.setting("Etc", "TextFileSave"), "0")
        self.assertEqual(app.setting("Etc", "PictureSave"), "1")

    # -- help ------------------------------------------------------------------------------------
    def test_help_window_and_missing_help_file(self):
        """The help command shows Kaptor.hlp from beside the program in a window of its own;
        without the file, a clear error report and the tool runs on."""
        app = self.app()
        app.start()
        app.choose("MenuItemHelp")
        window = app.wait_box("Kaptor ヘルプ")
        self.assertGreater(app.geometry(window)[2], 200)
        app.close_box(window, key="Escape")
        self.assertEqual(app.exit_by_menu(), 0)

        bare = self.app(help_file=False)
        bare.start()
        bare.choose("MenuItemHelp")
        box = bare.wait_box("Kaptor")
        wait_until(lambda: "Kaptor.hlp" in bare.stderr_text(), 10, "the report on stderr")
        self.assertIn("ヘルプファイル " + os.path.join(bare.dir, "Kaptor.hlp") + " を開けません.",
                      bare.stderr_text())
        bare.close_box(box)
        self.assertEqual(bare.exit_by_menu(), 0)

    # -- command line ----------------------------------------------------------------------------
    def test_command_line(self):
        """--help and --version print and end with 0; anything else is an error with a usage
        line; a non-X11 platform or no display is a clear error."""
        app = self.app()
        cases = [
            (["--help"], 0, r"^usage: kaptor \[--capture\[=full\|window\|client\] \| --help \| "
                            r"--version\]\n", r"^$"),
            (["--version"], 0, r"^Kaptor 1\.04\n$", r"^$"),
            (["--bogus"], 2, r"^$", r"unknown argument '--bogus'\nusage: kaptor"),
            (["--version", "x"], 2, r"^$", r"usage: kaptor"),
        ]
        for args, code, out_pattern, err_pattern in cases:
            with self.subTest(args=args):
                proc = app.spawn(*args)
                self.assertEqual(proc.wait(20), code)
                with open(proc.out_path, encoding="utf-8") as out:
                    self.assertRegex(out.read(), out_pattern)
                with open(proc.err_path, encoding="utf-8") as err:
                    self.assertRegex(err.read(), err_pattern)
        env = dict(self.x.env)
        for name, value, message in (("DISPLAY", None, "X11 display"),
                                     ("QT_QPA_PLATFORM", "offscreen", "X11 display")):
            with self.subTest(**{name: value}):
                saved = self.x.env
                self.x.env = dict(env)
                if value is None:
                    self.x.env.pop(name)
                else:
                    self.x.env[name] = value
                try:
                    proc = app.spawn()
                finally:
                    self.x.env = saved
                self.assertEqual(proc.wait(20), 1)
                with open(proc.err_path, encoding="utf-8") as err:
                    self.assertIn(message, err.read())


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]] + sys.argv[1:], verbosity=2)
