#!/usr/bin/env python3
"""End to end: clipboard saving of the real kaptor program in linked mode, under fast copies,
owner swaps and hostile owners (the tests' own tests/e2e/backends/clipboard_owner.cpp), each
test with a private X session and a copy of the program of its own.

    clipboard_e2e.py [unittest names...]      e.g. clipboard_e2e.py ClipboardTest.test_burst
"""
import os
import re
import subprocess
import sys
import tempfile
import threading
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
sys.path.insert(0, HERE)
from xsession import XSession  # noqa: E402
from kaptor_app import (KaptorApp, bmp, decode_png, end_process, image_size, png,  # noqa: E402
                        wait_line, wait_until)

LINKED = {"Capture": {"ClipbrdAssociated": "1", "WavEnabled": "0"}}
UNSUPPORTED = "未対応のクリップボード データです"
TOO_LARGE = "クリップボードのデータが大きすぎます"


class ClipboardTest(unittest.TestCase):
    def setUp(self):
        self.x = XSession(tray=True)
        self.x.start()
        self.apps = []
        self.owners = []
        self.files = tempfile.mkdtemp(prefix="offers-", dir=self.x.dir)

    def tearDown(self):
        for owner in self.owners:
            end_process(owner)
        for app in self.apps:
            app.stop()
        self.x.stop()

    def app(self, settings=LINKED):
        app = KaptorApp(self.x, settings=settings)
        self.apps.append(app)
        app.start()
        return app

    def owner(self, app, *args):
        proc = app.clipboard_owner(*args)
        self.owners.append(proc)
        return proc

    def offer_file(self, name, data):
        path = os.path.join(self.files, name)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def texts(self, app):
        """The saved text files' contents, in the order of their numbers."""
        result = []
        for name in app.saved_files():
            if name.endswith(".txt"):
                with open(app.path(name), "rb") as f:
                    result.append(f.read())
        return result

    # -- what gets saved -----------------------------------------------------------------------
    def test_linked_mode_saves_what_the_two_switches_say(self):
        """Linked mode with each setting of PictureSave and TextFileSave: a copied picture and
        a copied text give a file each when their switch is on, and nothing else."""
        rows = [
            # PictureSave, TextFileSave, the files: extensions in order
            ("1", "1", [".Jpg", ".txt"]),
            ("1", "0", [".Jpg"]),
            ("0", "1", [".txt"]),
            ("0", "0", []),
        ]
        picture = png(40, 30)
        for picture_save, text_save, expected in rows:
            with self.subTest(PictureSave=picture_save, TextFileSave=text_save):
                app = self.app({"Capture": {"ClipbrdAssociated": "1", "WavEnabled": "0"},
                                "Etc": {"PictureSave": picture_save,
                                        "TextFileSave": text_save}})
                app.copy(picture, "image/png")
                app.wait_settled()
                app.copy(b"text copy")
                files = app.wait_settled()
                self.assertEqual([os.path.splitext(f)[1] for f in files], expected, files)
                if ".Jpg" in expected:
                    self.assertEqual(image_size(app.path(files[0])), (40, 30))
                if ".txt" in expected:
                    self.assertEqual(self.texts(app), [b"text copy\r\n"])
                self.assertNotIn("Error", app.stderr_text())
                self.assertEqual(app.exit_by_menu(linked=True), 0)

    def test_a_transparent_png_copied_in_keeps_its_alpha_in_the_saved_png(self):
        """Linked mode saving PNG: a copied PNG with transparency (clear, half-clear and opaque
        pixels, colours under the clear ones too) is saved with the very same colours and
        opacity; the same copy saved as JPEG is as it always was, a picture of its size."""
        def pixel(x, y):
            return ((x * 37) & 255, (y * 53) & 255, (x ^ y) * 9 & 255, (x * 16 + y * 40) & 255)
        width, height = 16, 7
        picture = png(width, height, pixel=pixel)
        app = self.app({"Capture": {"ClipbrdAssociated": "1", "WavEnabled": "0"},
                        "Directory": {"SaveFileType": "2"}})
        app.copy(picture, "image/png")
        files = app.wait_settled()
        self.assertEqual(len(files), 1, files)
        self.assertTrue(files[0].endswith(".Png"), files)
        saved_width, saved_height, samples, rows = decode_png(app.path(files[0]))
        self.assertEqual((saved_width, saved_height, samples), (width, height, 4))
        for y in range(height):
            expected = b"".join(bytes(pixel(x, y)) for x in range(width))
            self.assertEqual(rows[y], expected, "row %d differs" % y)
        self.assertEqual(app.exit_by_menu(linked=True), 0)

        jpeg = self.app({"Capture": {"ClipbrdAssociated": "1", "WavEnabled": "0"}})
        jpeg.copy(picture, "image/png")
        files = jpeg.wait_settled()
        self.assertEqual([os.path.splitext(f)[1] for f in files], [".Jpg"], files)
        self.assertEqual(image_size(jpeg.path(files[0])), (width, height))
        self.assertEqual(jpeg.exit_by_menu(linked=True), 0)

    # -- owners that swap or come fast ---------------------------------------------------------
    def test_a_secret_handed_on_right_after_the_targets_is_not_saved(self):
        """An owner answers TARGETS as plain text and at once hands the clipboard to a second
        window that serves a password marked secret: nothing of it is saved."""
        app = self.app()
        owner = self.owner(app, "--offer", "UTF8_STRING=plain", "--swap-after-targets",
                           "--then", "--offer", "UTF8_STRING=hunter2", "--offer",
                           "x-kde-passwordManagerHint=secret")
        wait_line(owner, "done")
        # The second window is asked for the mark: its change is being read, not merely replaced
        # by the copy below.
        wait_line(owner, "request x-kde-passwordManagerHint")
        # A copy after it is saved, so the two before it have been handled.
        app.copy(b"after")
        wait_until(lambda: b"after\r\n" in self.texts(app), 20, "the copy after the secret")
        self.assertEqual(app.wait_settled(), app.saved_files())
        self.assertEqual(self.texts(app), [b"after\r\n"])
        # The first window's change was replaced under its read. The secret one is counted too
        # when the copy after it came before its read had quite ended (a busy machine).
        wait_until(lambda: app.replaced_changes() >= 1, 20, "the swapped change to be counted")
        self.assertLessEqual(app.replaced_changes(), 2)

    def test_back_to_back_copies_are_saved_at_most_once_and_the_last_always(self):
        """2 x 30 copies with xclip, one right after the other: no copy is saved twice or
        mixed, the last of each round is saved, and every copy is either saved or counted on
        stderr as replaced before it could be read."""
        app = self.app()
        copied = 0
        for round_name in ("a", "b"):
            for n in range(1, 31):
                app.copy(("burst-%s-%d" % (round_name, n)).encode())
                copied += 1
            wait_until(lambda: len(self.texts(app)) + app.replaced_changes() == copied, 30,
                       "every copy of round %s saved or counted" % round_name)
            self.assertEqual(self.texts(app)[-1], ("burst-%s-30\r\n" % round_name).encode())
        texts = self.texts(app)
        self.assertEqual(len(texts), len(set(texts)), "a copy was saved twice")
        for text in texts:
            self.assertRegex(text, rb"^burst-[ab]-\d+\r\n$")
        self.assertNotIn("Error", app.stderr_text())
        self.assertEqual(app.exit_by_menu(linked=True), 0)

    def test_a_burst_of_mixed_changes_saves_each_at_most_once_unmixed_and_the_last(self):
        """500 changes in about 3 s by one window that takes the clipboard again each time,
        texts and pictures by turns (change n: "copy n", or a picture n pixels wide)."""
        app = self.app()
        args = ["--interval", "6"]
        for n in range(1, 501):
            if n > 1:
                args.append("--then")
            if n % 2:
                args += ["--offer", "UTF8_STRING=copy %d" % n]
            else:
                args += ["--offer-file",
                         "image/png=" + self.offer_file("w%d.png" % n, png(n, 2))]
        owner = self.owner(app, *args)
        wait_line(owner, "done")
        app.wait_settled(quiet=2, timeout=60)
        seen = []
        for name in app.saved_files():
            if name.endswith(".txt"):
                with open(app.path(name), "rb") as f:
                    text = f.read()
                self.assertRegex(text, rb"^copy \d+\r\n$")
                n = int(text.split()[1])
                self.assertEqual(n % 2, 1, "a text from a picture change")
            else:
                n = image_size(app.path(name))[0]
                self.assertEqual(n % 2, 0, "a picture from a text change")
            seen.append(n)
        self.assertEqual(len(seen), len(set(seen)), "a change was saved twice")
        self.assertEqual(seen, sorted(seen), "saved out of order")
        self.assertEqual(seen[-1], 500, "the last change was not saved")
        self.assertNotIn(UNSUPPORTED, app.stderr_text())
        wait_until(lambda: len(app.saved_files()) + app.replaced_changes() == 500, 20,
                   "every change saved or counted")
        self.assertEqual(app.exit_by_menu(linked=True), 0)

    def test_an_owner_taking_the_clipboard_every_20_ms_with_an_undecodable_picture(self):
        """For 30 s an owner takes the clipboard every 20 ms, by turns with a PNG that does not
        decode and with a text: one error box, the rest of the errors on stderr, the texts
        still saved while the box is open, memory bounded, the tool still up."""
        app = self.app()
        start_rss = app.rss_kb()
        owner = self.owner(app, "--interval", "20", "--for", "30", "--offer",
                           "image/png=not a picture", "--then", "--offer", "UTF8_STRING=storm")
        box = app.wait_box("Kaptor")
        saved_at_box = len(app.saved_files())
        peak = start_rss
        most_boxes = 0
        lines = []
        reader = threading.Thread(target=lambda: lines.extend(owner.stdout), daemon=True)
        reader.start()
        while owner.poll() is None and "done\n" not in lines:
            self.assertTrue(app.running(), "kaptor ended: " + app.stderr_text()[-2000:])
            peak = max(peak, app.rss_kb())
            most_boxes = max(most_boxes, len(app.boxes("Kaptor")))
            time.sleep(0.5)
        self.assertTrue(app.running())
        self.assertEqual(most_boxes, 1)
        self.assertIn(box, app.boxes("Kaptor"))
        self.assertGreater(len(app.saved_files()) - saved_at_box, 20,
                           "saves stopped while the box was open")
        self.assertGreater(app.stderr_text().count(UNSUPPORTED), 5)
        self.assertLess(peak - start_rss, 150 * 1024, "memory grew by %d KiB" % (peak - start_rss))
        end_process(owner)
        app.close_box(box)
        self.assertEqual(app.exit_by_menu(linked=True), 0)

    def test_a_capture_never_waits_behind_an_endless_transfer(self):
        """An owner answers its text with an INCR transfer that never ends; a Print press in
        linked mode gives the capture's file at once, not when the transfer gives up."""
        app = self.app()
        owner = self.owner(app, "--endless", "UTF8_STRING", "--piece", "16")
        wait_line(owner, "request UTF8_STRING")
        pressed = time.monotonic()
        app.key("Print")
        files = app.wait_for_files(1, timeout=20)
        self.assertLess(time.monotonic() - pressed, 8, "the capture's file came late")
        self.assertTrue(files[0].endswith(".Jpg"), files)
        self.assertEqual(image_size(app.path(files[0])), app.screen_size())
        self.assertEqual(app.wait_settled(), files)
        self.assertEqual(app.exit_by_menu(linked=True), 0)

    # -- hostile answers -----------------------------------------------------------------------
    def test_bad_data_gets_a_clear_error_and_nothing_half_saved(self):
        """Cut-off pictures are unsupported data, a text over the transfer limit is too large,
        text of the wrong format is no text, a million made-up targets cost nothing much; after
        each a good copy is saved as ever."""
        jpeg = subprocess.run(["convert", "-size", "4095x4095", "xc:gray", "-strip", "-quality",
                               "1", "-define", "jpeg:optimize-coding=true", "jpeg:-"],
                              capture_output=True, check=True).stdout
        self.assertLess(jpeg.find(b"\xff\xda"), 200, "the cut must reach the pixel data")
        whole_bmp = bmp(64, 48)
        rows = [
            ("200 bytes of a 4095 x 4095 JPEG",
             ["--offer-file", "image/jpeg=" + self.offer_file("cut.jpg", jpeg[:200])],
             UNSUPPORTED, None),
            ("half a BMP",
             ["--offer-file", "image/bmp=" + self.offer_file("cut.bmp",
                                                             whole_bmp[:len(whole_bmp) // 2])],
             UNSUPPORTED, None),
            ("a text announced over the limit",
             ["--incr-hint", str(600 << 20), "--endless", "UTF8_STRING"], TOO_LARGE, None),
            ("a text of type ATOM", ["--typed", "UTF8_STRING=ATOM/32=abcd"], None, b""),
            ("a text in 16-bit units", ["--typed", "UTF8_STRING=UTF8_STRING/16=abcd"], None, b""),
            ("a million made-up targets",
             ["--offer", "UTF8_STRING=words", "--garbage-targets", "1000000"], None, b"words\r\n"),
        ]
        app = self.app()
        for name, args, message, saved in rows:
            with self.subTest(name):
                before_files = app.saved_files()
                before_errors = app.stderr_text().count(message) if message else 0
                owner = self.owner(app, *args)
                if message:
                    wait_until(lambda: app.stderr_text().count(message) > before_errors, 20,
                               "the error " + message)
                    self.assertEqual(app.wait_settled(), before_files)
                else:
                    files = app.wait_for_files(len(before_files) + 1)
                    new = [f for f in files if f not in before_files]
                    self.assertEqual(len(new), 1, new)
                    with open(app.path(new[0]), "rb") as f:
                        self.assertEqual(f.read(), saved)
                end_process(owner)
                count = len(app.saved_files())
                app.copy(b"good")
                files = app.wait_for_files(count + 1)
                with open(app.path(files[-1]), "rb") as f:
                    self.assertEqual(f.read(), b"good\r\n")
        self.assertTrue(app.running())

    def test_a_manager_taking_over_the_saved_copy_is_no_change(self):
        """When the program that copied exits, a clipboard manager takes the clipboard over with
        the same content: nothing more is saved. The same text copied again from a live
        program is a new copy."""
        app = self.app()
        first = self.owner(app, "--offer", "UTF8_STRING=kept")
        app.wait_for_files(1)
        end_process(first)
        manager = self.owner(app, "--offer", "UTF8_STRING=kept")
        # Something else after it shows that the take-over has been handled.
        again = self.owner(app, "--offer", "UTF8_STRING=kept")
        files = app.wait_for_files(2)
        self.assertEqual(app.wait_settled(), files)
        self.assertEqual(self.texts(app), [b"kept\r\n", b"kept\r\n"])
        end_process(manager)
        end_process(again)
        self.assertEqual(app.exit_by_menu(linked=True), 0)

    def test_after_a_secret_only_a_managers_copy_of_it_is_skipped(self):
        """A password manager copies a secret and lets go once it was read. A clipboard manager
        that at once offers the same password is not saved; a new copy made at once instead
        is."""
        app = self.app()

        def secret_read_and_gone():
            secret = self.owner(app, "--offer", "UTF8_STRING=hunter2", "--offer",
                                "x-kde-passwordManagerHint=secret", "--exit-after",
                                "UTF8_STRING")
            # The mark, then the text for its digest.
            wait_line(secret, "request x-kde-passwordManagerHint")
            wait_line(secret, "request UTF8_STRING")
            secret.wait(20)

        secret_read_and_gone()
        manager = self.owner(app, "--offer", "UTF8_STRING=hunter2")
        wait_line(manager, "request UTF8_STRING")
        # A copy from a live program is saved in any case, after the manager's change.
        probe = self.owner(app, "--offer", "UTF8_STRING=probe")
        wait_until(lambda: b"probe\r\n" in self.texts(app), 20, "the copy after the manager")
        self.assertEqual(self.texts(app), [b"probe\r\n"])
        end_process(manager)
        end_process(probe)

        secret_read_and_gone()
        after = self.owner(app, "--offer", "UTF8_STRING=after")
        wait_until(lambda: b"after\r\n" in self.texts(app), 20, "the copy after the secret")
        self.assertEqual(app.wait_settled(), app.saved_files())
        self.assertEqual(self.texts(app), [b"probe\r\n", b"after\r\n"])
        end_process(after)
        self.assertEqual(app.exit_by_menu(linked=True), 0)

if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]] + sys.argv[1:], verbosity=2)
