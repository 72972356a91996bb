#!/usr/bin/env python3
"""kaptor.exe's captures and saves end to end under Wine, checked on disk.

The session, the Wine prefix of each test and the driver are app_test's (a private Xvfb with
openbox and trayer, a copied prefix, kaptor.exe in a folder of its own, kaptor_driver.exe for
the window messages). kaptor_driver.exe show puts a window of known place, size and picture in
the foreground for the captures of the active window and its client area; the files are held
against what the X server shows (ImageMagick's import of the root). Copies come from X11
programs: xclip for a PNG, and Tk (wish) for a copy that offers text and a Windows format at
once, which Wine hands to Windows programs as a registered format of that name.
"""
import ctypes
import os
import select
import signal
import struct
import subprocess
import time
import unittest
import zlib

import app_test
from app_test import AW, BMP, CA, CURSOR, DRIVER, FS, PNG
from clipboard_test import png_of, read_png
from processes import end_process, wait_for
from screen_test import pattern, read_bmp, read_ppm

# The display of the session (xsession.py's default).
SCREEN = (1280, 800)

# What a password manager on Windows puts beside its copy so that clipboard tools keep nothing.
EXCLUDE_MARK = "ExcludeClipboardContentFromMonitorProcessing"

# An X11 program that owns the CLIPBOARD with a text and, after it, pairs of a target, its
# format (STRING for bytes, INTEGER for 32-bit numbers) and its value; it says "ready" once it
# owns the selection and keeps it until stdin closes.
OFFER_TCL = r"""
wm withdraw .
set text [lindex $argv 0]
clipboard clear
clipboard append -type UTF8_STRING -- $text
clipboard append -type STRING -- $text
foreach {type format value} [lrange $argv 1 end] {
    clipboard append -type $type -format $format -- $value
}
puts ready
flush stdout
fileevent stdin readable {if {[gets stdin line] < 0} exit}
"""


def bmp_header(path):
    """(width, height, bits per pixel, compression) of a BMP file."""
    with open(path, "rb") as f:
        data = f.read(54)
    if data[:2] != b"BM":
        raise AssertionError("%s is no BMP file" % path)
    width, height, _, bits, compression = struct.unpack_from("<iiHHI", data, 18)
    return width, height, bits, compression


class CaptureOnWine(app_test.KaptorOnWine):
    """The tests of this file only: app_test's own run in their own file."""

    def saves_folder(self):
        saves = os.path.join(self.dir, "saves")
        os.makedirs(saves, exist_ok=True)
        return saves

    def start_with(self, linked=False, file_type=1, color_mode=1, area=0, cursor=0):
        saves = self.saves_folder()
        self.write_ini("[Directory]\r\nSaveFileDir=Z:%s\r\nSaveFileType=%d\r\n"
                       "[Capture]\r\nClipbrdAssociated=%d\r\nWavEnabled=0\r\n"
                       "CaptureAreaIndex=%d\r\nColorMode=%d\r\nIncludeCursor=%d\r\n"
                       % (saves.replace("/", "\\"), file_type, int(linked), area, color_mode,
                          cursor))
        self.start()
        return saves

    def capture(self, saves):
        """One press of Print Screen: the path of the file it saved."""
        before = set(os.listdir(saves))
        self.driver("hotkey", check=True)

        def new():
            return [n for n in os.listdir(saves) if n not in before and not n.startswith(".")]
        names = wait_for(new, 30, "the capture's file", error=AssertionError)
        self.assertEqual(len(names), 1, names)
        return os.path.join(saves, names[0])

    def show_window(self, kind, left, top, width, height):
        """kaptor_driver's window in the foreground: its frame and client rectangles."""
        proc = subprocess.Popen(["wine", DRIVER, "show", kind, str(left), str(top), str(width),
                                 str(height)], env=self.env, stdin=subprocess.PIPE,
                                stdout=subprocess.PIPE, text=True)
        self.addCleanup(self.close_window, proc)
        rects = {}
        for _ in range(2):
            fields = proc.stdout.readline().split()
            self.assertEqual(len(fields), 5, "kaptor_driver show said %s" % fields)
            rects[fields[0]] = tuple(int(v) for v in fields[1:])
        return rects["frame"], rects["client"]

    @staticmethod
    def close_window(proc):
        proc.stdin.close()
        try:
            proc.wait(30)
        except subprocess.TimeoutExpired:
            end_process(proc)
        proc.stdout.close()

    def x_root(self):
        root = os.path.join(self.dir, "root.ppm")
        subprocess.run(["import", "-window", "root", "-depth", "8", root], env=self.x.env,
                       check=True, timeout=60, capture_output=True)
        return read_ppm(root)

    def wait_showing(self, client):
        """Until the X root shows the driver's picture in the client rectangle."""
        left, top, right, bottom = client

        def showing():
            _, _, pixel = self.x_root()
            return all(pixel(left + x, top + y) == pattern(x, y)
                       for x, y in ((1, 1), (right - left - 2, bottom - top - 2),
                                    ((right - left) // 2, (bottom - top) // 3)))
        wait_for(showing, 30, "the driver's window on the X screen", error=AssertionError)

    def assert_shows(self, path, rect):
        """The BMP file is the X root's rectangle, pixel for pixel."""
        width, height, ours = read_bmp(path)
        left, top, right, bottom = rect
        self.assertEqual((width, height), (right - left, bottom - top))
        _, _, x_pixel = self.x_root()
        wrong = [(x, y) for y in range(height) for x in range(width)
                 if ours(x, y) != x_pixel(left + x, top + y)]
        if wrong:
            x, y = wrong[0]
            self.fail("%d pixels differ, first at %d,%d: %s, the X root has %s"
                      % (len(wrong), x, y, ours(x, y), x_pixel(left + x, top + y)))

    # -- the active window and its client area ------------------------------------------------

    def test_the_active_window_and_its_client_area_are_what_the_x_server_shows(self):
        saves = self.start_with(area=1)
        for kind in ("popup", "framed"):
            with self.subTest(kind):
                frame, client = self.show_window(kind, 100, 120, 240, 160)
                if kind == "popup":
                    self.assertEqual(frame, (100, 120, 340, 280))
                    self.assertEqual(client, frame)
                self.wait_showing(client)
                self.driver("command", str(AW), check=True)
                self.wait_settings(CaptureAreaIndex="1")
                self.assert_shows(self.capture(saves), frame)
                self.driver("command", str(CA), check=True)
                self.wait_settings(CaptureAreaIndex="2")
                path = self.capture(saves)
                self.assert_shows(path, client)
                width, height, ours = read_bmp(path)
                self.assertEqual(ours(0, 0), pattern(0, 0))
                self.assertEqual(ours(width - 1, height - 1), pattern(width - 1, height - 1))
                self.doCleanups()

    # -- the cursor ----------------------------------------------------------------------------

    def differences(self, without, with_):
        """The box (left, top, right, bottom; right and bottom exclusive) of the pixels in which
        two BMP files of one size differ, or None."""
        width, height, first = read_bmp(without)
        other = read_bmp(with_)
        self.assertEqual((width, height), other[:2])
        second = other[2]
        wrong = [(x, y) for y in range(height) for x in range(width)
                 if first(x, y) != second(x, y)]
        if not wrong:
            return None
        return (min(x for x, _ in wrong), min(y for _, y in wrong),
                max(x for x, _ in wrong) + 1, max(y for _, y in wrong) + 1)

    def test_the_cursor_is_drawn_where_it_is_and_nowhere_else(self):
        # Over a window of the tool's own: under Wine a cursor handle is good only in the
        # process that made it, so another program's cursor cannot be read there (GetIconInfo
        # fails with "Invalid cursor handle", which the capture reports).
        saves = self.start_with(area=0, cursor=0)
        self.driver("command", str(app_test.VERSION), check=True)
        self.wait_window(app_test.VERSION_TITLE)
        _, rect = self.driver("client", app_test.VERSION_TITLE, check=True)
        left, top, _, bottom = map(int, rect.split())
        # Plain spots of the dialog, away from the link that a hovering cursor would colour;
        # the lowest is so near the bottom that the cursor reaches past the client area.
        low = (left + 40, bottom - 20)
        subprocess.run(["xdotool", "mousemove", *map(str, low)], env=self.x.env, check=True)
        plain = {FS: self.capture(saves)}
        self.driver("command", str(CA), check=True)
        self.wait_settings(CaptureAreaIndex="2")
        plain[CA] = self.capture(saves)
        self.driver("command", str(CURSOR), check=True)
        self.wait_settings(IncludeCursor="1")
        # The arrow's hotspot is its tip, the top-left corner of its image. On the left or the
        # top edge of the rectangle the cursor is not drawn; one pixel further in, it is.
        cases = [
            (CA, low, True),
            (CA, (left, bottom - 20), False),
            (CA, (left + 1, bottom - 20), True),
            (CA, (left + 40, top), False),
            (CA, (left + 40, top + 1), True),
            (FS, low, True),
        ]
        boxes = {}
        for command, (x, y), drawn in cases:
            with self.subTest(area=command, at=(x, y)):
                self.driver("command", str(command), check=True)
                self.wait_settings(CaptureAreaIndex="0" if command == FS else "2")
                subprocess.run(["xdotool", "mousemove", str(x), str(y)], env=self.x.env,
                               check=True)
                origin = (0, 0) if command == FS else (left, top)
                box = self.differences(plain[command], self.capture(saves))
                if not drawn:
                    self.assertIsNone(box)
                    continue
                self.assertIsNotNone(box, "no cursor in the picture")
                box = (box[0] + origin[0], box[1] + origin[1], box[2] + origin[0],
                       box[3] + origin[1])
                self.assertEqual(box[:2], (x, y))
                self.assertLessEqual(box[2] - x, 32)
                self.assertLessEqual(box[3] - y, 32)
                boxes[command, (x, y)] = box
        # Cut off at the client area's bottom, whole on the full screen.
        if (CA, low) in boxes and (FS, low) in boxes:
            self.assertEqual(boxes[CA, low][3], bottom)
            self.assertGreater(boxes[FS, low][3], bottom)

    # -- file formats -------------------------------------------------------------------------

    def restart_with(self, **settings):
        if self.proc is not None:
            self.driver("command", str(app_test.EXIT), check=True)
            self.assertEqual(self.proc.wait(30), 0)
            self.err.close()
            self.proc = None
        saves = self.saves_folder()
        for name in os.listdir(saves):
            os.remove(os.path.join(saves, name))
        return self.start_with(**settings)

    def test_bmp_and_jpeg_files_with_either_colour_mode(self):
        # Direct mode saves the capture (24-bit with ColorMode on, the display's 32 bits
        # without); linked mode saves the clipboard's copy, in the display's format whatever
        # ColorMode says. A JPEG file is baseline, three components, chroma halved, either way.
        cases = [
            (False, 1, 1, 24),
            (False, 1, 0, 32),
            (True, 1, 1, 32),
            (False, 0, 1, "jpeg"),
            (False, 0, 0, "jpeg"),
        ]
        for linked, file_type, color_mode, expected in cases:
            with self.subTest(linked=linked, type=file_type, color_mode=color_mode):
                saves = self.restart_with(linked=linked, file_type=file_type,
                                          color_mode=color_mode)
                path = self.capture(saves)
                if expected == "jpeg":
                    self.assertRegex(os.path.basename(path), r"^\d{8}\.\d{3}\.Jpg$")
                    self.assert_baseline_jpeg(path, SCREEN)
                    continue
                self.assertRegex(os.path.basename(path), r"^\d{8}\.\d{3}\.Bmp$")
                self.assertEqual(bmp_header(path), (*SCREEN, expected, 0))
                self.assert_shows(path, (0, 0, *SCREEN))

    def assert_baseline_jpeg(self, path, size):
        with open(path, "rb") as f:
            data = f.read()
        self.assertEqual(data[:2], b"\xff\xd8")
        self.assertEqual(data[6:11], b"JFIF\0")
        at = data.find(b"\xff\xc0")
        self.assertGreater(at, 0, "no baseline frame")
        precision, height, width, components = struct.unpack_from(">BHHB", data, at + 4)
        self.assertEqual((precision, width, height, components), (8, *size, 3))
        sampling = [data[at + 10 + 3 * i + 1] for i in range(3)]
        self.assertEqual(sampling, [0x22, 0x11, 0x11])
        decoded = subprocess.run(["djpeg", "-pnm", path], capture_output=True, timeout=60)
        self.assertEqual(decoded.returncode, 0, decoded.stderr)
        self.assertTrue(decoded.stdout.startswith(b"P6\n%d %d\n255\n" % size),
                        decoded.stdout[:20])

    # -- clipboard-linked mode ----------------------------------------------------------------

    def keep(self, proc):
        """Ends an X11 program of the test at the end of the test."""
        def end():
            if proc.stdin:
                proc.stdin.close()
            end_process(proc)
            if proc.stdout:
                proc.stdout.close()
        self.addCleanup(end)
        return proc

    def copy_in_x(self, data, target):
        """xclip owning the CLIPBOARD with data as target, until the end of the test."""
        copy = self.keep(subprocess.Popen(
            ["xclip", "-quiet", "-selection", "clipboard", "-t", target, "-i"],
            stdin=subprocess.PIPE, env=self.x.env, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL))
        copy.stdin.write(data)
        copy.stdin.close()
        copy.stdin = None

    def new_files(self, saves, before, suffix):
        def found():
            return sorted(n for n in os.listdir(saves)
                          if n not in before and n.endswith(suffix))
        return wait_for(found, 30, "a new %s file" % suffix, error=AssertionError)

    def test_a_png_copied_in_x_is_saved_once_as_a_picture(self):
        saves = self.start_with(linked=True, file_type=1)
        width, height = 61, 37
        png = png_of(width, height, pattern)
        for command, suffix in ((BMP, ".Bmp"), (PNG, ".Png")):
            with self.subTest(suffix):
                self.driver("command", str(command), check=True)
                self.wait_settings(SaveFileType="1" if command == BMP else "2")
                before = set(os.listdir(saves))
                self.copy_in_x(png, "image/png")
                names = self.new_files(saves, before, suffix)
                path = os.path.join(saves, names[0])
                if suffix == ".Bmp":
                    # The clipboard's picture in its own format: 32 bits, as the display's.
                    self.assertEqual(bmp_header(path), (width, height, 32, 0))
                    w, h, pixel = read_bmp(path)
                    rows = [[pixel(x, y) for x in range(w)] for y in range(h)]
                else:
                    with open(path, "rb") as f:
                        w, h, rows = read_png(f.read())
                self.assertEqual((w, h), (width, height))
                wrong = [(x, y) for y in range(height) for x in range(width)
                         if tuple(rows[y][x]) != pattern(x, y)]
                self.assertEqual(wrong[:1], [], "%d pixels differ" % len(wrong))
                # Once: nothing more comes of the copy.
                self.handled()
                self.assertEqual(sorted(set(os.listdir(saves)) - before), names[:1])

    def handled(self):
        """Returns once the tool has handled what it was told before: a menu command posted
        now waits behind every change notification sent to it already."""
        self.cursor_on = not getattr(self, "cursor_on", False)
        self.driver("command", str(CURSOR), check=True)
        self.wait_settings(IncludeCursor=str(int(self.cursor_on)))

    def texts(self, saves, before):
        """The contents of the text files saved since before, in order."""
        names = sorted(n for n in set(os.listdir(saves)) - before if n.endswith(".txt"))
        contents = []
        for name in names:
            with open(os.path.join(saves, name), "rb") as f:
                contents.append(f.read())
        return contents

    def offer(self, text, *marks):
        """Tk owning the CLIPBOARD with text and the marks (target, format, value); once the
        Windows clipboard offers them."""
        script = os.path.join(self.dir, "offer.tcl")
        with open(script, "w", encoding="utf-8") as f:
            f.write(OFFER_TCL)
        argv = ["wish", script, text]
        for mark in marks:
            argv += mark
        proc = self.keep(subprocess.Popen(argv, env=self.x.env, stdin=subprocess.PIPE,
                                          stdout=subprocess.PIPE, text=True))
        self.assertEqual(proc.stdout.readline().strip(), "ready")
        # Asked without opening the clipboard: Wine drops an X11 copy that it cannot take in
        # while a Windows program holds the clipboard open.
        wanted = ["1"] + [target for target, _, _ in marks]
        wait_for(lambda: self.driver("available", *wanted)[0] == 0, 30,
                 "the Windows clipboard offering %s" % wanted, error=AssertionError)
        return proc

    def test_a_copy_with_a_secret_mark_is_never_saved(self):
        # Wine hands an X11 target to Windows programs as the registered format of its name, so
        # an X11 program can set the marks that Windows programs set for a password.
        saves = self.start_with(linked=True, file_type=1)
        cases = [
            ("one secret", [(EXCLUDE_MARK, "STRING", "x")], False),
            ("two secret", [("CanIncludeInClipboardHistory", "INTEGER", "0")], False),
            ("history allowed", [("CanIncludeInClipboardHistory", "INTEGER", "1")], True),
            ("no mark", [], True),
        ]
        for text, marks, kept in cases:
            with self.subTest(text):
                before = set(os.listdir(saves))
                self.offer(text, *marks)
                self.handled()
                self.assertEqual(self.texts(saves, before),
                                 [text.encode() + b"\r\n"] if kept else [])

    def test_a_change_told_while_a_copy_is_read_leaves_the_copy_saved_once(self):
        # Wine's clipboard renders every copy of an X11 program on request, and may tell of a
        # change while it renders; the driver does both on purpose.
        saves = self.start_with(linked=True, file_type=1)
        before = set(os.listdir(saves))
        copy = self.keep(subprocess.Popen(["wine", DRIVER, "delayedcopy", "rendered on request"],
                                          env=self.env, stdin=subprocess.PIPE,
                                          stdout=subprocess.PIPE, text=True))
        self.assertEqual(copy.stdout.readline().strip(), "rendered")
        self.assertEqual(copy.stdout.readline().strip(), "closed")
        self.handled()
        self.assertEqual(self.texts(saves, before), [b"rendered on request\r\n"])

    # -- a Wine session killed in the middle of a save ------------------------------------------

    def assert_complete_bmp(self, path):
        """The BMP file holds every byte its header promises."""
        width, height, bits, compression = bmp_header(path)
        with open(path, "rb") as f:
            data = f.read()
        declared = struct.unpack_from("<I", data, 2)[0]
        offset = struct.unpack_from("<I", data, 10)[0]
        stride = (width * bits // 8 + 3) // 4 * 4
        self.assertEqual((compression, declared), (0, len(data)), path)
        self.assertEqual(len(data), offset + stride * abs(height), path)

    def test_killing_the_wine_session_in_a_save_leaves_no_half_file(self):
        saves = self.start_with(linked=True, file_type=1)
        done = self.capture(saves)
        # A picture whose BMP file takes long enough to write to be caught at it: 8000 x 8000,
        # 256 MB at 32 bits. The tool is stopped the moment its temporary file appears, then the
        # whole Wine session is killed.
        width, height = 8000, 8000
        row = b"\0" + bytes(range(256)) * (width * 3 // 256) + bytes(width * 3 % 256)
        png = (b"\x89PNG\r\n\x1a\n"
               + png_chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
               + png_chunk(b"IDAT", zlib.compress(row * height, 1)) + png_chunk(b"IEND", b""))
        with FolderWatch(saves) as watch:
            self.copy_in_x(png, "image/png")
            watch.wait_created(120)
            os.kill(self.proc.pid, signal.SIGSTOP)
        subprocess.run(["wineserver", "-k"], env=self.env, capture_output=True, timeout=60)
        self.proc.wait(60)
        self.err.close()
        left = sorted(os.listdir(saves))
        finals = [n for n in left if not n.startswith(".")]
        for name in finals:
            self.assert_complete_bmp(os.path.join(saves, name))
        self.assertEqual(finals, [os.path.basename(done)])
        # Caught in the middle: the killed writer's temporary file is left, short of its size.
        temporaries = [n for n in left if n.startswith(".")]
        self.assertEqual(len(temporaries), 1, left)
        self.assertLess(os.path.getsize(os.path.join(saves, temporaries[0])), width * height * 4)
        # The next start takes the killed writer's temporary file away, and nothing else.
        self.start()
        wait_for(lambda: not [n for n in os.listdir(saves) if n.startswith(".")], 30,
                 "the temporary file removed", error=AssertionError)
        self.assertEqual(sorted(os.listdir(saves)), finals)
        self.assert_complete_bmp(done)


class FolderWatch:
    """inotify on a folder: the names created in it, told the moment they are created."""
    IN_CREATE = 0x100

    def __init__(self, folder):
        self.libc = ctypes.CDLL(None, use_errno=True)
        self.fd = self.libc.inotify_init1(os.O_CLOEXEC)
        if self.fd < 0:
            raise OSError(ctypes.get_errno(), "inotify_init1")
        if self.libc.inotify_add_watch(self.fd, os.fsencode(folder), self.IN_CREATE) < 0:
            os.close(self.fd)
            raise OSError(ctypes.get_errno(), "inotify_add_watch " + folder)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        os.close(self.fd)
        return False

    def wait_created(self, timeout):
        """The name of the next file created."""
        if not select.select([self.fd], [], [], timeout)[0]:
            raise AssertionError("timed out waiting for a file to be created")
        data = os.read(self.fd, 65536)
        length = struct.unpack_from("iIII", data)[3]
        return data[16:16 + length].rstrip(b"\0").decode()


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(
        ">I", zlib.crc32(kind + data) & 0xffffffff)


def load_tests(loader, tests, pattern_):
    """Only this file's tests: the ones it inherits are app_test's to run."""
    names = sorted(n for n in CaptureOnWine.__dict__ if n.startswith("test_"))
    return unittest.TestSuite(CaptureOnWine(name) for name in names)


if __name__ == "__main__":
    unittest.main(verbosity=2)
