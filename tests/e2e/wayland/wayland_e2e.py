#!/usr/bin/env python3
"""End to end on Wayland: the real kaptor program in a private headless sway (waysession.py)
with swaybar as the tray host, each test with a session and a copy of the program of its own.
The Print key reaches the tool through the GlobalShortcuts portal (xdg-desktop-portal with the
tests' own back end, kaptor-test-portal) or through sway's binding of `kaptor --capture`
(pressed with wtype); the
other clipboard programs are wl-copy and wl-paste; every picture is compared with grim's
picture of the same part of the screen.

    wayland_e2e.py [WaylandTest.test_name ...]
"""
import os
import pwd
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "app"))

from kaptor_app import BUILD_DIR, KaptorApp, wait_until  # noqa: E402
from waysession import WaySession  # noqa: E402

WAYSESSION = os.path.join(os.path.dirname(HERE), "waysession.py")

TESTS_DIR = os.path.join(BUILD_DIR, "tests", "e2e", "wayland")
FAKE_PORTAL = os.path.join(TESTS_DIR, "kaptor-test-portal")
PATTERN_WINDOW = os.path.join(TESTS_DIR, "kaptor-pattern-window")
CLIPBOARD_SOURCE = os.path.join(TESTS_DIR, "kaptor-test-clipboard-source")

# Direct mode, full screen, 24-bit BMP files: pictures that compare pixel for pixel.
DIRECT_BMP = {"Directory": {"SaveFileType": "1"},
              "Capture": {"ClipbrdAssociated": "0", "CaptureAreaIndex": "0", "ColorMode": "1",
                          "WavEnabled": "0", "IncludeCursor": "0"}}
LINKED = {"Directory": {"SaveFileType": "1"},
          "Capture": {"ClipbrdAssociated": "1", "CaptureAreaIndex": "0", "ColorMode": "1",
                      "WavEnabled": "0", "IncludeCursor": "0"},
          "Etc": {"TextFileSave": "1", "PictureSave": "1"}}


def pixels(path):
    """(width, height, RGB bytes) of a picture file, through ImageMagick."""
    size = subprocess.run(["identify", "-format", "%w %h", path], capture_output=True,
                          check=True, text=True).stdout.split()
    rgb = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], capture_output=True,
                         check=True).stdout
    return int(size[0]), int(size[1]), rgb


def crop(path, x, y, width, height):
    """The RGB bytes of a part of a picture file, through ImageMagick."""
    return subprocess.run(["convert", path, "-crop", "%dx%d+%d+%d" % (width, height, x, y),
                           "-depth", "8", "rgb:-"], capture_output=True, check=True).stdout


class WaylandApp(KaptorApp):
    """A copy of the program for a Wayland session: its folder belongs to the session's user,
    and it runs as that user."""

    def __init__(self, session, **kwargs):
        super().__init__(session, **kwargs)
        session.own(self.dir)

    def spawn(self, *args, cwd=None, stdout=None, stderr=None, env=None):
        stamp = time.monotonic_ns()
        stdout = stdout or os.path.join(self.dir, "spawn-%d.out" % stamp)
        stderr = stderr or os.path.join(self.dir, "spawn-%d.err" % stamp)
        with open(stdout, "wb") as out, open(stderr, "wb") as err:
            proc = self.session.popen([self.exe, *args], env=env, cwd=cwd, stdout=out,
                                      stderr=err)
        proc.out_path, proc.err_path = stdout, stderr
        return proc

    def write_settings(self, settings):
        """Replaces the settings file: {section: {key: value}}."""
        with open(self.ini, "w", encoding="utf-8") as f:
            for section, keys in settings.items():
                f.write("[%s]\n" % section)
                f.writelines("%s=%s\n" % item for item in keys.items())
        self.session.own(self.ini)

    def start(self, *args, env=None, wait_item=True):
        """Starts the program and, with wait_item, waits until its tray icon is registered with
        the host."""
        self.proc = self.spawn(*args, env=env, stdout=self._stdout, stderr=self._stderr)
        if wait_item:
            self.tray_item()
        return self.proc

    def tray_item(self, timeout=20):
        """The program's StatusNotifierItem as the watcher lists it ("<bus name>/<path>")."""
        def find():
            if not self.running():
                raise AssertionError("kaptor ended: " + self.stderr_text())
            items = self.session.registered_items()
            return items[0] if items else None
        return wait_until(find, timeout, "kaptor's tray item at the host")


class WaylandTest(unittest.TestCase):
    SESSION = {}

    def setUp(self):
        self.apps = []
        self.session = WaySession(**self.session_options())
        self.session.start()

    def tearDown(self):
        for app in self.apps:
            app.stop()
        self.session.stop()

    def session_options(self):
        return dict(self.SESSION)

    def app(self, **kwargs):
        app = WaylandApp(self.session, **kwargs)
        self.apps.append(app)
        return app

    def pattern(self, *args):
        """A window with a fixed pattern, up and drawn, focused."""
        proc = self.session.popen([PATTERN_WINDOW, *args], stdout=subprocess.PIPE)
        self.addCleanup(lambda: (proc.terminate(), proc.wait(), proc.stdout.close()))
        self.assertEqual(proc.stdout.readline().strip(), b"shown")
        return proc

    def grim(self, *args):
        path = os.path.join(self.session.dir, "grim-%d.ppm" % time.monotonic_ns())
        self.session.grim(path, *args)
        return path

    def assertSamePicture(self, path, reference):
        got, want = pixels(path), pixels(reference)
        self.assertEqual(got[:2], want[:2], "picture size")
        self.assertTrue(got[2] == want[2], "the picture's pixels differ from grim's")

    def portal_with_shortcuts(self, wlr=False):
        self.session.start_portal(fake=FAKE_PORTAL, wlr=wlr)

    def wait_screen_still(self, quiet=0.3, timeout=20):
        """Waits until the screen has not changed for quiet seconds (swaybar draws a new tray
        icon a moment after the item is registered)."""
        last = [None, time.monotonic()]

        def still():
            path = self.grim()
            with open(path, "rb") as f:
                shot = f.read()
            os.remove(path)
            if shot != last[0]:
                last[:] = [shot, time.monotonic()]
            return time.monotonic() - last[1] >= quiet
        wait_until(still, timeout, "the screen to stand still", interval=0.1)

    def press_print(self, app):
        """Presses the Print shortcut through the portal, once the tool has bound it (named in
        the session's language, Japanese) and the screen stands still."""
        wait_until(lambda: "bind capture キャプチャー Print" in self.session.log("fake-portal"), 20,
                   "the shortcut to be bound")
        self.wait_screen_still()
        self.session.press_shortcut("capture")


class ShortcutPortalTest(WaylandTest):
    def test_print_through_the_shortcut_portal_saves_the_screen_window_and_client(self):
        self.portal_with_shortcuts()
        self.pattern()
        app = self.app(settings=DIRECT_BMP)
        app.start()
        # Bound once, as "キャプチャー" with Print as the preferred trigger; no error report.
        self.press_print(app)
        name = app.wait_for_files(1)[0]
        self.assertTrue(name.lower().endswith(".bmp"), name)
        self.assertSamePicture(app.path(name), self.grim("-o", "HEADLESS-1"))
        self.assertNotIn("Print Screen", app.stderr_text())

        # The focused window, with its title bar and border, and its contents alone: as sway
        # tells them.
        view = self.session.focused_view()
        rect, deco, inner = view["rect"], view["deco_rect"], view["window_rect"]
        frame = (rect["x"], rect["y"] - deco["height"], rect["width"],
                 rect["height"] + deco["height"])
        client = (rect["x"] + inner["x"], rect["y"] + inner["y"], inner["width"],
                  inner["height"])
        for area, (x, y, w, h) in (("1", frame), ("2", client)):
            app.stop()
            for old in app.saved_files():
                os.remove(app.path(old))
            settings = {section: dict(keys) for section, keys in DIRECT_BMP.items()}
            settings["Capture"]["CaptureAreaIndex"] = area
            app.write_settings(settings)
            app.start()
            self.press_print(app)
            name = app.wait_for_files(1)[0]
            self.assertSamePicture(app.path(name), self.grim("-g", "%d,%d %dx%d" % (x, y, w, h)))

    def test_a_declined_shortcut_is_said_with_how_to_bind_instead(self):
        self.session.start_portal(fake=FAKE_PORTAL, wlr=False, fake_args=["--decline"])
        app = self.app(settings=DIRECT_BMP)
        app.start()
        wait_until(lambda: "デスクトップのダイアログでショートカットが断られました" in
                   app.stderr_text(), 20, "the refusal on stderr")
        self.assertIn("kaptor: デスクトップのポータルを通した Print Screen: ", app.stderr_text())
        self.assertIn("bindsym Print exec " + app.exe + " --capture", app.stderr_text())
        self.assertTrue(app.running())

    def test_without_portal_or_binding_the_error_report_says_once_how_to_bind(self):
        # In each language; nothing holds the key here, it is only not bound.
        cases = [
            ("ja", "sway はコマンド \"%s --capture\" にキーを割り当てていません",
             "Print Screen キーを使っています"),
            ("en", "sway binds no key to the command \"%s --capture\"", "holds Print Screen"),
        ]
        for lang, report, held in cases:
            with self.subTest(lang=lang):
                app = self.app(settings=DIRECT_BMP)
                app.start(env={"KAPTOR_LANG": lang})
                wait_until(lambda: "bindsym Print exec" in app.stderr_text(), 20,
                           "the hint on stderr")
                self.assertEqual(app.stderr_text().count("bindsym Print exec"), 1)
                self.assertIn(report % app.exe, app.stderr_text())
                self.assertNotIn(held, app.stderr_text())
                wait_until(lambda: any(v.get("name") == "Kaptor"
                                       for v in self.session.views()), 20,
                           "the error report's box")
                app.stop()
                wait_until(lambda: not any(v.get("name") == "Kaptor"
                                           for v in self.session.views()), 20,
                           "the box to go with the tool")


class CaptureCommandTest(WaylandTest):
    """Print bound in sway to `kaptor --capture`, as a user of a compositor without the
    GlobalShortcuts portal does it: with an option of the binding and the command quoted
    whole, one of the forms sway takes."""
    SESSION = {"bindings": {"--no-repeat Print": "exec \"{dir}/bin/kaptor --capture\""}}

    def test_print_bound_to_the_capture_command_saves_the_screen(self):
        self.pattern()
        app = self.app(settings=DIRECT_BMP)
        # The binding's program is this copy of the tool.
        os.makedirs(os.path.join(self.session.dir, "bin"))
        os.symlink(app.exe, os.path.join(self.session.dir, "bin", "kaptor"))
        app.start()
        self.wait_screen_still()
        self.session.run(["wtype", "-k", "Print"])
        name = app.wait_for_files(1)[0]
        self.assertSamePicture(app.path(name), self.grim("-o", "HEADLESS-1"))
        # sway's configuration has the binding: no word of how to bind Print.
        self.assertNotIn("bindsym", app.stderr_text())


class ClipboardTest(WaylandTest):
    """Linked mode with the clipboard read through wlr-data-control."""
    ENV = {}

    def start_linked(self):
        self.portal_with_shortcuts()
        app = self.app(settings=LINKED)
        app.start(env=self.ENV)
        return app

    def test_copied_text_and_png_are_saved_once_each_and_a_secret_is_not(self):
        app = self.start_linked()
        self.session.copy(b"wayland text")
        names = app.wait_for_files(1)
        with open(app.path(names[0]), "rb") as f:
            self.assertEqual(f.read(), b"wayland text\r\n")

        png = os.path.join(self.session.dir, "copied.png")
        self.session.grim(png, "-t", "png", "-g", "0,0 64x48")
        with open(png, "rb") as f:
            self.session.copy(f.read(), "--type", "image/png")
        names = app.wait_for_files(2)
        self.assertTrue(names[1].lower().endswith(".bmp"), names)
        self.assertSamePicture(app.path(names[1]), png)

        source = self.session.popen([CLIPBOARD_SOURCE, "--text", "x-kde-passwordManagerHint",
                                     "secret", "--text", "text/plain;charset=utf-8", "hunter2"],
                                    stdout=subprocess.PIPE)
        self.addCleanup(lambda: (source.terminate(), source.wait(), source.stdout.close()))
        # (The tool may ask for the mark before the owner has said it is ready.)
        wait_until(lambda: source.stdout.readline().strip() == b"ready", 20, "the owner")
        # A change after it shows that the secret has been handled, without a file.
        self.session.copy(b"after the secret")
        names = app.wait_for_files(3)
        self.assertEqual(app.wait_settled(), names)
        with open(app.path(names[2]), "rb") as f:
            self.assertEqual(f.read(), b"after the secret\r\n")

    def test_the_capture_goes_onto_the_clipboard_and_is_saved_once(self):
        self.pattern()
        app = self.start_linked()
        self.press_print(app)
        names = app.wait_for_files(1)
        self.assertEqual(app.wait_settled(), names)
        screen = self.grim("-o", "HEADLESS-1")
        self.assertSamePicture(app.path(names[0]), screen)
        pasted = os.path.join(self.session.dir, "pasted.png")
        self.session.wait_offered("image/png")
        with open(pasted, "wb") as f:
            f.write(self.session.paste("--type", "image/png"))
        self.assertSamePicture(pasted, screen)


class XWaylandClipboardTest(ClipboardTest):
    """The same through XWayland's X11 selections, as on GNOME."""
    ENV = {"KAPTOR_WAYLAND_CLIPBOARD": "xwayland"}
    SESSION = {"xwayland": True}

    def setUp(self):
        super().setUp()
        # wlroots hands the clipboard to and from XWayland only while an X11 window has the
        # focus (see TWaylandSessionFixture.h).
        probe = self.session.popen(["xmessage", "-name", "kaptor-probe", "probe"],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: (probe.terminate(), probe.wait()))
        wait_until(lambda: any(v.get("shell") == "xwayland" and v.get("focused")
                               for v in self.session.views()), 20, "the X11 window")

    def pattern(self, *args):
        # The pattern goes beside the X11 window, which keeps the focus.
        proc = super().pattern(*args)
        self.session.swaymsg("[instance=\"kaptor-probe\"] focus")
        return proc


class PortalScreenTest(WaylandTest):
    def test_the_screenshot_portal_gives_the_same_file(self):
        self.portal_with_shortcuts(wlr=True)
        self.pattern()
        app = self.app(settings=DIRECT_BMP)
        app.start(env={"KAPTOR_WAYLAND_SCREEN": "portal"})
        self.press_print(app)
        name = app.wait_for_files(1)[0]
        self.assertSamePicture(app.path(name), self.grim("-o", "HEADLESS-1"))
        # xdg-desktop-portal-wlr puts the picture in the temporary folder; it is gone once read.
        self.assertFalse(os.path.exists("/tmp/out.png") and
                         os.stat("/tmp/out.png").st_uid == self.session.user.pw_uid)


class TrayTest(WaylandTest):
    def test_the_tray_item_is_registered_and_its_menu_shows_on_either_click(self):
        # (With Print through the portal there is no error report to open a window as well.)
        self.portal_with_shortcuts()
        app = self.app(settings=DIRECT_BMP)
        app.start()
        wait_until(lambda: "bind capture" in self.session.log("fake-portal"), 20, "the binding")
        service, path = app.tray_item().split("/", 1)
        # Escape closes each menu: the key goes to the tool's own keyboard.
        self.session.plug_keyboard()

        for method in ("Activate", "ContextMenu"):  # what swaybar sends on a left, right click
            with self.subTest(method=method):
                before = {v["id"] for v in self.session.views()}
                self.assertIsNotNone(self.session.call_bus(
                    service, "/" + path, "org.kde.StatusNotifierItem." + method, "100", "700"))
                menu = wait_until(lambda: [v for v in self.session.views()
                                           if v["id"] not in before], 20, "the tray menu")[0]
                # A window of the menu's own size, floated, with the menu drawn in it.
                self.assertEqual(menu["type"], "floating_con")
                r = menu["rect"]
                self.assertLess(r["width"], 400)
                wait_until(lambda: len(set(self.colours(r))) > 3, 20, "the menu to be drawn")
                self.session.run(["wtype", "-k", "Escape"])
                wait_until(lambda: menu["id"] not in {v["id"] for v in self.session.views()}, 20,
                           "the menu to close")
        self.assertTrue(app.running())

    def test_the_menu_is_exported_for_a_host_that_draws_it_and_its_choices_run(self):
        """A host with DBusMenu (waybar, KDE Plasma, GNOME's AppIndicator extension) reads the
        menu from the item and draws it at the icon: here a client of our own does, as such a
        host would, and chooses items."""
        self.portal_with_shortcuts()
        app = self.app(settings=DIRECT_BMP)
        app.start()
        service, path = app.tray_item().split("/", 1)
        menu = self.session.call_bus(service, "/" + path, "org.freedesktop.DBus.Properties.Get",
                                     "org.kde.StatusNotifierItem", "Menu")
        menu_path = re.search(r"objectpath '([^']+)'", menu or "")
        self.assertTrue(menu_path, menu)
        menu_path = menu_path.group(1)
        before = {v["id"] for v in self.session.views()}

        def layout():
            """{label: (id, toggle-state)} of the exported menu."""
            answer = self.session.run(["gdbus", "call", "--session", "--dest", service,
                                       "--object-path", menu_path, "--method",
                                       "com.canonical.dbusmenu.GetLayout", "--", "0", "-1",
                                       "@as []"]).stdout
            items = {}
            for item, props in re.findall(r"\((\d+), \{([^}]*)\}", answer):
                label = re.search(r"'label': <'([^']*)'>", props)
                state = re.search(r"'toggle-state': <(-?\d+)>", props)
                if label:
                    items[label.group(1)] = (int(item), int(state.group(1)) if state else None)
            return items

        def choose(label):
            item = layout()[label][0]
            self.session.run(["gdbus", "call", "--session", "--dest", service, "--object-path",
                              menu_path, "--method", "com.canonical.dbusmenu.Event", "--",
                              str(item), "'clicked'", "<0>", "0"])

        items = layout()
        # Every item of the tray menu, with its marks and mnemonics as DBusMenu has them.
        for label in ("ClipBoard連携", "画像を保存する", "テキストを保存する", "フルスクリーン",
                      "アクティブウィンドウ", "クライアント領域", "Jpegで保存", "Bmpで保存",
                      "カーソルを含める", "保存先フォルダを開く", "設定(_C)", "ヘルプの表示(_H)",
                      "バージョン情報(_A)", "終了(_X)"):
            self.assertIn(label, items)
        self.assertEqual(items["フルスクリーン"][1], 1)
        self.assertEqual(items["アクティブウィンドウ"][1], 0)

        choose("アクティブウィンドウ")
        wait_until(lambda: app.setting("Capture", "CaptureAreaIndex") == "1", 20,
                   "the choice in the settings")
        wait_until(lambda: layout()["アクティブウィンドウ"][1] == 1, 20, "the mark to move")
        self.assertEqual(layout()["フルスクリーン"][1], 0)
        # The host draws the menu: no window of the tool's own came up.
        self.assertEqual({v["id"] for v in self.session.views()} - before, set())
        choose("終了(_X)")
        self.assertEqual(app.wait_exit(), 0, app.stderr_text())

    def colours(self, rect):
        shot = pixels(self.grim("-g", "%d,%d %dx%d" % (rect["x"], rect["y"], rect["width"],
                                                        rect["height"])))[2]
        return {shot[i:i + 3] for i in range(0, len(shot), 3)}


class NoTrayTest(WaylandTest):
    """A desktop without a StatusNotifierItem host (swaybar only later), or without a session
    bus: the tool works as it does with a tray, Print being sway's binding of the command."""
    SESSION = {"bar": "later", "bindings": {"Print": "exec {dir}/bin/kaptor --capture"}}
    # The word in the session's language (Japanese) and in English, which the test without a
    # session bus asks for.
    NO_TRAY = "Kaptor のアイコンを表示するシステムトレイがありません"
    NO_TRAY_ENGLISH = "no system tray is there"

    def start_without_tray(self, env=None, word=NO_TRAY):
        app = self.app(settings=LINKED)
        os.makedirs(os.path.join(self.session.dir, "bin"))
        os.symlink(app.exe, os.path.join(self.session.dir, "bin", "kaptor"))
        app.start(env=env, wait_item=False)
        wait_until(lambda: word in app.stderr_text(), 20, "the word of no tray")
        # The capture command, Print and the clipboard work.
        result = self.session.run([app.exe, "--capture"], check=False)
        self.assertEqual(result.returncode, 0, result.stderr)
        app.wait_for_files(1)
        self.session.run(["wtype", "-k", "Print"])
        app.wait_for_files(2)
        self.session.copy(b"copied without a tray")
        names = app.wait_for_files(3)
        self.assertEqual(app.wait_settled(), names)
        with open(app.path(names[2]), "rb") as f:
            self.assertEqual(f.read(), b"copied without a tray\r\n")
        self.assertEqual(self.session.registered_items(), [])
        # No box: nothing is wrong but the missing tray.
        self.assertFalse(any(v.get("name") == "Kaptor" for v in self.session.views()))
        return app

    def test_without_a_tray_host_the_tool_works_and_shows_its_icon_once_one_appears(self):
        app = self.start_without_tray()
        self.session.start_bar()
        app.tray_item()
        self.assertTrue(app.running())
        self.assertEqual(app.stderr_text().count(self.NO_TRAY), 1, app.stderr_text())

    def test_without_a_session_bus_the_tool_works(self):
        app = self.start_without_tray(
            env={"DBUS_SESSION_BUS_ADDRESS": "unix:path=" + self.session.dir + "/no-bus",
                 "KAPTOR_LANG": "en"}, word=self.NO_TRAY_ENGLISH)
        self.assertEqual(app.stderr_text().count(self.NO_TRAY_ENGLISH), 1, app.stderr_text())
        self.assertNotIn(self.NO_TRAY, app.stderr_text())
        # Without a menu to reach, the command ends it as the menu's exit would.
        self.assertEqual(self.session.run([app.exe, "--quit"], check=False).returncode, 0)
        self.assertEqual(app.wait_exit(), 0, app.stderr_text())


class OutputsBase(WaylandTest):
    """Turned and scaled outputs: every capture is grim's picture of the same rectangle, at the
    output's own pixels. Print is sway's binding of the command, so no box takes the focus."""
    SESSION = {"bindings": {"Print": "exec {dir}/bin/kaptor --capture"}}

    def start_bound(self):
        self.pattern()
        app = self.app(settings=DIRECT_BMP)
        os.makedirs(os.path.join(self.session.dir, "bin"))
        os.symlink(app.exe, os.path.join(self.session.dir, "bin", "kaptor"))
        app.start()
        return app

    def set_output(self, name, **settings):
        """Turns or scales an output (swaymsg output NAME transform 90, scale 1.5, ...) and
        waits until sway tells it so."""
        for key, value in settings.items():
            self.session.swaymsg("output", name, key, str(value))

        def told():
            output = next(o for o in self.session.outputs_now() if o["name"] == name)
            return all(float(output.get(key)) == float(value) if key == "scale"
                       else str(output.get(key)) == str(value) for key, value in settings.items())
        wait_until(told, 20, "the output to be %s" % settings)

    def place_pattern(self, x, y, width, height):
        """Floats the pattern window at (x, y) of the layout with the given size."""
        self.session.swaymsg('[app_id="kaptor-pattern"] floating enable, resize set %d %d, '
                             "move position %d %d, focus" % (width, height, x, y))

        def placed():
            view = self.session.focused_view()
            return view and view.get("app_id") == "kaptor-pattern" and \
                view["rect"]["width"] > 0 and view["type"] == "floating_con"
        wait_until(placed, 20, "the pattern window in its place")

    def frame_and_client(self):
        """The focused window's frame (title bar and border) and contents, as sway tells them."""
        view = self.session.focused_view()
        rect, deco, inner = view["rect"], view["deco_rect"], view["window_rect"]
        frame = (rect["x"], rect["y"] - deco["height"], rect["width"],
                 rect["height"] + deco["height"])
        client = (rect["x"] + inner["x"], rect["y"] + inner["y"], inner["width"],
                  inner["height"])
        return frame, client

    def capture(self, app, area):
        """kaptor --capture=AREA; the new file's path."""
        before = app.saved_files()
        result = self.session.run([app.exe, "--capture=" + area], check=False)
        self.assertEqual(result.returncode, 0, result.stderr)
        names = app.wait_for_files(len(before) + 1)
        return app.path(next(n for n in names if n not in before))

    def assertSameAsGrim(self, path, geometry=None):
        args = ["-g", "%d,%d %dx%d" % geometry] if geometry else []
        self.assertSamePicture(path, self.grim(*args))


class TurnedOutputTest(OutputsBase):
    def test_window_and_client_on_a_turned_output_come_from_their_own_place(self):
        app = self.start_bound()
        for transform in ("90", "180", "270", "flipped", "flipped-90", "flipped-270"):
            with self.subTest(transform=transform):
                self.set_output("HEADLESS-1", transform=transform)
                # Away from the output's corner, where a capture from the wrong place shows.
                self.place_pattern(101, 67, 220, 150)
                self.wait_screen_still()
                frame, client = self.frame_and_client()
                self.assertSameAsGrim(self.capture(app, "window"), frame)
                self.assertSameAsGrim(self.capture(app, "client"), client)
                self.assertSameAsGrim(self.capture(app, "full"))


class ScaledOutputTest(OutputsBase):
    # A mode that both scales divide: the layout's coordinates are whole pixels of the output,
    # and grim's picture is the output's own pixels too.
    SESSION = dict(OutputsBase.SESSION, outputs=[(1200, 720, 0, 0)])

    def test_a_scaled_output_is_captured_at_its_own_pixels_also_right_after_a_change(self):
        app = self.start_bound()
        self.session.swaymsg("default_floating_border none")
        self.session.swaymsg('[app_id="kaptor-pattern"] border none')
        for scale in ("2", "1.5"):
            with self.subTest(scale=scale):
                self.set_output("HEADLESS-1", scale=scale)
                # Even coordinates: grim's picture of them at 1.5 has whole pixels too.
                self.place_pattern(100, 60, 200, 120)
                self.wait_screen_still()
                frame, _ = self.frame_and_client()
                # The window first: the capture right after the change.
                window = self.capture(app, "window")
                self.assertEqual(pixels(window)[:2],
                                 (int(frame[2] * float(scale)), int(frame[3] * float(scale))))
                self.assertSameAsGrim(window, frame)
                full = self.capture(app, "full")
                self.assertEqual(pixels(full)[:2], (1200, 720))
                self.assertSameAsGrim(full)


class MixedScaleTest(OutputsBase):
    SESSION = dict(OutputsBase.SESSION, outputs=[(640, 480, 0, 0), (1280, 960, 640, 0)],
                   extra_config="output HEADLESS-2 scale 2")

    def test_a_layout_of_two_scales_is_captured_at_the_larger(self):
        app = self.start_bound()
        full = self.capture(app, "full")
        # Both outputs at scale 2: 640 + 640 logical pixels across.
        self.assertEqual(pixels(full)[:2], (2560, 960))
        reference = self.grim()
        self.assertEqual(pixels(reference)[:2], (2560, 960))
        # The scale-2 output's half is its own pixels, as grim has them.
        self.assertEqual(crop(full, 1280, 0, 1280, 960), crop(reference, 1280, 0, 1280, 960))
        # A window on the scale-2 output alone, at its pixels.
        self.place_pattern(700, 100, 300, 200)
        self.wait_screen_still()
        frame, client = self.frame_and_client()
        self.assertSameAsGrim(self.capture(app, "client"), client)


class SessionEndTest(WaylandTest):
    def test_the_compositor_going_away_ends_the_tool_as_an_exit_does(self):
        """sway killed under the running tool: Qt's wayland plugin would end the process at
        once with code 1; the tool ends with 0 and its whole settings file written."""
        app = self.app(settings=DIRECT_BMP)
        app.start()
        self.session.procs["sway"].kill()
        self.assertEqual(app.wait_exit(), 0, app.stderr_text())
        self.assertIn("kaptor: ディスプレイがなくなりました。", app.stderr_text())
        settings = app.read_settings()
        self.assertEqual(sum(len(keys) for _, keys in settings), 13, settings)
        self.assertEqual(app.setting("Directory", "SaveFileType"), "1")


class StartUpTest(WaylandTest):
    def run_app(self, env):
        app = self.app(settings=DIRECT_BMP)
        proc = app.spawn(env=env)
        proc.wait(30)
        with open(proc.err_path, encoding="utf-8") as f:
            return proc.returncode, f.read()

    def test_the_display_system_is_chosen_and_a_wrong_choice_is_told(self):
        # Each in Japanese and in English.
        cases = [
            ({"KAPTOR_PLATFORM": "mir"}, "KAPTOR_PLATFORM は x11 か wayland にしてください",
             "KAPTOR_PLATFORM must be x11 or wayland"),
            ({"WAYLAND_DISPLAY": "", "DISPLAY": ""},
             "WAYLAND_DISPLAY (Wayland) も DISPLAY (X11) も設定されていません",
             "neither WAYLAND_DISPLAY"),
            ({"KAPTOR_PLATFORM": "x11", "DISPLAY": ""}, "X11 のディスプレイが必要です",
             "X11 display"),
            ({"KAPTOR_WAYLAND_CLIPBOARD": "xwayland"}, "DISPLAY が設定されていません",
             "DISPLAY is not set"),
            ({"KAPTOR_WAYLAND_SCREEN": "pipewire"}, "KAPTOR_WAYLAND_SCREEN は screencopy か",
             "KAPTOR_WAYLAND_SCREEN must be"),
            ({"QT_QPA_PLATFORM": "offscreen"}, "QT_QPA_PLATFORM が \"offscreen\" を求めています",
             "QT_QPA_PLATFORM asks for"),
        ]
        for env, japanese, english in cases:
            for lang, message in (("ja", japanese), ("en", english)):
                with self.subTest(env=env, lang=lang):
                    code, err = self.run_app({**env, "KAPTOR_LANG": lang})
                    self.assertEqual(code, 1, err)
                    self.assertIn(message, err)


class PrivateCheckoutTest(unittest.TestCase):
    """A checkout in a folder that only its owner may enter (/root, a 0700 home): the programs
    of the build still run as the session's user, from copies, and find their companions."""

    def setUp(self):
        self.private = tempfile.mkdtemp(prefix="kaptor-private-")
        self.addCleanup(shutil.rmtree, self.private, True)
        os.chmod(self.private, 0o700)
        build = os.path.join(self.private, "build")
        os.makedirs(build)
        self.program = self.script(build, "program", 'echo "ran as $(id -u)"\n'
                                   'exec "$(dirname "$0")/companion"\n')
        self.companion = self.script(build, "companion", "echo companion\n")

    @staticmethod
    def script(folder, name, text):
        path = os.path.join(folder, name)
        with open(path, "w") as f:
            f.write("#!/bin/sh\n" + text)
        os.chmod(path, 0o700)
        return path

    def test_a_program_of_a_private_checkout_runs_with_its_companions(self):
        user = pwd.getpwnam("nobody").pw_uid if os.geteuid() == 0 else os.geteuid()
        ran = "ran as %d" % user
        with WaySession(bar=False) as session:
            self.assertEqual(session.run([self.program], check=False).stdout.splitlines()[:1],
                             [ran])
        result = subprocess.run([sys.executable, WAYSESSION, "--no-bar", "--companion",
                                 self.companion, "--", self.program], capture_output=True,
                                text=True, timeout=120)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertEqual(result.stdout.splitlines(), [ran, "companion"])
        # Nothing of the checkout was opened to the session's user.
        self.assertEqual(os.stat(self.private).st_mode & 0o777, 0o700)
        self.assertEqual(os.stat(self.program).st_mode & 0o777, 0o700)

if __name__ == "__main__":
    unittest.main()
