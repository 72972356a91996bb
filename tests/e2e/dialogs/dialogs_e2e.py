#!/usr/bin/env python3
"""End to end: the settings dialog and the about dialog of the real kaptor program, opened from
its tray menu in a private X session (Xvfb, openbox, trayer), in Japanese (DialogsTest) and in
English (EnglishTest, which also looks at the tray menu, an error report and the help).

    dialogs_e2e.py [unittest names...]      e.g. dialogs_e2e.py DialogsTest.test_about_dialog

Screenshots of both pages of the settings dialog and of the about dialog are kept as test
artefacts in <build>/tests/e2e/dialogs/artefacts/ and checked against the form data: the size
of each window and every caption rendered in the dialogs' font at its place (caption_check
explains how).
"""
import os
import re
import subprocess
import sys
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
sys.path.insert(0, os.path.join(HERE, "..", "app"))
sys.path.insert(0, HERE)
from kaptor_app import BUILD_DIR, KaptorTestCase, end_process, wait_until  # noqa: E402
import caption_check  # noqa: E402

HERE_IN_BUILD = os.path.join(BUILD_DIR, "tests", "e2e", "dialogs")
ARTEFACTS = os.path.join(HERE_IN_BUILD, "artefacts")
RENDERER = os.path.join(HERE_IN_BUILD, "kaptor-render-captions")

# Where a page of the settings dialog starts inside the window: the tab control sits 5 pixels
# in, and its frame and tab row come before the page. Places below are the form data's, and
# each kind of control says where in its place the caption's ink begins, give or take the
# style's own margins.
PAGE = (7, 31)


def label(x, y):
    """A label that sizes itself: the ink starts at its corner, below the line's ascent."""
    return lambda w, h: (x - 2, y - 1, x + 4, y + 9)


def check(x, y, width, height):
    """A check box: the ink starts after the box mark, centred on the control's height."""
    return lambda w, h: (x + 10, y - 3, x + 34, y + max(height - h, 0) + 3)


def title(x, y):
    """A radio group's caption, on its top edge."""
    return lambda w, h: (x - 1, y - 2, x + 16, y + 9)


def item(x, y, height, index, count):
    """Item index of a radio group: the items share the box below the caption in even rows."""
    caption = 17
    row = (height - caption - 5) // count
    top = y + caption + 1 + index * row
    return lambda w, h: (x + 10, top - 3, x + 36, top + max(row - h, 0) + 3)


def centred(x, y, width, height):
    """A button's caption or a centred line: around the middle of its place."""
    return lambda w, h: (x + (width - w) // 2 - 5, y - 2, x + (width - w) // 2 + 5,
                         y + max(height - h, 0) + 4)


def area(left, top, right, bottom):
    return lambda w, h: (left, top, right, bottom)


def moved(places, origin):
    ox, oy = origin
    return lambda w, h: tuple(v + (ox if i % 2 == 0 else oy)
                              for i, v in enumerate(places(w, h)))


SETTINGS_FRAME = [
    # (caption, pixel size, places in the window)
    ("保存", 12, area(5, 5, 60, 20)),
    ("ｷｬﾌﾟﾁｬ", 12, area(30, 5, 100, 20)),
    ("OK", 12, centred(187, 268, 75, 25)),
    ("キャンセル", 12, centred(267, 268, 75, 25)),
]
CAPTURE_PAGE = [
    # (caption, pixel size, places on the page)
    ("クリップボードと連携する", 12, check(24, 16, 281, 17)),
    ("画像を保存する", 12, check(36, 40, 281, 17)),
    ("テキストファイルを保存する", 12, check(36, 60, 281, 17)),
    ("キャプチャー範囲の設定", 12, title(16, 85)),
    ("フルスクリーン", 12, item(16, 85, 89, 0, 3)),
    ("アクティブウィンドウだけ", 12, item(16, 85, 89, 1, 3)),
    ("アクティブウィンドウのクライアント領域", 12, item(16, 85, 89, 2, 3)),
    ("キャプチャ時に音を鳴らす", 12, check(24, 184, 160, 17)),
    ("参照", 12, centred(324, 180, 41, 25)),
    ("カーソルを含める", 12, check(24, 204, 155, 17)),
]
SAVE_PAGE = [
    ("キャプチャData保存ディレクトリ", 12, label(24, 16)),
    ("参照", 12, centred(344, 29, 41, 25)),
    ("Jpeg画質", 12, label(210, 76)),
    ("※数値が大きいほど画質がよい", 12, label(210, 100)),
    ("ファイル形式", 12, title(16, 64)),
    ("Jpeg形式", 12, item(16, 64, 65, 0, 2)),
    ("Bmp形式", 12, item(16, 64, 65, 1, 2)),
    ("強制的に24bitBMPにする", 12, check(210, 120, 172, 17)),
    ("保存ファイル名", 12, title(16, 147)),
    ("yyyymmdd.nnn.Ext", 12, item(16, 147, 65, 0, 2)),
    ("Prefix + yyyymmdd.nnn.Ext", 12, item(16, 147, 65, 1, 2)),
    ("Ex.1. 19990621.001.Jpg", 12, label(210, 155)),
    ("Ex.2. Baseball19990621.001.Jpg", 12, label(210, 170)),
    ("Prefix", 12, label(210, 189)),
]
ABOUT = [
    # The centred lines keep their centre where the font needs a wider place.
    ("キャプチャーした画像を自動保存するツール", 13, centred(32, 15, 235, 13)),
    ("Kaptor for Windows", 13, centred(89, 40, 119, 13)),
    ("Version 1.04", 13, centred(113, 65, 71, 13)),
    ("Copyright (C) 2026 Kaptor developers", 13, centred(66, 90, 180, 13)),
    ("ホームページ", 12, label(20, 132)),
    ("https://kaptor.example/", 12, label(96, 132)),
    ("メール", 12, label(20, 156)),
    ("mailto:kaptor@example.org", 12, label(96, 156)),
    ("OK", 12, centred(112, 186, 74, 24)),
]
LINKS = ("https://kaptor.example/", "mailto:kaptor@example.org")


def captions(table, origin=(0, 0)):
    """A table as caption_check takes it, with places in window coordinates."""
    return [(text, size, text in LINKS, moved(places, origin)) for text, size, places in table]


class DialogShotsCase(KaptorTestCase):
    """Screenshots of the program's windows, checked for their captions."""

    def setUp(self):
        super().setUp()
        self.family, self.font_file = caption_check.dialog_font_file()
        self.renderer = RENDERER
        if not os.path.exists(RENDERER):
            raise FileNotFoundError(RENDERER + " is not built")
        os.makedirs(ARTEFACTS, exist_ok=True)

    # -- helpers -----------------------------------------------------------------------------
    def shoot(self, window, name):
        """A screenshot of the window's inside, kept as an artefact; returns it grey."""
        path = os.path.join(ARTEFACTS, name + ".png")
        subprocess.run(["import", "-window", str(window), path], env=self.x.env, check=True,
                       capture_output=True)
        return path, caption_check.load(path)

    def wait_rendered(self, window, name, captions, timeout=20):
        """Takes screenshots until every caption is found (the window may still be drawing);
        fails with the captions missing from the last one."""
        state = {}

        def found():
            path, image = self.shoot(window, name)
            state["path"] = path
            state["missing"] = caption_check.missing_captions(
                image, captions, self.renderer, self.x.env, self.font_file)
            return not state["missing"]
        try:
            wait_until(found, timeout, "the captions of " + name, interval=0.3)
        except AssertionError:
            self.fail("captions not rendered in %s (font %s): %s" % (
                state.get("path"), self.family, state.get("missing")))
        return state["path"]

    def assert_window(self, app, window, size):
        """The window's inside has the form's client size and is centred on the screen (the
        window manager adds its frame around it; an odd pixel left over goes right and down)."""
        x, y, w, h = app.geometry(window)
        self.assertEqual((w, h), size)
        sw, sh = app.screen_size()
        self.assertEqual((x, y), ((sw - w) // 2, (sh - h) // 2), (x, y, w, h))

    def click(self, app, window, x, y):
        app.run("xdotool", "mousemove", "--window", str(window), str(x), str(y), "click", "1")

    def stays_open(self, app, window, quiet=0.5):
        """True when the window is still mapped after quiet seconds."""
        deadline = time.monotonic() + quiet
        while time.monotonic() < deadline:
            if window not in app.windows(visible=True):
                return False
            time.sleep(0.05)
        return window in app.windows(visible=True)


class DialogsTest(DialogShotsCase):
    def test_settings_dialog_moves_the_save_folder(self):
        """From the tray menu: both pages as the form data says; a new save folder typed,
        OK, Yes to creating it; the next clipboard copy lands there and the settings file
        holds it at exit."""
        # No sound: the test machine has no sound card to play it on.
        app = self.app(settings={"Capture": {"ClipbrdAssociated": "1", "WavEnabled": "0"}})
        app.start()
        new_folder = os.path.join(app.dir, "NewSaves")

        app.choose("MenuItemConfig", linked=True)
        dialog = app.wait_box("Kaptorの設定")
        self.assert_window(app, dialog, (427, 300))
        # It opens on the capture page.
        self.wait_rendered(dialog, "settings-capture-page",
                           captions(SETTINGS_FRAME) + captions(CAPTURE_PAGE, PAGE))

        self.click(app, dialog, 25, 17)
        self.wait_rendered(dialog, "settings-save-page", captions(SAVE_PAGE, PAGE))

        # The tab row has the focus now; the next stop is the folder field.
        app.key("Tab", "ctrl+a")
        app.run("xdotool", "type", "--delay", "5", new_folder)
        app.key("Return")
        wait_until(lambda: dialog not in app.windows(visible=True), 10, "the dialog to close")

        question = app.wait_box("警告")
        self.shoot(question, "settings-question")
        app.close_box(question, key="Return")
        wait_until(lambda: os.path.isdir(new_folder), 10, "the new save folder")
        self.assertEqual(app.boxes("Kaptor"), [], "a message came after Yes: " + app.stderr_text())

        xclip = app.copy_text(b"copied after the dialog")
        try:
            files = app.wait_for_files(1, folder=new_folder)
        finally:
            xclip.terminate()
            xclip.wait(10)
        self.assertTrue(files[0].endswith(".txt"), files)
        with open(os.path.join(new_folder, files[0]), "rb") as saved:
            self.assertEqual(saved.read(), b"copied after the dialog\r\n")

        self.assertEqual(app.exit_by_menu(linked=True), 0)
        self.assertEqual(app.setting("Directory", "SaveFileDir"), new_folder)
        self.assertEqual(app.stderr_text(), "")

    def test_about_dialog_closes_with_enter_and_not_with_escape(self):
        """From the tray menu: the about dialog as the form data says, with both pictures;
        Escape leaves it open, Enter closes it, and the tool runs on."""
        app = self.app()
        app.start()
        app.choose("MenuItemVersion")
        dialog = app.wait_box("Kaptorのバージョン情報")
        self.assert_window(app, dialog, (298, 226))
        path = self.wait_rendered(dialog, "about", captions(ABOUT))

        pixels = caption_check_colours(path)
        camera = sum(1 for (x, y), c in pixels.items()
                     if 32 <= x < 64 and 40 <= y < 72 and c == (0, 255, 255))
        disk = sum(1 for (x, y), c in pixels.items()
                   if 242 <= x < 274 and 40 <= y < 72 and c == (0, 0, 128))
        self.assertGreater(camera, 100, "the application icon is missing")
        self.assertGreater(disk, 100, "the second picture is missing")

        app.run("xdotool", "windowactivate", "--sync", str(dialog))
        app.key("Escape")
        self.assertTrue(self.stays_open(app, dialog), "Escape closed the about dialog")
        app.key("Return")
        wait_until(lambda: dialog not in app.windows(visible=True), 10, "the dialog to close")
        self.assertTrue(app.running())
        self.assertEqual(app.exit_by_menu(), 0)

    def test_qt_own_texts_are_japanese(self):
        """Qt's own file dialog, opened by the sound file's browse button, speaks Japanese
        with the rest of the tool."""
        app = self.app(settings={"Capture": {"WavEnabled": "0"}})
        app.start()
        app.choose("MenuItemConfig")
        dialog = app.wait_box("Kaptorの設定")
        self.wait_rendered(dialog, "settings-capture-page-ja", captions(SETTINGS_FRAME))
        self.click(app, dialog, PAGE[0] + 324 + 20, PAGE[1] + 180 + 12)
        files = app.wait_box("開く")
        app.close_box(files, key="Escape")
        app.close_box(dialog, key="Escape")
        self.assertTrue(app.running())


# The English texts at the places of the form data. Where an English text is longer than its
# control, the control is wider in English: the two browse buttons.
BROWSE_WIDTH_EN = 53
SETTINGS_FRAME_EN = [
    ("Save", 12, area(5, 5, 60, 20)),
    ("Capture", 12, area(30, 5, 100, 20)),
    ("OK", 12, centred(187, 268, 75, 25)),
    ("Cancel", 12, centred(267, 268, 75, 25)),
    ("&Help", 12, centred(347, 268, 75, 25)),
]
CAPTURE_PAGE_EN = [
    ("Save clipboard copies", 12, check(24, 16, 281, 17)),
    ("Save pictures", 12, check(36, 40, 281, 17)),
    ("Save text files", 12, check(36, 60, 281, 17)),
    ("Capture area", 12, title(16, 85)),
    ("Full screen", 12, item(16, 85, 89, 0, 3)),
    ("Active window only", 12, item(16, 85, 89, 1, 3)),
    ("Client area of the active window", 12, item(16, 85, 89, 2, 3)),
    ("Sound on capture", 12, check(24, 184, 160, 17)),
    ("Browse", 12, centred(324, 180, BROWSE_WIDTH_EN, 25)),
    ("Include the cursor", 12, check(24, 204, 155, 17)),
]
SAVE_PAGE_EN = [
    ("Save folder", 12, label(24, 16)),
    ("Browse", 12, centred(344, 29, BROWSE_WIDTH_EN, 25)),
    ("JPEG quality", 12, label(210, 76)),
    ("Higher means better quality", 12, label(210, 100)),
    ("File format", 12, title(16, 64)),
    ("JPEG", 12, item(16, 64, 65, 0, 2)),
    ("BMP", 12, item(16, 64, 65, 1, 2)),
    ("Force 24-bit BMP", 12, check(210, 120, 172, 17)),
    ("File names", 12, title(16, 147)),
    ("Prefix + yyyymmdd.nnn.Ext", 12, item(16, 147, 65, 1, 2)),
    ("Prefix", 12, label(210, 189)),
]
ABOUT_EN = [
    ("Saves every capture automatically", 13, centred(32, 15, 235, 13)),
    ("Kaptor for Windows", 13, centred(89, 40, 119, 13)),
    ("Home page", 12, label(20, 132)),
    ("https://kaptor.example/", 12, label(96, 132)),
    ("Mail", 12, label(20, 156)),
    ("OK", 12, centred(112, 186, 74, 24)),
]
# The tray menu, in the application's font (size 0): each item's text starts in one column,
# somewhere down the menu.
MENU_EN = [(text, 0, area(18, 0, 40, 400)) for text in (
    "Save clipboard copies", "Save pictures", "Save text", "Full screen", "Active window",
    "Client area", "Save as JPEG", "Save as BMP", "Include the cursor", "Open the save folder",
    "&Settings...", "&Help", "&About Kaptor", "E&xit")]
JAPANESE = re.compile("[\u3000-\u30ff\u4e00-\u9fff\uff00-\uffef]")


class EnglishTest(DialogShotsCase):
    """The tool under an English locale: every window, menu and message in English."""
    SESSION_OPTIONS = {"tray": True, "lang": "en"}

    def test_tray_menu_is_english(self):
        app = self.app()
        app.start()
        menu = app.open_menu()
        self.wait_rendered(menu, "menu-en", captions(MENU_EN))
        app.key("Escape")
        self.assertEqual(app.exit_by_menu(), 0)

    def test_settings_dialog_is_english_and_fits_its_texts(self):
        """Both pages in English, nothing cut off, the browse buttons wider; Qt's own file
        dialog is English too."""
        app = self.app(settings={"Capture": {"WavEnabled": "0"}})
        app.start()
        app.choose("MenuItemConfig")
        dialog = app.wait_box("Kaptor Settings")
        self.assert_window(app, dialog, (427, 300))
        self.wait_rendered(dialog, "settings-capture-page-en",
                           captions(SETTINGS_FRAME_EN) + captions(CAPTURE_PAGE_EN, PAGE))
        self.click(app, dialog, PAGE[0] + 324 + 20, PAGE[1] + 180 + 12)
        files = app.wait_box("Open")
        app.close_box(files, key="Escape")
        self.click(app, dialog, 25, 17)
        self.wait_rendered(dialog, "settings-save-page-en", captions(SAVE_PAGE_EN, PAGE))
        app.close_box(dialog, key="Escape")
        self.assertTrue(app.running())

    def test_about_dialog_is_english(self):
        app = self.app()
        app.start()
        app.choose("MenuItemVersion")
        dialog = app.wait_box("About Kaptor")
        self.assert_window(app, dialog, (298, 226))
        self.wait_rendered(dialog, "about-en", captions(ABOUT_EN))
        app.close_box(dialog, key="Return")
        self.assertEqual(app.exit_by_menu(), 0)

    def test_error_report_and_help_are_english(self):
        """A missing help file is reported in English, in the box and on stderr; with the
        English help there, the help window opens it, and the Japanese one is not needed."""
        bare = self.app(help_file=False)
        bare.start()
        bare.choose("MenuItemHelp")
        box = bare.wait_box("Kaptor")
        message = "Cannot open the help file %s." % os.path.join(bare.dir, "Kaptor.en.hlp")
        wait_until(lambda: message in bare.stderr_text(), 10, "the report on stderr")
        self.wait_rendered(box, "error-en", captions(
            [("Cannot open the help file", 0, area(0, 0, 120, 80))]))
        bare.close_box(box)
        self.assertEqual(bare.exit_by_menu(), 0)
        self.assertEqual(bare.stderr_text(), "kaptor: " + message + "\n")

        app = self.app()
        os.remove(os.path.join(app.dir, "Kaptor.hlp"))
        app.start()
        app.choose("MenuItemHelp")
        window = app.wait_box("Kaptor Help")
        app.close_box(window, key="Escape")
        self.assertEqual(app.boxes("Kaptor"), [], app.stderr_text())
        self.assertEqual(app.exit_by_menu(), 0)
        self.assertEqual(app.stderr_text(), "")

    def test_the_advice_for_a_held_print_key_is_english(self):
        app = self.app(settings={"Capture": {"WavEnabled": "0"}})
        holder = app.hold_print_key()
        try:
            app.start()
            box = app.wait_box("Kaptor")
            wait_until(lambda: "kaptor --capture" in app.stderr_text(), 10, "the advice")
            self.assertIn("\nkaptor: The desktop (or another program) holds Print Screen. Release "
                          "it in the desktop's keyboard settings", app.stderr_text())
            app.close_box(box)
            self.assertEqual(app.exit_by_menu(), 0)
        finally:
            end_process(holder)

    def test_command_line_help_is_english(self):
        app = self.app()
        code, out, err = app.command("--help")
        self.assertEqual((code, err), (0, ""))
        self.assertIn("\nKaptor - Saves every capture automatically\n", out)
        self.assertIn('"Save clipboard copies" is on)', out)
        self.assertIn('as its menu\'s\n                  "Settings..." does', out)
        self.assertIn('as its menu\'s "Exit" does', out)
        self.assertIsNone(JAPANESE.search(out), out)
        code, out, err = app.command("--capture=all")
        self.assertEqual((code, out), (2, ""))
        self.assertRegex(err, r"^kaptor: unknown capture area 'all' \(full, window or client\)\n"
                              r"usage: kaptor \[--capture")

    def test_a_back_end_error_is_in_the_language(self):
        """The X11 back end's error without a display, in each language; an empty DISPLAY is
        said to be unset, as a missing one is."""
        cases = [
            ("en", {"DISPLAY": ""}, "kaptor: Cannot connect to the X11 display (DISPLAY is not set)"),
            ("en", {"DISPLAY": ":9876"}, "kaptor: Cannot connect to the X11 display :9876"),
            ("ja", {"DISPLAY": None}, "kaptor: X11 ディスプレイ (DISPLAY 未設定) に接続できません"),
        ]
        for lang, variables, line in cases:
            with self.subTest(lang=lang, variables=variables):
                app = self.app(env={"KAPTOR_LANG": lang, "KAPTOR_PLATFORM": "x11", **variables})
                code, out, err = app.command()
                self.assertEqual(code, 1, err)
                self.assertIn(line + "\n", err)

    def test_the_capture_command_is_english(self):
        app = self.app()
        for args in (("--capture",), ("--quit",)):
            with self.subTest(args=args):
                code, out, err = app.command(*args)
                self.assertEqual((code, out), (1, ""))
                self.assertRegex(err, r"^kaptor: no Kaptor is running for this user \(nothing "
                                      r"answers at .*/KaptorCapture\); start Kaptor first\n$")
        # The running tool's note of a socket path it cannot use, and the command's refusal.
        decoy = os.path.join(self.x.dir, "decoy")
        open(decoy, "w").close()
        os.symlink(decoy, app.socket_path())
        app.start()
        line = ("kaptor: kaptor --capture is off: " + app.socket_path() +
                " is not a socket of this user; remove it to use kaptor --capture\n")
        wait_until(lambda: line in app.stderr_text(), 10, "the note on stderr")
        code, _, err = app.command("--capture")
        self.assertEqual((code, err),
                         (1, "kaptor: " + app.socket_path() + " is not a socket; nothing was sent\n"))
        self.assertEqual(app.exit_by_menu(), 0)

    def test_the_locale_chooses_the_language(self):
        """Without KAPTOR_LANG the first of LC_ALL, LC_MESSAGES and LANG that is set decides,
        as the real program reads them."""
        english = "\nKaptor - Saves every capture automatically\n"
        japanese = "\nKaptor - キャプチャーした画像を自動保存するツール\n"
        cases = [
            ({"LANG": "ja_JP.UTF-8"}, japanese),
            ({"LANG": "C"}, english),
            ({"LANG": "en_US.UTF-8"}, english),
            ({"LC_ALL": "C.UTF-8", "LANG": "ja_JP.UTF-8"}, english),
            ({"LC_MESSAGES": "ja_JP.UTF-8", "LANG": "C"}, japanese),
            ({"LANG": "ja_JP.UTF-8", "KAPTOR_LANG": "en"}, english),
            ({"LANG": "C", "KAPTOR_LANG": "ja"}, japanese),
        ]
        for variables, description in cases:
            with self.subTest(variables):
                unset = {"KAPTOR_LANG": None, "LC_ALL": None, "LC_MESSAGES": None, "LANG": None}
                app = self.app(env={**unset, **variables})
                code, out, err = app.command("--help")
                self.assertEqual((code, err), (0, ""))
                self.assertIn(description, out)


def caption_check_colours(path):
    """{(x, y): (r, g, b)} of a screenshot file."""
    out = subprocess.run(["convert", path, "-depth", "8", "-format", "%w %h\n", "-write",
                          "info:-", "rgb:-"], capture_output=True, check=True).stdout
    head, _, data = out.partition(b"\n")
    width, height = map(int, head.split())
    return {(i % width, i // width): tuple(data[i * 3:i * 3 + 3]) for i in range(width * height)}


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]] + sys.argv[1:], verbosity=2)
