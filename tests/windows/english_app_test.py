#!/usr/bin/env python3
"""kaptor.exe in English under Wine, end to end, in the sessions of app_test.py (a Wine prefix
of the test's own, with Wine's own fonts, on a private Xvfb with openbox and trayer).

The tray menu's texts are looked for on the screen, drawn as the menu draws them (another
process's menu cannot be read under Wine); the dialogs' texts are read from their controls,
and every text must be English, with no Japanese character left. Screenshots of the menu, both
pages of the settings dialog, the about dialog and an error report are left in
KAPTOR_SCREENSHOTS when that is set.
"""
import os
import re
import subprocess
import unittest

# The folder of the prefixes, which app_test's prefix needs before its first run.
os.makedirs(os.path.dirname(os.environ["KAPTOR_WINE_TEMPLATE"]), exist_ok=True)
from app_test import (BMP, CA, CLIPBOARD, CONFIG, CURSOR, EXIT, HELP, PAGE_CAPTURE,  # noqa: E402
                      PAGE_SAVE, PICSAVE, VERSION,
                      KaptorOnWine, wait_for)

CONFIG_TITLE = "Kaptor Settings"
VERSION_TITLE = "About Kaptor"
TAB_CONTROL = 100
MESSAGE_TEXT = 0xFFFF  # the static of a message box that holds its text
JAPANESE = re.compile("[\u3000-\u30ff\u4e00-\u9fff\uff00-\uffef]")

# The tray menu from top to bottom; the accelerators' & are not drawn.
MENU = ["Save clipboard copies", "Save pictures", "Save text", "Full screen", "Active window",
        "Client area", "Save as JPEG", "Save as BMP", "Save as PNG", "Include the cursor",
        "Open the save folder", "&Settings...", "&Help", "&About Kaptor", "E&xit"]
# The settings dialog's controls (TKaptorConfigForm::TId) with their English texts.
SAVE_PAGE = {1000: "Save folder", 1002: "Browse", 1003: "JPEG quality",
             1006: "Higher means better quality", 1007: "File format", 1008: "JPEG",
             1009: "BMP", 1010: "PNG", 1011: "Force 24-bit BMP", 1012: "File names",
             1013: "yyyymmdd.nnn.Ext", 1014: "Prefix + yyyymmdd.nnn.Ext",
             1015: "Ex.1. 19990621.001.Jpg", 1016: "Ex.2. Baseball19990621.001.Jpg",
             1017: "Prefix"}
CAPTURE_PAGE = {1019: "Save clipboard copies", 1020: "Capture area", 1021: "Full screen",
                1022: "Active window only", 1023: "Client area of the active window",
                1024: "Save text files", 1025: "Save pictures", 1026: "Sound on capture",
                1028: "Browse", 1029: "Include the cursor"}
BUTTONS = {1: "OK", 2: "Cancel", 9: "&Help"}
ABOUT = {1: "OK", 1100: "Saves every capture automatically", 1102: "Kaptor for Windows",
         1107: "Home page", 1109: "Mail"}


def load_tests(loader, tests, pattern):
    """Only this file's tests: app_test's own run from their own file."""
    return unittest.TestSuite(KaptorInEnglish(name) for name in sorted(vars(KaptorInEnglish))
                              if name.startswith("test"))


class KaptorInEnglish(KaptorOnWine):
    # The system's own fonts, as a user of another language has them: no Japanese Gothic that
    # would draw a path's backslashes as yen signs.
    JAPANESE_FONTS = False

    def setUp(self):
        super().setUp()
        self.env["KAPTOR_LANG"] = "en"

    def controls(self, title):
        """{id: (class, visible, text)} of every control of the window and its pages."""
        status, out = self.driver("controls", title)
        self.assertEqual(status, 0, title)
        found = {}
        for line in out.splitlines():
            id_, class_, visible, text = (line.rstrip("\r").split(" ", 3) + [""])[:4]
            found[int(id_)] = (class_, visible == "1", text)
        return found

    def assert_english(self, controls, expected):
        texts = {id_: text for id_, (_, _, text) in controls.items()}
        self.assertEqual({id_: texts.get(id_) for id_ in expected}, expected)
        japanese = {id_: text for id_, text in texts.items() if JAPANESE.search(text)}
        self.assertEqual(japanese, {})

    def test_the_tray_menu_is_english(self):
        self.start()
        self.driver("tray", "513", check=True)
        wait_for(lambda: self.driver("menu")[0] == 0, 20, "the menu", error=AssertionError)
        _, rect = self.driver("menu")
        left, top, right, bottom = map(int, rect.split())
        places = {}
        for text in MENU:
            # Drawn once the menu has painted itself.
            status, out = wait_for(lambda: (lambda found: found if found[0] == 0 else None)(
                self.driver("menutext", text)), 20, "%r in the menu" % text,
                error=AssertionError)
            places[text] = tuple(map(int, out.split()))
        self.shot("menu-en.png")
        # Each text in one column inside the menu (the ink of an "A" begins a pixel earlier),
        # in the menu's order.
        columns = [x for x, _ in places.values()]
        self.assertLessEqual(max(columns) - min(columns), 1, places)
        rows = [places[text][1] for text in MENU]
        self.assertEqual(rows, sorted(rows), places)
        self.assertTrue(left < min(columns) < right and top < rows[0] and rows[-1] < bottom,
                        (rect, places))
        for japanese in ("ClipBoard連携", "設定(&C)", "終了(&X)"):
            self.assertNotEqual(self.driver("menutext", japanese)[0], 0, japanese)
        self.driver("closemenu", check=True)

    def menu_looks(self, shot):
        """{text: (marked, greyed)} of the tray menu's items, opened and closed again."""
        subprocess.run(["xdotool", "mousemove", "600", "300"], env=self.x.env, check=True)
        self.driver("tray", "513", check=True)
        wait_for(lambda: self.driver("menu")[0] == 0, 20, "the menu", error=AssertionError)
        # The pointer off the menu: no item is highlighted.
        subprocess.run(["xdotool", "mousemove", "300", "100"], env=self.x.env, check=True)
        looks = {}
        for text in MENU:
            status, out = wait_for(lambda: (lambda found: found if found[0] == 0 else None)(
                self.driver("menuitem", text)), 20, "%r in the menu" % text,
                error=AssertionError)
            _, _, marked, greyed = out.split()
            looks[text] = (marked == "1", greyed == "1")
        self.shot(shot)
        self.driver("closemenu", check=True)
        wait_for(lambda: self.driver("menu")[0] != 0, 20, "the menu closed",
                 error=AssertionError)
        return looks

    def test_the_tray_menu_marks_and_greys_its_items_as_the_settings_are(self):
        self.start()
        marked = {"Save pictures", "Save text", "Full screen", "Save as JPEG"}
        greyed = {"Save pictures", "Save text"}
        self.assertEqual(self.menu_looks("menu-marks-before-en.png"),
                         {text: (text in marked, text in greyed) for text in MENU})
        for command in (CLIPBOARD, PICSAVE, CA, BMP, CURSOR):
            self.driver("command", str(command), check=True)
        self.wait_settings(ClipbrdAssociated="1", PictureSave="0", CaptureAreaIndex="2",
                           SaveFileType="1", IncludeCursor="1")
        marked = {"Save clipboard copies", "Save text", "Client area", "Save as BMP",
                  "Include the cursor"}
        self.assertEqual(self.menu_looks("menu-marks-after-en.png"),
                         {text: (text in marked, False) for text in MENU})

    def test_both_pages_of_the_settings_dialog_are_english(self):
        self.start()
        self.driver("command", str(CONFIG), check=True)
        self.wait_window(CONFIG_TITLE)
        self.shot("settings-capture-en.png")
        status, tabs = self.driver("tabs", CONFIG_TITLE, str(TAB_CONTROL))
        self.assertEqual((status, tabs.split()), (0, ["Save", "Capture"]))
        controls = self.controls(CONFIG_TITLE)
        self.assertTrue(controls[PAGE_CAPTURE][1], "the capture page is not showing")
        self.assert_english(controls, {**SAVE_PAGE, **CAPTURE_PAGE, **BUTTONS})
        # The first tab, pressed as a user does, shows the other page.
        _, out = self.driver("control", CONFIG_TITLE, str(TAB_CONTROL))
        tab_left, tab_top = map(int, out.split(" ")[3:5])
        subprocess.run(["xdotool", "mousemove", str(tab_left + 15), str(tab_top + 10),
                        "click", "1"], env=self.x.env, check=True)
        wait_for(lambda: self.controls(CONFIG_TITLE)[PAGE_SAVE][1], 20, "the save page",
                 error=AssertionError)
        self.shot("settings-save-en.png")
        self.driver("click", CONFIG_TITLE, "2", check=True)  # Cancel
        self.wait_window(CONFIG_TITLE, shown=False)

    def test_the_about_dialog_is_english(self):
        self.start()
        self.driver("command", str(VERSION), check=True)
        self.wait_window(VERSION_TITLE)
        self.shot("about-en.png")
        self.assert_english(self.controls(VERSION_TITLE), ABOUT)
        self.driver("click", VERSION_TITLE, "1", check=True)
        self.wait_window(VERSION_TITLE, shown=False)

    def test_an_error_report_is_english_in_its_box_and_on_stderr(self):
        # A folder no file can be made in, whoever runs the test.
        self.write_ini("[Directory]\r\nSaveFileDir=Z:\\proc\r\nSaveFileType=1\r\n"
                       "[Capture]\r\nWavEnabled=0\r\nCaptureAreaIndex=0\r\n")
        self.start()
        self.driver("hotkey", check=True)
        report = re.compile(r"Cannot create the file Z:\\proc\\\d{8}\.\d{3}\.Bmp\.$")
        wait_for(lambda: self.report_shown(report), 30, "the error report",
                 error=AssertionError)
        self.shot("error-en.png")
        with open(os.path.join(self.dir, "kaptor.err"), encoding="utf-8") as f:
            self.assertRegex(f.read(), r"^kaptor: Cannot create the file Z:\\proc\\\d{8}\.\d{3}"
                                       r"\.Bmp\.\r?\n$")
        self.close_report(report)

    def close_report(self, pattern):
        """Return pressed on the one message box there is, as a user would; it closes."""
        box = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Kaptor$"],
                             env=self.x.env, capture_output=True, text=True).stdout.split()
        self.assertEqual(len(box), 1, box)
        subprocess.run(["xdotool", "windowactivate", "--sync", box[0], "key", "Return"],
                       env=self.x.env, check=True)
        wait_for(lambda: not self.report_shown(pattern), 20, "the report closed",
                 error=AssertionError)

    def report_shown(self, pattern):
        """The open message box's text matches pattern."""
        status, out = self.driver("controls", "Kaptor")
        return status == 0 and any(
            pattern.match(line.split(" ", 3)[-1].rstrip("\r")) for line in out.splitlines()
            if line.startswith("%d " % MESSAGE_TEXT))

    def test_a_capture_command_reports_a_folder_given_with_slashes_in_windows_form(self):
        # The user's folder is stored with "/"; the file made in it is named with "\" only,
        # and the stored value stays as the user wrote it.
        self.write_ini("[Directory]\r\nSaveFileDir=Z:/proc/\r\nSaveFileType=1\r\n"
                       "[Capture]\r\nWavEnabled=0\r\nCaptureAreaIndex=0\r\n")
        self.start()
        answer = subprocess.run(["wine", os.path.join(self.app, "kaptor.exe"), "--capture"],
                                env=self.env, capture_output=True, timeout=60)
        self.assertEqual((answer.returncode, answer.stdout, answer.stderr), (0, b"", b""))
        report = re.compile(r"Cannot create the file Z:\\proc\\\d{8}\.\d{3}\.Bmp\.$")
        wait_for(lambda: self.report_shown(report), 30, "the error report",
                 error=AssertionError)
        with open(os.path.join(self.dir, "kaptor.err"), encoding="utf-8") as f:
            self.assertRegex(f.read(), r"^kaptor: Cannot create the file Z:\\proc\\\d{8}"
                                       r"\.\d{3}\.Bmp\.\r?\n$")
        self.close_report(report)
        self.driver("command", str(EXIT), check=True)
        self.proc.wait(30)
        self.assertEqual(self.settings()["SaveFileDir"], "Z:/proc/")

    def test_help_opens_the_english_help_file(self):
        self.start()
        self.driver("command", str(HELP), check=True)
        wait_for(lambda: os.path.exists(self.opened), 30, "the browser started",
                 error=AssertionError)
        with open(self.opened, encoding="utf-8") as f:
            address = f.read().strip()
        self.assertTrue(address.startswith("file:///"), address)
        self.assertTrue(address.endswith("/Kaptor.en.hlp"), address)

    def test_the_user_interface_language_chooses_the_texts_of_help(self):
        """Wine gives GetUserDefaultUILanguage from LC_ALL; KAPTOR_LANG overrides it."""
        english = "usage: kaptor [--capture[=full|window|client] | --settings | --quit"
        japanese = "使い方: kaptor [--capture[=full|window|client] | --settings | --quit"
        cases = [
            ({"LC_ALL": "C"}, english),
            ({"LC_ALL": "en_US.UTF-8"}, english),
            ({"LC_ALL": "ja_JP.UTF-8"}, japanese),
            ({"LC_ALL": "ja_JP.UTF-8", "KAPTOR_LANG": "en"}, english),
            ({"LC_ALL": "C", "KAPTOR_LANG": "ja"}, japanese),
        ]
        for variables, first_line in cases:
            with self.subTest(**variables):
                env = {name: value for name, value in self.env.items()
                       if name not in ("LANG", "LC_ALL", "LC_MESSAGES", "KAPTOR_LANG")}
                env.update(variables)
                out = subprocess.run(["wine", os.path.join(self.app, "kaptor.exe"), "--help"],
                                     env=env, capture_output=True, timeout=60)
                self.assertEqual(out.returncode, 0)
                text = out.stdout.decode("utf-8")
                self.assertTrue(text.startswith(first_line), text)
                if first_line == english:
                    self.assertIsNone(JAPANESE.search(text), text)


if __name__ == "__main__":
    unittest.main(verbosity=2)
