#!/usr/bin/env python3
"""kaptor.exe end to end under Wine, on a private Xvfb with openbox and trayer.

Each test copies a Wine prefix of its own (made once per build from the unit tests' template,
with CJK font substitutes so Japanese is readable (the English tests have the system's own
fonts), and the web and mail addresses and folders handed to our driver so that the shell's
opening of a link or a folder is seen), copies kaptor.exe with its help files into a folder of
its own, starts it, and drives it as a user would (xdotool on the tray icon) and through
kaptor_driver.exe (the window messages a user's actions and the system send: menu commands,
WM_ENDSESSION; the dialogs' controls). Screenshots of the menu and the settings dialog are left
in KAPTOR_SCREENSHOTS when that is set.
"""
import configparser
import fcntl
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest

from processes import end_process, wait_for
from screen_test import read_ppm
from xsession import XSession

BUILD = os.environ["KAPTOR_BUILD_DIR"]
SOURCE = os.environ["KAPTOR_SOURCE_DIR"]
HERE = os.path.dirname(os.path.abspath(__file__))
TEMPLATE = os.environ["KAPTOR_WINE_TEMPLATE"]
EXE = os.path.join(BUILD, "frontends", "win32", "shell", "kaptor.exe")
DRIVER = os.path.join(BUILD, "tests", "windows", "kaptor_driver.exe")
SHOTS = os.environ.get("KAPTOR_SCREENSHOTS")

# The main window's commands (TKaptorMainForm::TCommand): marked items are 100 + TMenuItem.
CLIPBOARD, PICSAVE, TEXTSAVE, FS, AW, CA, JPEG, BMP, PNG, CURSOR = range(100, 110)
OPEN_FOLDER, CONFIG, HELP, VERSION, EXIT = range(200, 205)
# The settings dialog's controls (TKaptorConfigForm::TId).
PAGE_SAVE, PAGE_CAPTURE = 101, 102
(LABEL1, DIR_EDIT, DIR_BUTTON, LABEL_JPEGQ, SPIN_JPEGQ, SPIN_BUTTON, LABEL3, GROUP_SAVE,
 SAVE_JPEG, SAVE_BMP, SAVE_PNG, COLOR_MODE, GROUP_NAME, NAME0, NAME1, LABEL5, LABEL6, LABEL4, PREFIX,
 CAPTURE_CHECK, GROUP_CAPTURE, CAPTURE_FS, CAPTURE_AW, CAPTURE_CA, TEXT_SAVE_CHECK,
 PICTURE_SAVE_CHECK, WAV_CHECK, WAV_EDIT, WAV_BUTTON, CURSOR_CHECK) = range(1000, 1030)
HELP_BUTTON = 9
# The system's open-file dialog: its captions in either language, and its file name box.
OPEN_TITLES = ("Open", "開く")
FILE_NAME = 1148
URL_LABEL1 = 1108
CONFIG_TITLE = "Kaptorの設定"
VERSION_TITLE = "Kaptorのバージョン情報"
# The message boxes: the plain one and the warning question, and their buttons.
PLAIN_TITLE = "Kaptor"
WARNING_TITLE = "警告"
ID_OK, ID_YES, ID_NO = 1, 6, 7
ASK_CREATE = "ディレクトリが存在しません。新しく作成しますか?"
CANNOT_CREATE = "ディレクトリを作成できません"
FOLDER_UNCHANGED = "保存ディレクトリは変更されませんでした"
NOT_WAVE = "音を鳴らすファイルがWave形式ではありません"

# The system's fonts answered with a Japanese Gothic, as on a Japanese system: Wine's own
# Tahoma has no Japanese glyphs.
JAPANESE_FONTS = r"""
[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes]
"MS Shell Dlg"="IPAPGothic"
"MS Shell Dlg 2"="IPAPGothic"
"Tahoma"="IPAPGothic"
"MS UI Gothic"="IPAPGothic"
"ＭＳ Ｐゴシック"="IPAPGothic"
"""
REG = r"""REGEDIT4

[HKEY_CLASSES_ROOT\http\shell\open\command]
@="\"C:\\kaptor-test\\kaptor_driver.exe\" record C:\\kaptor-test\\opened.txt \"%1\""

[HKEY_CLASSES_ROOT\https\shell\open\command]
@="\"C:\\kaptor-test\\kaptor_driver.exe\" record C:\\kaptor-test\\opened.txt \"%1\""

[HKEY_CLASSES_ROOT\mailto\shell\open\command]
@="\"C:\\kaptor-test\\kaptor_driver.exe\" record C:\\kaptor-test\\opened.txt \"%1\""

[HKEY_CLASSES_ROOT\Directory\shell\open\command]
@="\"C:\\kaptor-test\\kaptor_driver.exe\" record C:\\kaptor-test\\opened.txt \"%1\""

[HKEY_CLASSES_ROOT\Folder\shell\open\command]
@="\"C:\\kaptor-test\\kaptor_driver.exe\" record C:\\kaptor-test\\opened.txt \"%1\""
"""


def wine_env(prefix, display_env):
    env = dict(display_env)
    env.update(WINEPREFIX=prefix, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=",
               KAPTOR_LANG="ja")
    return env


def app_template(japanese_fonts=True):
    """The unit tests' prefix with the test's registry and driver, made once per build; with
    japanese_fonts, the system's fonts are a Japanese Gothic (else Wine's own, as on a system
    in another language)."""
    made = TEMPLATE + ("-app" if japanese_fonts else "-app-plain")
    os.makedirs(os.path.dirname(made), exist_ok=True)
    with open(made + ".lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if os.path.exists(os.path.join(made, ".kaptor-ready")):
            return made
        # wine-run makes the unit tests' template when it is missing.
        subprocess.run([os.path.join(HERE, "wine-run"), DRIVER, "none"], env=dict(
            os.environ, KAPTOR_WINE_TEMPLATE=TEMPLATE), capture_output=True, timeout=300)
        shutil.rmtree(made, ignore_errors=True)
        shutil.copytree(TEMPLATE, made, symlinks=True)
        test_folder = os.path.join(made, "drive_c", "kaptor-test")
        os.makedirs(test_folder, exist_ok=True)
        shutil.copy(DRIVER, test_folder)
        reg = os.path.join(made, "kaptor-test.reg")
        with open(reg, "w", encoding="utf-8") as f:
            f.write(REG + (JAPANESE_FONTS if japanese_fonts else ""))
        env = dict(os.environ, WINEPREFIX=made, WINEDEBUG="-all",
                   WINEDLLOVERRIDES="mscoree,mshtml=")
        env.pop("DISPLAY", None)
        subprocess.run(["wine", "regedit", "/S", reg], env=env, check=True, timeout=120,
                       capture_output=True)
        subprocess.run(["wineserver", "-w"], env=env, timeout=120)
        open(os.path.join(made, ".kaptor-ready"), "w").close()
    return made


class KaptorOnWine(unittest.TestCase):
    x = None
    JAPANESE_FONTS = True

    @classmethod
    def setUpClass(cls):
        cls.template = app_template(cls.JAPANESE_FONTS)
        cls.x = XSession(wm=True, tray=True)
        cls.x.start()

    @classmethod
    def tearDownClass(cls):
        cls.x.stop()

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="kaptor-wine-app-")
        self.prefix = os.path.join(self.dir, "prefix")
        subprocess.run(["cp", "-al", self.template, self.prefix], check=True)
        for name in os.listdir(self.template):
            if name.endswith(".reg"):
                os.remove(os.path.join(self.prefix, name))
                shutil.copy(os.path.join(self.template, name), self.prefix)
        self.app = os.path.join(self.dir, "app")
        os.makedirs(self.app)
        shutil.copy(EXE, self.app)
        for help_file in ("Kaptor.hlp", "Kaptor.en.hlp"):
            shutil.copy(os.path.join(SOURCE, "resources", help_file), self.app)
        self.env = wine_env(self.prefix, self.x.env)
        self.opened = os.path.join(self.prefix, "drive_c", "kaptor-test", "opened.txt")
        self.ini = os.path.join(self.app, "kaptor.ini")
        self.proc = None
        self.err = None

    def tearDown(self):
        if self.proc is not None and self.proc.poll() is None:
            self.driver("command", str(EXIT))
            try:
                self.proc.wait(20)
            except subprocess.TimeoutExpired:
                end_process(self.proc)
        if self.err is not None:
            self.err.close()
        subprocess.run(["wineserver", "-k"], env=self.env, capture_output=True)
        subprocess.run(["wineserver", "-w"], env=self.env, capture_output=True, timeout=60)
        shutil.rmtree(self.dir, ignore_errors=True)

    # -- helpers ----------------------------------------------------------------------------

    def write_ini(self, text):
        with open(self.ini, "w", encoding="utf-8", newline="") as f:
            f.write(text)

    def settings(self):
        parser = configparser.ConfigParser(strict=False, interpolation=None)
        parser.optionxform = str
        with open(self.ini, encoding="utf-8", errors="replace") as f:
            parser.read_string(f.read())
        return {key: value for section in parser.sections()
                for key, value in parser.items(section)}

    def driver(self, *argv, check=False):
        out = subprocess.run(["wine", DRIVER, *argv], env=self.env, capture_output=True,
                             timeout=60)
        if check and out.returncode != 0:
            raise AssertionError("kaptor_driver %s: %d" % (" ".join(argv), out.returncode))
        return out.returncode, out.stdout.decode("utf-8", "replace").strip()

    def start(self):
        self.err = open(os.path.join(self.dir, "kaptor.err"), "wb")
        self.proc = subprocess.Popen(["wine", os.path.join(self.app, "kaptor.exe")],
                                     cwd=self.app, env=self.env, stdout=subprocess.DEVNULL,
                                     stderr=self.err)
        self.icon = wait_for(self.docked_icon, 60, "the tray icon in trayer",
                             error=AssertionError)
        wait_for(lambda: self.driver("command", "0")[0] == 0, 30,
                 "the main window", error=AssertionError)

    def docked_icon(self):
        """Wine's window of the icon inside trayer as (left, top, width, height), or None."""
        line = re.compile(r'\s*0x[0-9a-f]+ .*\("explorer\.exe" "explorer\.exe"\)\s+(\d+)x(\d+)'
                          r"\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+)")
        for window in self.x.tray_owner():
            tree = subprocess.run(["xwininfo", "-id", window, "-tree"], env=self.x.env,
                                  capture_output=True, text=True).stdout
            for text in tree.splitlines():
                found = line.match(text)
                if found:
                    width, height, left, top = map(int, found.groups())
                    if 1 < width <= 64 and 1 < height <= 64:
                        return left, top, width, height
        return None

    def control(self, id_, title=CONFIG_TITLE):
        """(enabled, checked, visible, text) of a control of the dialog."""
        status, out = self.driver("control", title, str(id_))
        self.assertEqual(status, 0, "control %d of %s" % (id_, title))
        fields = out.split(" ", 7)
        return (fields[0] == "1", fields[1] == "1", fields[2] == "1",
                fields[7] if len(fields) > 7 else "")

    def shot(self, name):
        if SHOTS:
            os.makedirs(SHOTS, exist_ok=True)
            self.x.screenshot(os.path.join(SHOTS, name))

    def wait_window(self, title, shown=True):
        return wait_for(lambda: (self.driver("window", title)[0] == 0) == shown, 30,
                        "%s %s" % (title, "shown" if shown else "gone"), error=AssertionError)

    def wait_settings(self, **expected):
        def matches():
            try:
                values = self.settings()
            except (OSError, configparser.Error):
                return False
            return all(values.get(key) == value for key, value in expected.items())
        wait_for(matches, 20, "settings %s" % expected, error=AssertionError)

    def wine_path(self, path):
        drive_c = os.path.join(self.prefix, "drive_c") + os.sep
        if path.startswith(drive_c):
            return "C:\\" + path[len(drive_c):].replace("/", "\\")
        return "Z:" + path.replace("/", "\\")

    def message(self, title):
        """The text of the visible message box captioned title, or None."""
        status, out = self.driver("msgbox", title)
        return out if status == 0 else None

    def answer(self, title, text, button):
        """Waits for the box captioned title to show text, and presses its button."""
        wait_for(lambda: self.message(title) == text, 30, "the box %s: %s" % (title, text),
                 error=AssertionError)
        self.shot("box-%d.png" % button)
        self.driver("press", title, str(button), check=True)
        wait_for(lambda: self.message(title) != text, 30, "the box %s gone" % text,
                 error=AssertionError)

    def wait_opened(self, what):
        """The addresses the shell opened, once a whole line has been written."""
        def written():
            try:
                with open(self.opened, encoding="utf-8") as f:
                    text = f.read()
            except OSError:
                return None
            return text if text.endswith("\n") else None
        return wait_for(written, 30, what, error=AssertionError)

    @staticmethod
    def saved(folder):
        """The files saved into folder, without those still being written (".kaptor-*")."""
        return [name for name in os.listdir(folder) if not name.startswith(".")]

    def open_settings(self):
        self.driver("command", str(CONFIG), check=True)
        self.wait_window(CONFIG_TITLE)

    def ok_settings(self):
        self.driver("click", CONFIG_TITLE, "1", check=True)
        self.wait_window(CONFIG_TITLE, shown=False)

    def picker(self):
        """The names of the folder picker's selected folder and those above it, or None."""
        status, out = self.driver("picker", CONFIG_TITLE)
        return out.splitlines() if status == 0 else None

    def windows_of_taskbar(self):
        """X windows that a taskbar would list: not skip-taskbar, managed by openbox."""
        out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "Kaptor"],
                             env=self.x.env, capture_output=True, text=True).stdout.split()
        return out

    # -- tests ------------------------------------------------------------------------------

    def test_the_program_carries_its_manifest_and_icons(self):
        """kaptor.exe itself declares per-monitor DPI awareness (v2) and common controls 6, and
        holds its icons: what Windows reads from the file before any of our code runs."""
        status, out = self.driver("resources", os.path.join(self.app, "kaptor.exe"))
        self.assertEqual(status, 0, out)
        self.assertIn("<dpiAwareness", out)
        self.assertRegex(out, r"<dpiAwareness[^>]*>\s*PerMonitorV2\s*</dpiAwareness>")
        self.assertRegex(out, r'name="Microsoft\.Windows\.Common-Controls"\s+version="6\.0\.0\.0"')
        self.assertRegex(out, r'requestedExecutionLevel level="asInvoker"')
        icons = set(re.findall(r"^icon (\w+)", out, re.M))
        self.assertLessEqual({"MAINICON", "TRAYDIRECT", "TRAYLINKED", "ABOUTDISK"}, icons, out)

    def test_docks_in_the_tray_without_a_window_and_a_second_start_ends_at_once(self):
        self.start()
        self.assertEqual(self.windows_of_taskbar(), [], "a visible window named Kaptor")
        started = time.monotonic()
        second = subprocess.run(["wine", os.path.join(self.app, "kaptor.exe")], cwd=self.app,
                                env=self.env, capture_output=True, timeout=60)
        self.assertEqual(second.returncode, 0)
        self.assertLess(time.monotonic() - started, 20)
        self.assertIsNotNone(self.docked_icon())
        self.assertEqual(self.proc.poll(), None, "the first instance ended")

    def test_left_and_right_press_open_the_menu_at_the_cursor(self):
        # Under Wine a press made with xdotool on the icon in trayer does not reach the icon's
        # window; the shell's notification of the press is sent as the shell sends it.
        self.start()
        subprocess.run(["xdotool", "mousemove", "600", "300"], env=self.x.env, check=True)
        for button, press in (("left", 0x201), ("right", 0x204)):
            self.driver("tray", str(press), check=True)
            wait_for(lambda: self.driver("menu")[0] == 0, 20, "the menu after a %s press" % button,
                     error=AssertionError)
            self.shot("menu-%s.png" % button)
            _, rect = self.driver("menu")
            menu_left, menu_top, menu_right, menu_bottom = map(int, rect.split())
            self.assertEqual((menu_left, menu_top), (600, 300))
            # Twenty items: the whole menu, not an empty one.
            self.assertGreater(menu_bottom - menu_top, 200)
            self.driver("closemenu", check=True)
            wait_for(lambda: self.driver("menu")[0] != 0, 20, "the menu closed",
                     error=AssertionError)

    def test_menu_commands_change_their_setting_and_write_the_ini(self):
        self.start()
        steps = [
            (CLIPBOARD, {"ClipbrdAssociated": "1"}),
            (PICSAVE, {"PictureSave": "0"}),
            (TEXTSAVE, {"TextFileSave": "0"}),
            (CA, {"CaptureAreaIndex": "2"}),
            (AW, {"CaptureAreaIndex": "1"}),
            (BMP, {"SaveFileType": "1"}),
            (PNG, {"SaveFileType": "2"}),
            (CURSOR, {"IncludeCursor": "1"}),
            (CLIPBOARD, {"ClipbrdAssociated": "0", "PictureSave": "0"}),
            (JPEG, {"SaveFileType": "0"}),
            (FS, {"CaptureAreaIndex": "0"}),
        ]
        for command, expected in steps:
            self.driver("command", str(command), check=True)
            self.wait_settings(**expected)
        # Exit ends the process with 0 and writes the settings once more.
        os.remove(self.ini)
        self.driver("command", str(EXIT), check=True)
        self.assertEqual(self.proc.wait(30), 0)
        self.wait_settings(CaptureAreaIndex="0", IncludeCursor="1")

    def test_the_settings_dialog_opens_on_capture_with_rules_a_and_b_and_ok_writes(self):
        folder = os.path.join(self.dir, "saves")
        os.makedirs(folder)
        wine_folder = "Z:" + folder.replace("/", "\\")
        self.write_ini("[Directory]\r\nSaveFileDir=%s\r\nSaveFileType=0\r\nJpegQuality=80\r\n"
                       "[Capture]\r\nClipbrdAssociated=0\r\n" % wine_folder)
        self.start()
        self.driver("command", str(CONFIG), check=True)
        self.wait_window(CONFIG_TITLE)
        self.shot("settings.png")
        self.assertTrue(self.control(CAPTURE_CHECK)[2], "the capture page is not showing")
        self.assertFalse(self.control(DIR_EDIT)[2], "the save page is showing")
        self.assertEqual(self.control(DIR_EDIT)[3], wine_folder)
        # Rule A: the link off greys the two save boxes, which keep their marks.
        enabled, checked, _, _ = self.control(TEXT_SAVE_CHECK)
        self.assertFalse(enabled)
        self.driver("click", CONFIG_TITLE, str(CAPTURE_CHECK), check=True)
        wait_for(lambda: self.control(TEXT_SAVE_CHECK)[0] and self.control(PICTURE_SAVE_CHECK)[0],
                 20, "rule A", error=AssertionError)
        self.assertEqual(self.control(TEXT_SAVE_CHECK)[1], checked)
        # Rule B: BMP greys the quality and enables 24-bit BMP.
        self.assertTrue(self.control(SPIN_JPEGQ)[0])
        self.assertFalse(self.control(COLOR_MODE)[0])
        self.driver("click", CONFIG_TITLE, str(SAVE_BMP), check=True)
        wait_for(lambda: not self.control(SPIN_JPEGQ)[0] and self.control(COLOR_MODE)[0], 20,
                 "rule B", error=AssertionError)
        self.assertFalse(self.control(LABEL_JPEGQ)[0])
        # PNG greys both.
        self.driver("click", CONFIG_TITLE, str(SAVE_PNG), check=True)
        wait_for(lambda: not self.control(SPIN_JPEGQ)[0] and not self.control(COLOR_MODE)[0],
                 20, "rule B for PNG", error=AssertionError)
        self.assertFalse(self.control(SAVE_BMP)[1])
        self.driver("click", CONFIG_TITLE, str(CAPTURE_CA), check=True)
        self.driver("settext", CONFIG_TITLE, str(WAV_EDIT), "C:\\sounds\\Ding.WAV", check=True)
        self.driver("click", CONFIG_TITLE, "1", check=True)  # OK
        self.wait_window(CONFIG_TITLE, shown=False)
        self.wait_settings(ClipbrdAssociated="1", SaveFileType="2", CaptureAreaIndex="2",
                           JpegQuality="80", WavFile="C:\\sounds\\Ding.WAV",
                           SaveFileDir=wine_folder)

    def test_a_missing_save_folder_is_asked_for_and_made_or_kept_with_its_messages(self):
        saves = os.path.join(self.dir, "saves")
        os.makedirs(saves)
        old = self.wine_path(saves)
        self.write_ini("[Directory]\r\nSaveFileDir=%s\r\n[Capture]\r\nIncludeCursor=0\r\n" % old)
        self.start()
        made = os.path.join(saves, "new")
        # (folder typed, answer to the question, the plain messages that follow in their
        # order, the folder kept afterwards); each visit also ticks the cursor box, which is
        # taken back whatever the folder's fate.
        cases = [
            (os.path.join(saves, "refused"), ID_NO, [FOLDER_UNCHANGED], old),
            (os.path.join(saves, "missing", "child"), ID_YES, [CANNOT_CREATE, FOLDER_UNCHANGED],
             old),
            ("", ID_YES, [CANNOT_CREATE, FOLDER_UNCHANGED], old),
            (made, ID_YES, [], self.wine_path(made)),
        ]
        cursor = False
        for folder, button, messages, kept in cases:
            with self.subTest(folder=folder, button=button):
                typed = self.wine_path(folder) if folder else ""
                self.open_settings()
                self.driver("settext", CONFIG_TITLE, str(DIR_EDIT), typed, check=True)
                self.driver("click", CONFIG_TITLE, str(CURSOR_CHECK), check=True)
                self.ok_settings()
                self.answer(WARNING_TITLE, ASK_CREATE, button)
                for text in messages:
                    self.answer(PLAIN_TITLE, text, ID_OK)
                cursor = not cursor
                self.wait_settings(IncludeCursor="1" if cursor else "0")
                self.assertEqual(self.settings()["SaveFileDir"], kept)
                self.assertIsNone(self.message(PLAIN_TITLE))
                self.assertIsNone(self.message(WARNING_TITLE))
        self.assertTrue(os.path.isdir(made))
        for never in ("refused", "missing"):
            self.assertFalse(os.path.exists(os.path.join(saves, never)), never)

    def test_the_folder_picker_preselects_the_typed_folder_and_returns_the_chosen_one(self):
        # Wine's picker matches the typed folder item by item against its tree's items, and
        # its folders' items differ from those it parses, so it goes no deeper than the drive:
        # the drive root is typed, and a folder in it chosen.
        saves = os.path.join(self.prefix, "drive_c", "saves")
        inner = os.path.join(saves, "inner")
        os.makedirs(inner)
        self.write_ini("[Directory]\r\nSaveFileDir=%s\r\n" % self.wine_path(inner))
        self.start()
        self.open_settings()
        self.driver("settext", CONFIG_TITLE, str(DIR_EDIT), "C:\\", check=True)
        self.driver("click", CONFIG_TITLE, str(DIR_BUTTON), check=True)
        wait_for(lambda: self.picker(), 30, "the picker", error=AssertionError)
        wait_for(lambda: "C:" in (self.picker() or [""])[-1], 30, "the drive root selected",
                 error=AssertionError)
        self.shot("picker.png")
        self.driver("picker", CONFIG_TITLE, "open", "saves", check=True)
        wait_for(lambda: (self.picker() or [""])[-1] == "saves", 30, "the folder chosen",
                 error=AssertionError)
        self.driver("picker", CONFIG_TITLE, "ok", check=True)
        wait_for(lambda: self.picker() is None, 30, "the picker closed", error=AssertionError)
        wait_for(lambda: self.control(DIR_EDIT)[3] == "C:\\saves", 30,
                 "the chosen folder in the field", error=AssertionError)
        # A cancelled picker leaves the field as it is.
        self.driver("click", CONFIG_TITLE, str(DIR_BUTTON), check=True)
        wait_for(lambda: self.picker(), 30, "the picker again", error=AssertionError)
        self.driver("picker", CONFIG_TITLE, "cancel", check=True)
        wait_for(lambda: self.picker() is None, 30, "the picker closed", error=AssertionError)
        self.assertEqual(self.control(DIR_EDIT)[3], "C:\\saves")
        # Cancel of the dialog forgets the picked folder.
        self.driver("click", CONFIG_TITLE, "2", check=True)
        self.wait_window(CONFIG_TITLE, shown=False)
        self.driver("command", str(CURSOR), check=True)
        self.wait_settings(IncludeCursor="1")
        self.assertEqual(self.settings()["SaveFileDir"], self.wine_path(inner))

    def test_a_sound_file_that_is_no_wav_is_refused_with_its_message(self):
        saves = os.path.join(self.dir, "saves")
        os.makedirs(saves)
        self.write_ini("[Directory]\r\nSaveFileDir=%s\r\n[Capture]\r\nWavEnabled=0\r\n"
                       "WavFile=C:\\old.wav\r\nIncludeCursor=0\r\n" % self.wine_path(saves))
        self.start()
        # (typed, the sound file kept); the check runs with the sound switched off.
        cases = [
            ("C:\\sounds\\Ding.wave", "C:\\old.wav"),
            ("C:\\sounds.wav\\Ding", "C:\\old.wav"),
            ("", "C:\\old.wav"),
            ("D:\\Ding.WaV", "D:\\Ding.WaV"),
        ]
        cursor = False
        for typed, kept in cases:
            with self.subTest(typed=typed):
                self.open_settings()
                self.driver("settext", CONFIG_TITLE, str(WAV_EDIT), typed, check=True)
                self.driver("click", CONFIG_TITLE, str(CURSOR_CHECK), check=True)
                self.ok_settings()
                refused = kept != typed
                if refused:
                    self.answer(PLAIN_TITLE, NOT_WAVE, ID_OK)
                cursor = not cursor
                self.wait_settings(IncludeCursor="1" if cursor else "0")
                self.assertEqual(self.settings()["WavFile"], kept)
                self.assertIsNone(self.message(PLAIN_TITLE))

    def test_the_sound_file_button_opens_the_stored_file_and_takes_the_chosen_one(self):
        sounds = os.path.join(self.prefix, "drive_c", "sounds")
        os.makedirs(sounds)
        for name in ("old.wav", "Ding.WAV"):
            open(os.path.join(sounds, name), "wb").close()
        self.write_ini("[Capture]\r\nWavFile=C:\\sounds\\old.wav\r\n")
        self.start()
        self.open_settings()
        self.driver("click", CONFIG_TITLE, str(WAV_BUTTON), check=True)
        found = wait_for(lambda: next((t for t in OPEN_TITLES if self.driver("window", t)[0] == 0),
                                      None), 30, "the open-file dialog", error=AssertionError)
        # The dialog starts from the stored file: its name is in the file name box.
        wait_for(lambda: self.control(FILE_NAME, found)[3] == "old.wav", 20,
                 "the stored file's name", error=AssertionError)
        self.shot("open-wav.png")
        self.driver("settext", found, str(FILE_NAME), "C:\\sounds\\Ding.WAV", check=True)
        self.driver("press", found, str(ID_OK), check=True)
        self.wait_window(found, shown=False)
        wait_for(lambda: self.control(WAV_EDIT)[3] == "C:\\sounds\\Ding.WAV", 20,
                 "the chosen file in the field", error=AssertionError)

    def test_the_settings_help_button_opens_the_help_and_the_dialog_stays(self):
        self.start()
        self.open_settings()
        self.driver("click", CONFIG_TITLE, str(HELP_BUTTON), check=True)
        self.wait_opened("the browser started")
        with open(self.opened, encoding="utf-8") as f:
            address = f.read().strip()
        self.assertTrue(address.startswith("file:///"), address)
        self.assertTrue(address.endswith("/Kaptor.hlp"), address)
        self.assertEqual(self.driver("window", CONFIG_TITLE)[0], 0, "the dialog closed")

    def test_cancel_takes_nothing_back(self):
        self.start()
        self.driver("command", str(CONFIG), check=True)
        self.wait_window(CONFIG_TITLE)
        self.driver("click", CONFIG_TITLE, str(CAPTURE_CHECK), check=True)
        wait_for(lambda: self.control(CAPTURE_CHECK)[1], 20, "the link ticked",
                 error=AssertionError)
        self.driver("click", CONFIG_TITLE, "2", check=True)  # Cancel
        self.wait_window(CONFIG_TITLE, shown=False)
        self.driver("command", str(CURSOR), check=True)
        self.wait_settings(IncludeCursor="1")
        self.assertEqual(self.settings()["ClipbrdAssociated"], "0")

    def test_the_dialogs_have_their_client_size_centred_on_the_screen(self):
        self.start()
        # (menu command, caption, client width and height at 96 DPI)
        for command, title, size in ((CONFIG, CONFIG_TITLE, (427, 300)),
                                     (VERSION, VERSION_TITLE, (298, 226))):
            with self.subTest(title=title):
                self.driver("command", str(command), check=True)
                self.wait_window(title)
                status, out = self.driver("client", title)
                self.assertEqual(status, 0)
                left, top, right, bottom = map(int, out.split())
                self.assertEqual((right - left, bottom - top), size)
                # The frame is centred: the client area's centre lies left and right of the
                # screen's by the borders alike, and below it by half the caption at most.
                self.assertLessEqual(abs((left + right) - 1280), 2, out)
                self.assertTrue(0 <= (top + bottom) - 800 <= 40, out)
                self.driver("click", title, "1" if command == VERSION else "2", check=True)
                self.wait_window(title, shown=False)

    def test_the_about_link_takes_its_colours_under_the_pointer_and_opens_on_press(self):
        self.start()
        self.driver("command", str(VERSION), check=True)
        rect = self.wait_window(VERSION_TITLE)
        _, _, _, _ = self.control(URL_LABEL1, VERSION_TITLE)
        _, out = self.driver("control", VERSION_TITLE, str(URL_LABEL1))
        left, top, right, bottom = map(int, out.split(" ")[3:7])
        self.shot("about.png")
        link_colours = {"blue": (0, 0, 255), "aqua": (0, 255, 255), "red": (255, 0, 0)}

        def drawn_in(name):
            # The link's text in that colour alone of the three.
            root = os.path.join(self.dir, "root.ppm")
            subprocess.run(["import", "-window", "root", "-depth", "8", root], env=self.x.env,
                           check=True, timeout=60, capture_output=True)
            _, _, pixel = read_ppm(root)
            seen = {pixel(x, y) for y in range(top, bottom) for x in range(left, right)}
            return {n for n, colour in link_colours.items() if colour in seen} == {name}

        def mouse(*actions):
            subprocess.run(["xdotool", *actions], env=self.x.env, check=True)
        inside = (str(left + 5), str((top + bottom) // 2))
        mouse("mousemove", "5", "5")
        wait_for(lambda: drawn_in("blue"), 20, "the link in blue", error=AssertionError)
        mouse("mousemove", *inside)
        wait_for(lambda: drawn_in("aqua"), 20, "the link in aqua under the pointer",
                 error=AssertionError)
        # Pressed and held: red, and the shell opens the link at the press, before any release.
        mouse("mousedown", "1")
        wait_for(lambda: drawn_in("red"), 20, "the pressed link in red", error=AssertionError)
        self.wait_opened("the link opened")
        mouse("mouseup", "1")
        wait_for(lambda: drawn_in("aqua"), 20, "the released link in aqua", error=AssertionError)
        mouse("mousemove", "5", "5")
        wait_for(lambda: drawn_in("blue"), 20, "the left link in blue again",
                 error=AssertionError)
        with open(self.opened, encoding="utf-8") as f:
            self.assertEqual(f.read().split(), ["https://kaptor.example/"])
        # Escape does not close the about dialog; OK does.
        subprocess.run(["xdotool", "key", "Escape"], env=self.x.env, check=True)
        self.assertEqual(self.driver("window", VERSION_TITLE)[0], 0)
        self.driver("click", VERSION_TITLE, "1", check=True)
        self.wait_window(VERSION_TITLE, shown=False)
        del rect

    def test_print_screen_saves_the_full_screen(self):
        saves = os.path.join(self.dir, "saves")
        os.makedirs(saves)
        self.write_ini("[Directory]\r\nSaveFileDir=Z:%s\r\nSaveFileType=1\r\n"
                       "[Capture]\r\nWavEnabled=0\r\nCaptureAreaIndex=0\r\n"
                       % saves.replace("/", "\\"))
        self.start()
        self.driver("hotkey", check=True)
        found = wait_for(lambda: self.saved(saves), 30, "the capture's file",
                         error=AssertionError)
        self.assertRegex(found[0], r"^\d{8}\.\d{3}\.Bmp$")
        path = os.path.join(saves, found[0])
        wait_for(lambda: os.path.getsize(path) > 54, 30, "the capture written",
                 error=AssertionError)
        with open(path, "rb") as f:
            header = f.read(26)
        self.assertEqual(header[:2], b"BM")
        width, height = struct.unpack("<ii", header[18:26])
        self.assertEqual((width, abs(height)), (1280, 800))
        wait_for(lambda: len(os.listdir(saves)) == 1, 30, "the one file alone",
                 error=AssertionError)

    def linked_start(self):
        saves = os.path.join(self.dir, "saves")
        os.makedirs(saves)
        self.write_ini("[Directory]\r\nSaveFileDir=Z:%s\r\nSaveFileType=1\r\n"
                       "[Capture]\r\nClipbrdAssociated=1\r\nWavEnabled=0\r\n"
                       "CaptureAreaIndex=0\r\n" % saves.replace("/", "\\"))
        self.start()
        return saves

    def test_a_text_copied_in_another_program_is_saved_while_linked(self):
        saves = self.linked_start()
        subprocess.run(["xclip", "-selection", "clipboard", "-i"], input=b"copied in X, 42",
                       env=self.x.env, check=True)
        found = wait_for(lambda: [n for n in os.listdir(saves) if n.endswith(".txt")], 30,
                         "the text's file", error=AssertionError)
        self.assertRegex(found[0], r"^\d{8}\.\d{3}\.txt$")
        path = os.path.join(saves, found[0])
        written = {}

        def complete():
            with open(path, "rb") as f:
                written["bytes"] = f.read()
            return written["bytes"].endswith(b"\n")
        wait_for(complete, 30, "the text written", error=AssertionError)
        self.assertEqual(written["bytes"], b"copied in X, 42\r\n")

    def test_print_screen_while_linked_puts_the_capture_on_the_clipboard(self):
        saves = self.linked_start()
        self.driver("hotkey", check=True)
        pasted = {}

        def paste():
            out = subprocess.run(["xclip", "-selection", "clipboard", "-t", "image/png", "-o"],
                                 env=self.x.env, capture_output=True, timeout=30)
            pasted["png"] = out.stdout
            return out.returncode == 0 and out.stdout.startswith(b"\x89PNG")
        wait_for(paste, 30, "the capture as image/png", error=AssertionError)
        width, height = struct.unpack(">II", pasted["png"][16:24])
        self.assertEqual((width, height), (1280, 800))
        # The clipboard's change brings the capture back as the one saved picture.
        found = wait_for(lambda: self.saved(saves), 30, "the capture's file",
                         error=AssertionError)
        self.assertRegex(found[0], r"^\d{8}\.\d{3}\.Bmp$")

    def test_open_the_save_folder_hands_the_folder_to_the_shell(self):
        saves = os.path.join(self.prefix, "drive_c", "saves")
        os.makedirs(saves)
        self.write_ini("[Directory]\r\nSaveFileDir=C:\\saves\r\n")
        self.start()
        self.driver("command", str(OPEN_FOLDER), check=True)
        self.wait_opened("the folder opened")
        with open(self.opened, encoding="utf-8") as f:
            self.assertEqual(f.read().split("\n")[0].lower(), "c:\\saves")

    def test_help_opens_the_help_file_in_the_browser(self):
        self.start()
        self.driver("command", str(HELP), check=True)
        self.wait_opened("the browser started")
        with open(self.opened, encoding="utf-8") as f:
            address = f.read().strip()
        self.assertTrue(address.startswith("file:///"), address)
        self.assertTrue(address.endswith("/Kaptor.hlp"), address)

    def kaptor(self, *argv):
        """kaptor.exe with a command line, run to its end: (status, stdout, stderr)."""
        return self.kaptor_in(self.app, *argv)

    def kaptor_in(self, folder, *argv):
        """The kaptor.exe in folder with a command line, run to its end."""
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            # Files, not pipes: a wineserver the run starts would hold a pipe open.
            status = subprocess.run(["wine", os.path.join(folder, "kaptor.exe"), *argv],
                                    cwd=folder, env=self.env, stdin=subprocess.DEVNULL,
                                    stdout=out, stderr=err, timeout=60).returncode
            out.seek(0)
            err.seek(0)
            return (status, out.read().decode("utf-8", "replace"),
                    err.read().decode("utf-8", "replace"))

    def settings_dialogs(self):
        return subprocess.run(["xdotool", "search", "--onlyvisible", "--name", CONFIG_TITLE],
                              env=self.x.env, capture_output=True, text=True).stdout.split()

    def test_the_settings_and_quit_requests_of_the_command_line(self):
        self.start()
        self.assertEqual(self.kaptor("--settings")[0], 0)
        self.wait_window(CONFIG_TITLE)
        # A second request while it is open stacks no second dialog. The menu command posted
        # after it, seen in the ini, shows that the request has been handled.
        self.assertEqual(self.kaptor("--settings")[0], 0)
        self.driver("command", str(CURSOR), check=True)
        self.wait_settings(IncludeCursor="1")
        self.assertEqual(len(self.settings_dialogs()), 1)
        self.driver("click", CONFIG_TITLE, "2", check=True)
        self.wait_window(CONFIG_TITLE, shown=False)
        self.assertEqual(self.settings_dialogs(), [])
        # Quit ends the tool as the menu's exit does, the settings written.
        os.remove(self.ini)
        self.assertEqual(self.kaptor("--quit")[0], 0)
        self.assertEqual(self.proc.wait(30), 0)
        self.wait_settings(IncludeCursor="1")

    def test_help_tells_the_commands_and_the_places_of_this_copy_in_its_language(self):
        installed = os.path.join(self.dir, "installed")
        os.makedirs(installed)
        shutil.copy(EXE, installed)
        # The installer's uninstaller beside the program marks an installed one.
        open(os.path.join(installed, "uninstall.exe"), "wb").close()
        portable = self.wine_path(self.app)
        cases = [
            ("ja", self.app, "使い方: kaptor [--capture[=full|window|client]",
             [portable + "\\kaptor.ini", portable + "\\Backup", "\"設定(&C)\"",
              "%APPDATA%\\Kaptor\\kaptor.ini", "設定 > アクセシビリティ > キーボード"]),
            ("en", self.app, "usage: kaptor [--capture[=full|window|client]",
             [portable + "\\kaptor.ini", portable + "\\Backup", "\"Settings...\"",
              "a copy of its own in a folder writable",
              "Use the Print screen key to open screen capture"]),
            ("en", installed, "usage: kaptor",
             ["an installed program", "\\AppData\\Roaming\\Kaptor\\kaptor.ini",
              "\\Pictures\\Kaptor (the default"]),
        ]
        for language, folder, usage, named in cases:
            with self.subTest(language=language, folder=folder):
                self.env["KAPTOR_LANG"] = language
                status, out, err = self.kaptor_in(folder, "--help")
                self.assertEqual((status, err), (0, ""))
                self.assertTrue(out.startswith(usage), out[:200])
                for option in ("--capture", "--capture=AREA", "--settings", "--quit", "-h, --help",
                               "--version"):
                    self.assertRegex(out, "\r\n +%s  " % re.escape(option))
                for text in named:
                    self.assertIn(text, out)
                # Nothing of the other system; lines as Windows ends them.
                for other in ("XDG", "Wayland", "xbindkeys", "GNOME"):
                    self.assertNotIn(other, out)
                self.assertNotIn("\n", out.replace("\r\n", ""))
        self.env["KAPTOR_LANG"] = "ja"
        status, out, err = self.kaptor("--bogus")
        self.assertEqual((status, out), (2, ""))
        self.assertEqual(err.splitlines()[0], "kaptor: 不明な引数です: '--bogus'")
        self.assertTrue(err.splitlines()[1].startswith("使い方: kaptor"))
        self.assertEqual(self.kaptor("--version")[:2], (0, "Kaptor 1.04\r\n"))

    def test_the_end_of_the_session_writes_the_settings(self):
        self.start()
        self.assertFalse(os.path.exists(self.ini))
        self.driver("endsession", check=True)
        self.wait_settings(ClipbrdAssociated="0", CaptureAreaIndex="0")


if __name__ == "__main__":
    unittest.main(verbosity=2)
