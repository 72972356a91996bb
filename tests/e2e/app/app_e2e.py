#!/usr/bin/env python3
"""End to end: the real kaptor program in a private X session (Xvfb, openbox without key
bindings, trayer), each test with a session and a copy of the program of its own.

    app_e2e.py [unittest names...]      e.g. app_e2e.py AppTest.test_start_and_exit

The program is build/kaptor (KAPTOR_BUILD_DIR); kaptor_app.KaptorApp explains the driving.
"""
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
sys.path.insert(0, HERE)
from kaptor_app import (KaptorTestCase, end_process, image_size, bmp_bits_per_pixel,  # noqa: E402
                        decode_png, program_path, wait_until)

SAVE_NAME = r"^\d{8}\.\d{3}\.(Jpg|Bmp|Png|txt)$"
NOBODY = 65534
# A Python that another user may run (this one may live in root's home).
SYSTEM_PYTHON = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable

# A server of another user at the capture command's socket: says "ready" once it listens, and
# when its stdin closes how many connections and bytes reached it.
FAKE_SERVER = r"""
import os, select, socket, sys
server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
server.bind(sys.argv[1])
server.listen(4)
print("ready", flush=True)
connections = received = 0
def take(client):
    global connections, received
    connections += 1
    client.settimeout(2)
    try:
        received += len(client.recv(64))
    except OSError:
        pass
    client.close()
while True:
    ready, _, _ = select.select([server, sys.stdin], [], [], 30)
    if server not in ready:
        break  # stdin closed, or nothing for 30 s
    take(server.accept()[0])
# Connections still queued when stdin closed count too.
server.setblocking(False)
while True:
    try:
        take(server.accept()[0])
    except BlockingIOError:
        break
print("connections=%d bytes=%d" % (connections, received), flush=True)
"""


def read_answer(client):
    """Everything the other end sends until it closes the connection."""
    answer = b""
    while True:
        try:
            chunk = client.recv(64)
        except ConnectionResetError:
            break
        if not chunk:
            break
        answer += chunk
    return answer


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

    def test_print_after_png_choice_saves_the_screens_exact_pixels(self):
        """After "Pngで保存", Print gives one PNG that decodes to exactly the screen's pixels
        (a window of coloured blocks shows any swap of red and blue, of rows, or a lost bit;
        a photo-like window over the screen has its rows coded as literals, not compressed),
        whatever ColorMode says; the choice is written at exit."""
        app = self.app()
        app.start()
        app.choose("MenuItemPng")
        width, height = app.screen_size()
        windows = [("blocks", ["640", "400"]), ("photo", [str(width), str(height), "photo"])]
        files = []
        for name, arguments in windows:
            with self.subTest(window=name):
                pattern = subprocess.Popen([program_path("kaptor-pattern-window")] + arguments,
                                           env=self.x.env, stdin=subprocess.DEVNULL,
                                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
                self.addCleanup(lambda p=pattern: (end_process(p), p.stdout.close()))
                self.assertEqual(pattern.stdout.readline().strip(), b"shown")
                before = files
                app.key("Print")
                files = app.wait_for_files(len(before) + 1)
                self.assertEqual(app.wait_settled(), files)
                new = [f for f in files if f not in before]
                self.assertEqual(len(new), 1, files)
                self.assertRegex(new[0], SAVE_NAME)
                self.assertTrue(new[0].endswith(".Png"), files)
                size = os.path.getsize(app.path(new[0]))
                if name == "photo":
                    # Over half the rows' bytes after a first batch: the rest went as literals.
                    self.assertGreater(size, width * height * 3 // 2)
                decoded_width, decoded_height, samples, rows = decode_png(app.path(new[0]))
                self.assertEqual((decoded_width, decoded_height), (width, height))
                self.assertEqual(samples, 3, "a screen has no transparency")
                screen = app.screenshot_pixels(0, 0, width, height)
                for y in range(height):
                    expected = b"".join(bytes(p) for p in screen[y])
                    self.assertEqual(rows[y], expected, "row %d differs" % y)
                end_process(pattern)
        self.assertEqual(app.exit_by_menu(), 0)
        self.assertEqual(app.setting("Directory", "SaveFileType"), "2")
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

    # -- the capture command -------------------------------------------------------------------
    def active_test_window(self, app):
        """Opens a window of a test program and makes it the active one; returns (the size of
        the window with its frame, the size of its client area)."""
        proc = subprocess.Popen(["xmessage", "-title", "KaptorProbe", "-geometry",
                                 "320x180+200+150", "Kaptor"],
                                env=self.x.env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(end_process, proc)
        window = wait_until(lambda: [int(w) for w in app.run(
            "xdotool", "search", "--onlyvisible", "--name", "^KaptorProbe$",
            check=False).split()], 20, "the test window")[0]

        def active():
            app.run("xdotool", "windowactivate", "--sync", str(window), check=False)
            out = app.run("xprop", "-root", "_NET_ACTIVE_WINDOW", check=False)
            return re.search(r"window id # (0x[0-9a-f]+)", out) and \
                int(re.search(r"window id # (0x[0-9a-f]+)", out).group(1), 16) == window
        wait_until(active, 20, "the test window to be active", interval=0.2)
        extents = wait_until(lambda: re.findall(r"-?\d+", app.run(
            "xprop", "-id", str(window), "_NET_FRAME_EXTENTS", check=False).split("=")[-1]),
            10, "the frame extents")
        left, right, top, bottom = (int(v) for v in extents[:4])
        _, _, width, height = app.geometry(window)
        return (width + left + right, height + top + bottom), (width, height)

    def wait_for_new_file(self, app, before):
        """Waits for the one file that a capture adds to the save folder; returns its size."""
        files = app.wait_for_files(len(before) + 1)
        settled = app.wait_settled()
        new = [f for f in settled if f not in before]
        self.assertEqual(len(new), 1, settled)
        return image_size(app.path(new[0]))

    def test_capture_command_gives_one_file_per_request_with_each_area(self):
        """kaptor --capture does what a press of Print does, with the stored area; each
        --capture=AREA takes its area for that capture alone: the stored area and the settings
        file stay as they were."""
        app = self.app(settings={"Capture": {"CaptureAreaIndex": "2", "WavEnabled": "0"}})
        app.start()
        frame, client = self.active_test_window(app)
        screen = app.screen_size()
        self.assertNotIn(frame, (screen, client))
        before_ini = os.stat(app.ini).st_mtime_ns
        cases = [((), client), (("--capture=full",), screen), (("--capture=window",), frame),
                 (("--capture=client",), client), ((), client)]
        for args, size in cases:
            with self.subTest(args=args):
                before = app.saved_files()
                code, out, err = app.command(*(args or ("--capture",)))
                self.assertEqual((code, out, err), (0, "", ""))
                self.assertEqual(self.wait_for_new_file(app, before), size)
        self.assertEqual(len(app.saved_files()), len(cases))
        self.assertEqual(os.stat(app.ini).st_mtime_ns, before_ini)
        self.assertEqual(app.exit_by_menu(), 0)
        self.assertEqual(app.setting("Capture", "CaptureAreaIndex"), "2")
        self.assertEqual(app.stderr_text(), "")

    def test_capture_command_without_a_running_tool_says_so_and_starts_none(self):
        app = self.app()
        for args in (("--capture",), ("--capture=window",)):
            with self.subTest(args=args):
                code, out, err = app.command(*args)
                self.assertEqual(code, 1)
                self.assertEqual(out, "")
                self.assertRegex(err, r"^kaptor: このユーザーの Kaptor は動いていません \(.*/"
                                      r"KaptorCapture で応答するものがありません\)。先に Kaptor を"
                                      r"起動してください\n$")
        self.assertFalse(os.path.exists(app.backup), "a tool was started")
        self.assertFalse(os.path.exists(app.ini), "a tool was started")
        # An unknown area is a usage error, like any other argument.
        code, _, err = app.command("--capture=desktop")
        self.assertEqual(code, 2)
        self.assertIn("不明なキャプチャー範囲です: 'desktop'", err)

    def test_capture_command_works_where_another_program_holds_print(self):
        """The desktop holds Print: the report at start comes with the advice on stderr, and the
        capture command still gives a capture."""
        app = self.app(settings={"Capture": {"WavEnabled": "0"}})
        holder = app.hold_print_key()
        try:
            app.start()
            box = app.wait_box("Kaptor")
            wait_until(lambda: "kaptor --capture" in app.stderr_text(), 10, "the advice")
            lines = app.stderr_text().splitlines()
            report = [i for i, line in enumerate(lines) if "X11 Error.  Code: 10." in line]
            self.assertEqual(len(report), 1, lines)
            advice = lines[report[0] + 2]
            self.assertRegex(advice, r"^kaptor: デスクトップ\(またはほかのプログラム\)が Print "
                                     r"Screen キーを使っています。.*\"kaptor --capture\"")
            self.assertNotIn("Error", advice)
            app.close_box(box)
            self.assertEqual(app.command("--capture")[0], 0)
            self.assertEqual(self.wait_for_new_file(app, []), app.screen_size())
            self.assertEqual(app.exit_by_menu(), 0)
        finally:
            end_process(holder)

    def test_held_key_box_once_the_key_is_bound_is_a_note_on_stderr(self):
        """The box about a held Print comes at start until a capture command has come while
        the key was held; the next start says it on stderr alone, and the state folder, not
        the settings file, remembers it."""
        app = self.app(settings={"Capture": {"WavEnabled": "0"}})
        holder = app.hold_print_key()
        try:
            app.start()
            app.close_box(app.wait_box("Kaptor"))
            self.assertEqual(app.command("--capture")[0], 0)
            self.assertEqual(app.exit_by_menu(), 0)
            memory = os.path.join(self.x.env["HOME"], ".local/state/kaptor/print-key-bound")
            self.assertTrue(os.path.isfile(memory))
            keys = [key for _, pairs in app.read_settings() for key, _ in pairs]
            self.assertEqual(sorted(keys), sorted(key for _, pairs in app.default_settings()
                                                  for key, _ in pairs))

            app.start()
            wait_until(lambda: "X11 Error.  Code: 10." in app.stderr_text(), 20,
                       "the note on stderr")
            # A request answered after the start's report proves the loop went past it.
            self.assertEqual(app.command("--capture")[0], 0)
            self.assertEqual(app.boxes("Kaptor"), [])
            self.assertIn('"kaptor --capture"', app.stderr_text())
            self.assertEqual(app.exit_by_menu(), 0)
        finally:
            end_process(holder)

    def test_settings_and_quit_commands_reach_the_running_tool(self):
        """kaptor --settings opens the settings dialog (a second one brings it to the front,
        no second dialog), kaptor --quit ends the tool as the menu's exit does, settings
        written; without a running tool both say so and start none."""
        app = self.app()
        for args in (("--settings",), ("--quit",)):
            with self.subTest(args=args):
                code, _, err = app.command(*args)
                self.assertEqual(code, 1)
                self.assertIn("このユーザーの Kaptor は動いていません", err)
        self.assertFalse(os.path.exists(app.ini), "a tool was started")
        app.start()
        self.assertEqual(app.command("--settings")[0], 0)
        dialog = app.wait_box("Kaptorの設定")
        self.assertEqual(app.command("--settings")[0], 0)
        self.assertEqual(app.command("--capture")[0], 0)  # served while the dialog is open
        self.assertEqual(app.boxes("Kaptorの設定"), [dialog])
        app.close_box(dialog, key="Escape")
        if os.path.exists(app.ini):
            os.remove(app.ini)
        self.assertEqual(app.command("--quit")[0], 0)
        self.assertEqual(app.wait_exit(), 0)
        self.assertEqual(app.setting("Capture", "ClipbrdAssociated"), "0")
        self.assertFalse(os.path.exists(app.socket_path()), "the socket stayed after the exit")

    def test_capture_socket_of_another_user_gets_nothing(self):
        """A socket at the path that another user's program listens on: the command sends
        nothing to it, whether the file shows that user or has been given to us."""
        if os.geteuid() != 0:
            self.skipTest("needs root to act as another user")
        runtime = tempfile.mkdtemp(prefix="kaptor-foreign-")
        self.addCleanup(shutil.rmtree, runtime, True)
        os.chmod(runtime, 0o755)
        os.chown(runtime, NOBODY, NOBODY)
        path = os.path.join(runtime, "KaptorCapture")
        server = subprocess.Popen(
            ["setpriv", "--reuid=%d" % NOBODY, "--regid=%d" % NOBODY, "--clear-groups", "--",
             SYSTEM_PYTHON, "-c", FAKE_SERVER, path], stdin=subprocess.PIPE,
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.addCleanup(end_process, server)
        if server.stdout.readline().strip() != "ready":
            self.fail("the fake server did not start: " + server.stderr.read())
        app = self.app(env={"XDG_RUNTIME_DIR": runtime})
        code, _, err = app.command("--capture")
        self.assertEqual(code, 1)
        self.assertIn("はほかのユーザーのものです。何も送っていません", err)
        os.lchown(path, 0, 0)
        code, _, err = app.command("--capture")
        self.assertEqual(code, 1)
        self.assertIn("で応答するプログラムはほかのユーザーとして動いています。何も送っていません",
                      err)
        server.stdin.close()
        self.assertEqual(server.stdout.read().split(), ["connections=1", "bytes=0"])

    def test_link_at_the_socket_path_is_neither_followed_nor_removed(self):
        """A link planted where the socket goes: the tool runs without the capture command
        (saying why on stderr), leaves the link and its target alone, and Print still works;
        the command refuses the link."""
        decoy = os.path.join(self.x.dir, "decoy")
        with open(decoy, "w") as f:
            f.write("keep")
        app = self.app(settings={"Capture": {"WavEnabled": "0"}})
        os.symlink(decoy, app.socket_path())
        app.start()
        wait_until(lambda: "kaptor --capture は使えません: " in app.stderr_text(), 10,
                   "the notice")
        self.assertIn(app.socket_path() + " はこのユーザーのソケットではありません。"
                      "kaptor --capture を使うには削除してください", app.stderr_text())
        self.assertNotIn("is not a socket", app.stderr_text())
        code, _, err = app.command("--capture")
        self.assertEqual(code, 1)
        self.assertIn(app.socket_path() + " はソケットではありません。何も送っていません", err)
        app.key("Print")
        self.assertEqual(self.wait_for_new_file(app, []), app.screen_size())
        self.assertEqual(app.exit_by_menu(), 0)
        self.assertEqual(os.readlink(app.socket_path()), decoy)
        with open(decoy) as f:
            self.assertEqual(f.read(), "keep")

    def test_garbage_and_silent_clients_on_the_socket_do_no_harm(self):
        """Garbage is refused with ERR and captures nothing; clients that connect and say
        nothing hold up neither a capture command nor Print, and are dropped in time."""
        app = self.app(settings={"Capture": {"WavEnabled": "0"}})
        app.start()
        silent = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.addCleanup(silent.close)
        silent.connect(app.socket_path())
        for garbage in (b"hello\n", b"KAPTOR-CAPTURE 1 full\n" * 2,
                        b"KAPTOR-CAPTURE 1 $(touch pwned)\n", b"\xff" * 70000):
            with self.subTest(garbage=garbage[:30]):
                with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as client:
                    client.settimeout(10)
                    client.connect(app.socket_path())
                    try:
                        client.sendall(garbage)
                    except (BrokenPipeError, ConnectionResetError):
                        pass  # refused before all of it went
                    self.assertEqual(read_answer(client), b"ERR\n")
        self.assertEqual(app.all_files(), [])
        # More silent clients than the tool keeps waiting: they shut nobody out.
        for _ in range(40):
            idle = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            self.addCleanup(idle.close)
            idle.connect(app.socket_path())
        code, _, err = app.command("--capture")
        self.assertEqual(code, 0, err)
        self.assertEqual(self.wait_for_new_file(app, []), app.screen_size())
        app.key("Print")
        self.assertEqual(len(app.wait_for_files(2)), 2)
        silent.settimeout(20)
        self.assertEqual(silent.recv(16), b"")
        self.assertTrue(app.running())
        self.assertEqual(app.exit_by_menu(), 0)
        self.assertFalse(os.path.exists(os.path.join(self.x.env["HOME"], "pwned")))
        self.assertFalse(os.path.exists(app.socket_path()), "the socket stayed after the exit")

    # -- command line ----------------------------------------------------------------------------
    def test_command_line(self):
        """--help and --version print and end with 0; anything else is an error with a usage
        line, in the session's language (Japanese); a non-X11 platform or no display is a
        clear error."""
        app = self.app()
        cases = [
            (["--help"], 0, r"^使い方: kaptor \[--capture\[=full\|window\|client\] \| --settings \| "
                            r"--quit \| --help \|\n +--version\]\n(.|\n)*  --settings (.|\n)*"
                            r"  --quit ", r"^$"),
            (["--version"], 0, r"^Kaptor 1\.04\n$", r"^$"),
            (["--bogus"], 2, r"^$", r"^kaptor: 不明な引数です: '--bogus'\n使い方: kaptor"),
            (["--version", "x"], 2, r"^$", r"^kaptor: 引数が多すぎます\n使い方: kaptor"),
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
        # In the session's language, Japanese.
        for name, value, message in (("DISPLAY", None, "X11 のディスプレイが必要です"),
                                     ("QT_QPA_PLATFORM", "offscreen", "X11 のディスプレイが必要です")):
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
