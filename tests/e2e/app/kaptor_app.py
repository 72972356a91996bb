"""Drives the real kaptor program in a private X session, for end-to-end tests.

A KaptorApp is a copy of the built program (build/kaptor, with its GUI module kaptor-gui.so) and
its help file (Kaptor.hlp) in a temporary folder of its own, so that the settings file
(kaptor.ini) and the save folder (Backup) beside it belong to one test. Typical use:

    from xsession import XSession
    from kaptor_app import KaptorApp

    with XSession(tray=True) as x:
        app = KaptorApp(x, settings={"Capture": {"ClipbrdAssociated": "1"}})
        app.start()                       # waits until the tray icon is docked
        app.choose("MenuItemBmp")         # opens the tray menu, picks an item by keyboard
        app.key("Print")
        app.wait_for_files(1)
        app.choose("MenuItemExit")
        assert app.wait_exit() == 0
        print(app.read_settings())        # [("Directory", [("SaveFileDir", ...), ...]), ...]

Everything waits for a condition with a deadline (wait_until); nothing sleeps for a fixed time.
The program's stdout and stderr go to files in the app's folder (stdout_text(), stderr_text());
the standard error report also writes its message to stderr, which is how tests read it.
The helper program hold-print-key (built beside the tests, see hold_print_key()) plays a
desktop that holds the Print key.

The tray menu, top to bottom (separators left out), with the names the program gives the items:
MENU_ITEMS. The two save items are disabled while the clipboard link is off, and Qt's keyboard
navigation skips disabled items: choose() therefore needs to know whether the link is on
(linked=True) to count its way to an item.
"""
import os
import re
import shutil
import signal
import struct
import subprocess
import tempfile
import time
import zlib
import unittest

from pngfile import decode_png_data
from processes import end_process, wait_for
from xsession import XSession

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE_ROOT = os.path.abspath(os.path.join(HERE, "..", "..", ".."))
BUILD_DIR = os.environ.get("KAPTOR_BUILD_DIR") or os.path.join(SOURCE_ROOT, "build")

MENU_ITEMS = [
    ("MenuItemClipBoard", "ClipBoard連携"),
    ("MenuItemPicSave", "画像を保存する"),
    ("MenuItemTextSave", "テキストを保存する"),
    ("MenuItemFS", "フルスクリーン"),
    ("MenuItemAW", "アクティブウィンドウ"),
    ("MenuItemCA", "クライアント領域"),
    ("MenuItemJpeg", "Jpegで保存"),
    ("MenuItemBmp", "Bmpで保存"),
    ("MenuItemPng", "Pngで保存"),
    ("MenuItemCursor", "カーソルを含める"),
    ("MenuItemOpenFolder", "保存先フォルダを開く"),
    ("MenuItemConfig", "設定(&C)"),
    ("MenuItemHelp", "ヘルプの表示(&H)"),
    ("MenuItemVersion", "バージョン情報(&A)"),
    ("MenuItemExit", "終了(&X)"),
]
LINKED_ONLY = ("MenuItemPicSave", "MenuItemTextSave")

# The settings file the program writes from nothing, sections and keys in order, with the
# default values; "<Backup>" stands for the app's own save folder.
DEFAULT_SETTINGS = [
    ("Directory", [("SaveFileDir", "<Backup>"), ("SaveFileType", "0"), ("JpegQuality", "75"),
                   ("SaveFileNameType", "0"), ("Prefix", "")]),
    ("Capture", [("ClipbrdAssociated", "0"), ("CaptureAreaIndex", "0"), ("ColorMode", "1"),
                 ("WavEnabled", "1"), ("WavFile", "C:\\WINDOWS\\MEDIA\\Chord.wav"),
                 ("IncludeCursor", "0")]),
    ("Etc", [("TextFileSave", "1"), ("PictureSave", "1")]),
]


class WaitTimeout(AssertionError):
    pass


class KaptorTestCase(unittest.TestCase):
    """A test with a private X session of its own (SESSION_OPTIONS: XSession's arguments; a
    tray host by default) and the copies of the program it starts with app(), all ended after
    the test."""
    SESSION_OPTIONS = {"tray": True}

    def setUp(self):
        self.x = XSession(**self.SESSION_OPTIONS)
        self.x.start()
        self.apps = []

    def tearDown(self):
        for app in self.apps:
            app.stop()
        self.x.stop()

    def app(self, **kwargs):
        app = KaptorApp(self.x, **kwargs)
        self.apps.append(app)
        return app


def wait_until(predicate, timeout, what, interval=0.05):
    """Calls predicate until it returns something true, and returns that; fails the test with
    'timed out waiting for <what>' after timeout seconds."""
    return wait_for(predicate, timeout, what, WaitTimeout, interval)


def program_path(name):
    """A program of the build: build/<name>, else a test helper under build/tests/e2e/app,
    build/tests/e2e/backends or build/tests/e2e/wayland (whose pattern window runs under X
    as well)."""
    for folder in (BUILD_DIR, os.path.join(BUILD_DIR, "tests", "e2e", "app"),
                   os.path.join(BUILD_DIR, "tests", "e2e", "backends"),
                   os.path.join(BUILD_DIR, "tests", "e2e", "wayland")):
        path = os.path.join(folder, name)
        if os.path.exists(path):
            return path
    raise FileNotFoundError(name + " is not built in " + BUILD_DIR)


class KaptorApp:
    def __init__(self, session, settings=None, settings_text=None, name="kaptor",
                 help_file=True, exe=None, runner=(), env=None):
        """Copies the program (as <name>) and, unless help_file is False, its help files into a new
        folder inside the session's folder (removed with the session). settings: a dict
        {section: {key: value}} written as the settings file; settings_text: the file's exact
        text instead.
        exe: an installed program to run as it is instead of a copy (then the test sets .ini
        and .backup to where that program keeps them); runner: a command line the program is
        run through (setpriv to run it as another user); env: variables over the session's."""
        self.session = session
        self.dir = tempfile.mkdtemp(prefix="app-", dir=session.dir)
        self.runner = list(runner)
        self.env_overrides = dict(env or {})
        if exe is None:
            self.exe = os.path.join(self.dir, name)
            shutil.copy2(program_path("kaptor"), self.exe)
            # The program loads its GUI module from beside itself.
            shutil.copy2(program_path("kaptor-gui.so"), self.dir)
            if help_file:
                for help_name in ("Kaptor.hlp", "Kaptor.en.hlp"):
                    shutil.copy2(os.path.join(BUILD_DIR, help_name), self.dir)
        else:
            self.exe = exe
        self.ini = os.path.join(self.dir, name + ".ini")
        self.backup = os.path.join(self.dir, "Backup")
        self.proc = None
        self._press_side = 1
        self._stdout = os.path.join(self.dir, "stdout.txt")
        self._stderr = os.path.join(self.dir, "stderr.txt")
        if settings is not None:
            lines = []
            for section, keys in settings.items():
                lines.append("[%s]" % section)
                lines.extend("%s=%s" % (k, v) for k, v in keys.items())
            settings_text = "\n".join(lines) + "\n"
        if settings_text is not None:
            with open(self.ini, "w", encoding="utf-8", newline="") as f:
                f.write(settings_text)

    # -- the process -----------------------------------------------------------------------
    def start(self, *args, wait_icon=True, cwd=None):
        """Starts the program in the session (current folder: the session's HOME unless cwd is
        given) and, with wait_icon, waits until its tray icon is docked."""
        self.proc = self.spawn(*args, cwd=cwd, stdout=self._stdout, stderr=self._stderr)
        if wait_icon:
            self.tray_icon()
        return self.proc

    def spawn(self, *args, cwd=None, stdout=None, stderr=None):
        """Starts a process of this copy of the program and returns it (also for a second
        instance, --help and the like); its output goes to the files stdout and stderr, by
        default new files in the app's folder (the process's .out_path and .err_path)."""
        stamp = time.monotonic_ns()
        stdout = stdout or os.path.join(self.dir, "spawn-%d.out" % stamp)
        stderr = stderr or os.path.join(self.dir, "spawn-%d.err" % stamp)
        with open(stdout, "wb") as out, open(stderr, "wb") as err:
            proc = subprocess.Popen([*self.runner, self.exe, *args], env=self.env(),
                                    cwd=cwd or self.env()["HOME"],
                                    stdin=subprocess.DEVNULL, stdout=out, stderr=err)
        proc.out_path, proc.err_path = stdout, stderr
        return proc

    def env(self):
        """The environment the program runs in: the session's with this app's overrides (an
        override of None removes the variable)."""
        merged = {**self.session.env, **self.env_overrides}
        return {name: value for name, value in merged.items() if value is not None}

    def command(self, *args, timeout=20):
        """Runs the program with args to its end (kaptor --capture, --help, ...) and returns
        (exit code, stdout, stderr)."""
        result = subprocess.run([*self.runner, self.exe, *args], env=self.env(),
                                cwd=self.env()["HOME"], stdin=subprocess.DEVNULL,
                                capture_output=True, timeout=timeout)
        return (result.returncode, result.stdout.decode("utf-8", "replace"),
                result.stderr.decode("utf-8", "replace"))

    def socket_path(self):
        """Where the running program listens for kaptor --capture."""
        return os.path.join(self.env()["XDG_RUNTIME_DIR"], "KaptorCapture")

    @property
    def pid(self):
        return self.proc.pid

    def running(self):
        return self.proc is not None and self.proc.poll() is None

    def wait_exit(self, timeout=20):
        """Waits for the program to end and returns its exit code."""
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise WaitTimeout("timed out waiting for kaptor to end")

    def terminate(self, signum=signal.SIGTERM):
        self.proc.send_signal(signum)

    def stop(self):
        """Ends the program if it still runs (SIGTERM, then SIGKILL), by its own pid."""
        if self.running():
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()

    def stdout_text(self):
        with open(self._stdout, encoding="utf-8", errors="replace") as f:
            return f.read()

    def stderr_text(self):
        with open(self._stderr, encoding="utf-8", errors="replace") as f:
            return f.read()

    # -- X -----------------------------------------------------------------------------------
    def run(self, *argv, check=True, input=None):
        """Runs an X client (xdotool, xwininfo, xprop, ...) in the session; returns stdout."""
        result = subprocess.run(list(argv), env=self.session.env, capture_output=True,
                                text=True, check=False, input=input)
        if check and result.returncode != 0:
            raise AssertionError("%s failed: %s" % (" ".join(argv), result.stderr.strip()))
        return result.stdout

    def key(self, *keys):
        """Presses keys with xdotool (they go where the keyboard focus or a grab is)."""
        self.run("xdotool", "key", *keys)

    def windows(self, visible=True):
        """The X windows that carry this program's pid (_NET_WM_PID), mapped ones only with
        visible."""
        argv = ["xdotool", "search"] + (["--onlyvisible"] if visible else []) + \
               ["--pid", str(self.pid)]
        out = self.run(*argv, check=False)
        return [int(w) for w in out.split()]

    def geometry(self, window):
        """(x, y, width, height) of a window in root coordinates."""
        out = self.run("xwininfo", "-id", str(window))
        x = int(re.search(r"Absolute upper-left X:\s+(-?\d+)", out).group(1))
        y = int(re.search(r"Absolute upper-left Y:\s+(-?\d+)", out).group(1))
        w = int(re.search(r"Width:\s+(\d+)", out).group(1))
        h = int(re.search(r"Height:\s+(\d+)", out).group(1))
        return x, y, w, h

    def screen_size(self):
        out = self.run("xwininfo", "-root")
        return (int(re.search(r"Width:\s+(\d+)", out).group(1)),
                int(re.search(r"Height:\s+(\d+)", out).group(1)))

    def window_tree(self):
        """xwininfo's tree of the root window. xwininfo walks the tree one window at a time and
        gives up with BadWindow or BadDrawable when one goes away on the way (a menu that has
        just closed), which says nothing of the tree the test asks about: then it asks again."""
        for _ in range(50):
            result = subprocess.run(["xwininfo", "-root", "-tree"], env=self.session.env,
                                    capture_output=True, text=True, check=False)
            if result.returncode == 0:
                return result.stdout
            if not re.search(r"Bad (Window|Drawable)", result.stderr):
                break
        raise AssertionError("xwininfo -root -tree failed: %s" % result.stderr.strip())

    def tray_windows(self):
        """Windows inside the tray host (trayer) as (id, x, y, width, height), root coordinates,
        from xwininfo's tree of the root window."""
        out = self.window_tree()
        found = []
        inside = None
        for line in out.splitlines():
            m = re.match(r"^(\s*)(0x[0-9a-f]+) (.*?)\s+(\d+)x(\d+)[+-]-?\d+[+-]-?\d+\s+"
                         r"\+(-?\d+)\+(-?\d+)\s*$", line)
            if not m:
                continue
            depth = len(m.group(1))
            if inside is not None and depth <= inside:
                inside = None
            # trayer's windows: its panel ("panel" "trayer"), which openbox frames as a dock,
            # and a hidden one of its own ("trayer" "Trayer").
            if inside is None and re.search(r'\("[^"]*" "[Tt]rayer"\)', m.group(3)):
                inside = depth
                continue
            if inside is not None:
                found.append((int(m.group(2), 16), int(m.group(6)), int(m.group(7)),
                              int(m.group(4)), int(m.group(5))))
        return found

    def tray_icon(self, timeout=20):
        """The program's tray icon, docked in the tray host: (window, x, y, width, height).
        Waits for it."""
        def find():
            ours = set(self.windows(visible=True))
            for window, x, y, w, h in self.tray_windows():
                if window in ours and w > 1 and h > 1:
                    return window, x, y, w, h
            return None
        if not self.running():
            raise AssertionError("kaptor is not running; stderr: " + self.stderr_text())
        return wait_until(find, timeout, "kaptor's tray icon in the tray host")

    def popup_windows(self):
        """Visible windows of the program other than its tray icon (menus, boxes, dialogs)."""
        icon = {w for w, *_ in self.tray_windows()}
        return [w for w in self.windows(visible=True) if w not in icon]

    def window_type(self, window):
        """The window's _NET_WM_WINDOW_TYPE names, e.g. ["_NET_WM_WINDOW_TYPE_POPUP_MENU"]."""
        out = self.run("xprop", "-id", str(window), "_NET_WM_WINDOW_TYPE", check=False)
        return re.findall(r"_NET_WM_WINDOW_TYPE_[A-Z_]+", out)

    def override_redirect(self, window):
        out = self.run("xwininfo", "-id", str(window), check=False)
        return "Override Redirect State: yes" in out

    def menus(self):
        """The program's visible pop-up menus: override-redirect windows that are no tips."""
        return [w for w in self.popup_windows()
                if self.override_redirect(w) and
                "_NET_WM_WINDOW_TYPE_TOOLTIP" not in self.window_type(w)]

    # -- the tray menu -----------------------------------------------------------------------
    def open_menu(self, button=1, timeout=10):
        """Presses on the tray icon with a mouse button (1 left, 3 right: either opens the
        menu) and waits for the menu; returns its window."""
        _, x, y, w, h = self.tray_icon()
        # Two presses close together in time and place are a double click, which opens no
        # menu; pressing left and right of the middle by turns keeps them apart in place.
        self._press_side = -self._press_side
        px = x + w // 2 + self._press_side * max(1, min(6, w // 2 - 2))
        # One xdotool call: the move is done before the click. (--sync would wait for a move
        # that never comes when the pointer is already there.)
        self.run("xdotool", "mousemove", str(px), str(y + h // 2), "click", str(button))
        return wait_until(self.menus, timeout, "the tray menu")[0]

    def choose(self, item, linked=False, button=1):
        """Opens the tray menu and picks an item (an objectName of MENU_ITEMS) with the
        keyboard: Down as often as needed, then Return. linked says whether the clipboard link
        is on now (it decides which items are enabled). Waits until the menu has closed."""
        names = [n for n, _ in MENU_ITEMS if linked or n not in LINKED_ONLY]
        if item not in names:
            raise ValueError("%s cannot be chosen now (linked=%s)" % (item, linked))
        menu = self.open_menu(button)
        self.key(*(["Down"] * (names.index(item) + 1)), "Return")
        wait_until(lambda: menu not in self.windows(visible=True) or not self.running(), 10,
                   "the tray menu to close")

    def exit_by_menu(self, linked=False, timeout=20):
        """Chooses 終了(&X) and returns the exit code."""
        self.choose("MenuItemExit", linked=linked)
        return self.wait_exit(timeout)

    # -- message boxes -----------------------------------------------------------------------
    def boxes(self, title="Kaptor"):
        """Visible dialogs of the program titled exactly title: message boxes (the error
        report among them), the help window, the settings and about dialogs. (Qt gives its
        menus and tips the title "Kaptor" too; they are no dialogs.)"""
        out = self.run("xdotool", "search", "--onlyvisible", "--name",
                       "^%s$" % re.escape(title), check=False)
        ours = set(self.windows(visible=True))
        return [int(w) for w in out.split() if int(w) in ours and
                "_NET_WM_WINDOW_TYPE_DIALOG" in self.window_type(int(w))]

    def wait_box(self, title="Kaptor", timeout=20):
        return wait_until(lambda: self.boxes(title), timeout, "a box titled " + title)[0]

    def close_box(self, window, key="Return", timeout=10):
        """Activates a box and presses a key in it (Return: its default button) until it has
        gone."""
        def gone():
            if window not in self.windows(visible=True):
                return True
            self.run("xdotool", "windowactivate", "--sync", str(window), check=False)
            self.key(key)
            return window not in self.windows(visible=True)
        wait_until(gone, timeout, "the box to close", interval=0.3)

    # -- files -----------------------------------------------------------------------------------
    def read_settings(self):
        """The settings file as [(section, [(key, value), ...]), ...] in file order (lines that
        are neither sections nor keys are left out)."""
        result = []
        with open(self.ini, "rb") as f:
            text = f.read().decode("utf-8")
        for line in re.split(r"\r\n|\r|\n", text):
            stripped = line.strip()
            if stripped.startswith("[") and stripped.endswith("]"):
                result.append((stripped[1:-1], []))
            elif "=" in line and result:
                key, value = line.split("=", 1)
                result[-1][1].append((key.strip(), value.strip()))
        return result

    def default_settings(self):
        """DEFAULT_SETTINGS with this app's save folder filled in."""
        return [(section, [(k, self.backup if v == "<Backup>" else v) for k, v in keys])
                for section, keys in DEFAULT_SETTINGS]

    def setting(self, section, key):
        for s, keys in self.read_settings():
            if s == section:
                for k, v in keys:
                    if k == key:
                        return v
        return None

    def all_files(self, folder=None):
        """Names of everything in the save folder, sorted, a save's temporary file included."""
        folder = folder or self.backup
        if not os.path.isdir(folder):
            return []
        return sorted(os.listdir(folder))

    def saved_files(self, folder=None):
        """Names of the saved files in the save folder, sorted; hidden names (a save's
        temporary file, ".kaptor-*.part") are left out."""
        return [name for name in self.all_files(folder) if not name.startswith(".")]

    def wait_for_files(self, count, timeout=20, folder=None):
        """Waits until the save folder holds at least count files; returns their names."""
        return wait_until(lambda: len(self.saved_files(folder)) >= count and
                          self.saved_files(folder), timeout, "%d saved file(s)" % count)

    def wait_settled(self, folder=None, quiet=1.0, timeout=20):
        """Waits until the save folder, temporary files included, has not changed for quiet
        seconds; returns the saved files (to tell that no further file follows)."""
        last = self.all_files(folder)
        since = time.monotonic()
        deadline = since + timeout
        while time.monotonic() < deadline:
            time.sleep(0.1)
            now = self.all_files(folder)
            if now != last:
                last, since = now, time.monotonic()
            elif time.monotonic() - since >= quiet:
                return self.saved_files(folder)
        raise WaitTimeout("the save folder kept changing")

    def path(self, name):
        return os.path.join(self.backup, name)

    # -- the clipboard -----------------------------------------------------------------------
    def copy_text(self, data):
        """Puts bytes on the CLIPBOARD with xclip, which keeps serving them in the background;
        returns that xclip process (end it with end_process)."""
        proc = subprocess.Popen(["xclip", "-quiet", "-selection", "clipboard", "-i"],
                                env=self.session.env, stdin=subprocess.PIPE,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        proc.stdin.write(data)
        proc.stdin.close()
        return proc

    def copy(self, data, target="UTF8_STRING"):
        """Puts bytes on the CLIPBOARD as target with xclip and waits until xclip owns it (xclip
        goes to the background then and serves until another program takes the clipboard)."""
        subprocess.run(["xclip", "-selection", "clipboard", "-t", target, "-i"],
                       env=self.session.env, input=data, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=True, timeout=20)

    def clipboard_owner(self, *args):
        """Starts the tests' own clipboard owner (tests/e2e/backends/clipboard_owner.cpp tells
        its arguments) and waits until it owns the clipboard; returns the process, whose
        output lines can be read with wait_line (end it with end_process)."""
        proc = subprocess.Popen([program_path("kaptor_test_clipboard_owner"), *args],
                                env=self.session.env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        proc.lines = []
        wait_line(proc, "ready")
        return proc

    def rss_kb(self):
        """The program's resident memory in KiB."""
        with open("/proc/%d/status" % self.pid) as f:
            return int(re.search(r"VmRSS:\s+(\d+)", f.read()).group(1))

    def replaced_changes(self):
        """The clipboard changes the program said on stderr were replaced before it could read
        them (the line in either language)."""
        return sum(int(english or japanese) for english, japanese in re.findall(
            r"^kaptor: (?:(\d+) clipboard changes? (?:was|were) replaced|"
            r"クリップボードの (\d+) 件の変更は、読み取る前に)", self.stderr_text(),
            re.MULTILINE))

    # -- helpers -----------------------------------------------------------------------------
    def hold_print_key(self):
        """Starts the helper that grabs Print on the root window first (a desktop holding the
        key) and waits until it holds it; returns the process (end it with end_process)."""
        proc = subprocess.Popen([program_path("kaptor-hold-print-key")], env=self.session.env,
                                stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, text=True)
        line = proc.stdout.readline()
        if line.strip() != "ready":
            proc.kill()
            proc.wait()
            raise AssertionError("hold-print-key did not get the key: " + proc.stderr.read())
        return proc

    def screenshot_pixels(self, x, y, w, h):
        """The colours of a rectangle of the screen as a list of rows of (r, g, b)."""
        out = subprocess.run(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (w, h, x, y),
                              "-depth", "8", "rgb:-"], env=self.session.env, capture_output=True,
                             check=True).stdout
        return [[tuple(out[(row * w + col) * 3:(row * w + col) * 3 + 3]) for col in range(w)]
                for row in range(h)]

    def tray_icon_colours(self):
        """Counts of cyan-ish and magenta-ish pixels in the tray icon: {"cyan": n, "magenta": m}."""
        _, x, y, w, h = self.tray_icon()
        counts = {"cyan": 0, "magenta": 0}
        for row in self.screenshot_pixels(x, y, w, h):
            for r, g, b in row:
                if r < 90 and g > 170 and b > 170:
                    counts["cyan"] += 1
                elif r > 170 and g < 90 and b > 170:
                    counts["magenta"] += 1
        return counts




def wait_line(proc, line, timeout=30):
    """Reads a clipboard_owner's output until a line that is exactly line (all lines read are
    kept in proc.lines)."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        text = proc.stdout.readline()
        if not text:
            raise AssertionError("the clipboard owner ended: " + proc.stderr.read())
        proc.lines.append(text.rstrip("\n"))
        if proc.lines[-1] == line:
            return
    raise WaitTimeout("timed out waiting for the owner's line " + line)


def png(width, height, rgb=(200, 40, 60), pixel=None):
    """A PNG file made with the standard library: of one colour, or 8-bit RGBA with
    pixel(x, y) -> (r, g, b, a) for each pixel."""
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff))
    if pixel is None:
        rows = b"".join(b"\x00" + bytes(rgb) * width for _ in range(height))
        colour_type = 2
    else:
        rows = b"".join(b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(width))
                        for y in range(height))
        colour_type = 6
    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def decode_png(path):
    """An 8-bit RGB or RGBA PNG file: (width, height, samples per pixel, rows of bytes)."""
    with open(path, "rb") as f:
        return decode_png_data(f.read(), path)


def bmp(width, height):
    """A 24-bit BMP file of a gradient."""
    stride = (width * 3 + 3) // 4 * 4
    pixels = b"".join(
        b"".join(bytes((x * 4 & 255, y * 4 & 255, 90)) for x in range(width)) +
        b"\x00" * (stride - width * 3) for y in range(height))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835,
                       0, 0)
    return header + info + pixels


def image_size(path):
    """(width, height) of a JPEG (from its SOF marker), BMP or PNG (from its header) file."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] == b"\x89PNG\r\n\x1a\n":
        return struct.unpack(">II", data[16:24])
    if data[:2] == b"BM":
        width, height = struct.unpack("<ii", data[18:26])
        return width, abs(height)
    if data[:2] == b"\xff\xd8":
        i = 2
        while i + 9 < len(data):
            if data[i] != 0xFF:
                raise ValueError("bad JPEG marker in " + path)
            marker = data[i + 1]
            length = struct.unpack(">H", data[i + 2:i + 4])[0]
            if marker in (0xC0, 0xC1, 0xC2):
                height, width = struct.unpack(">HH", data[i + 5:i + 9])
                return width, height
            i += 2 + length
        raise ValueError("no frame header in " + path)
    raise ValueError("neither JPEG nor BMP nor PNG: " + path)


def bmp_bits_per_pixel(path):
    with open(path, "rb") as f:
        data = f.read(30)
    return struct.unpack("<H", data[28:30])[0]
