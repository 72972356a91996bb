#!/usr/bin/env python3
"""End to end: Kaptor as it is installed. cmake --install into a prefix of the test's own whose
program folder is read-only, run by a user who is not root; the Debian package built from the
build folder, its contents and its declared dependencies; and that package installed with apt
into a fresh Debian root and run there.

    install_e2e.py [unittest names...]

The build folder is KAPTOR_BUILD_DIR; KAPTOR_DEB names a package to test instead of the one
made from the build folder (KAPTOR_DEB=$PWD/build-package/kaptor_1.04-1_amd64.deb after
scripts/package). The clean-root test needs debootstrap and the Debian
mirror that apt on this machine uses; it is skipped, saying why, when that mirror does not
answer.
"""
import glob
import os
import re
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
sys.path.insert(0, os.path.join(HERE, "..", "app"))
from xsession import XSession  # noqa: E402
from kaptor_app import BUILD_DIR, KaptorApp, image_size, wait_until  # noqa: E402

NOBODY = 65534
AS_NOBODY = ["setpriv", "--reuid=%d" % NOBODY, "--regid=%d" % NOBODY, "--clear-groups", "--"]
ICON_SIZES = (16, 32, 48, 64, 128, 256)
METAINFO = "share/metainfo/org.example.kaptor.metainfo.xml"
# What the menu entry and the metadata must say in English and in Japanese.
LOCALISED_KEYS = ("Name", "GenericName", "Comment")


def run(argv, **kwargs):
    return subprocess.run(argv, capture_output=True, text=True, **kwargs)


def folder_for(user, parent, name, mode=0o700):
    """A new folder owned by the user."""
    path = os.path.join(parent, name)
    os.makedirs(path)
    os.chmod(path, mode)
    os.chown(path, user, user)
    return path


def tree(root):
    """Every file and folder under root, relative to it, with its mode."""
    found = {}
    for folder, folders, files in os.walk(root):
        for name in folders + files:
            path = os.path.join(folder, name)
            found[os.path.relpath(path, root)] = stat.S_IMODE(os.lstat(path).st_mode)
    return found


def help_options(kaptor, env=None):
    """The options kaptor --help names ("--capture", "-h", ...)."""
    result = run([kaptor, "--help"], env=env)
    assert result.returncode == 0, result.stderr
    options = set()
    for line in result.stdout.splitlines():
        # An option's own line is indented a little; the usage line's wrapped tail is not one.
        if re.match(r"^ {1,8}-", line):
            head = re.split(r"\s{2,}", line.strip())[0]
            options |= {re.sub(r"=.*", "", o.strip()) for o in head.split(",")}
    return options, result.stdout


def saved_endings(help_text):
    """The endings of the saved files' names that --help lists ("Jpg", ..., "txt")."""
    listed = re.search(r"yyyymmdd\.nnn((?:\.\w+)(?:,\s+\.\w+)*)", help_text)
    assert listed, help_text
    return re.findall(r"\.(\w+)", listed.group(1))


def desktop_groups(path):
    """The groups of a .desktop file: {group: {key: value}}."""
    groups, current = {}, None
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("[") and line.endswith("]"):
                current = groups.setdefault(line[1:-1], {})
            elif "=" in line and current is not None and not line.startswith("#"):
                key, value = line.split("=", 1)
                current[key] = value
    return groups


def build_package(into):
    """The Debian package of the build folder (CPack), made in the folder into; its path. With
    KAPTOR_DEB set, that package instead (the one scripts/package made, say)."""
    if os.environ.get("KAPTOR_DEB"):
        return os.environ["KAPTOR_DEB"]
    result = run(["cpack", "-G", "DEB", "-B", into, "--config",
                  os.path.join(BUILD_DIR, "CPackConfig.cmake")])
    if result.returncode != 0:
        raise AssertionError("cpack failed:\n" + result.stdout + result.stderr)
    debs = glob.glob(os.path.join(into, "kaptor_*.deb"))
    if len(debs) != 1:
        raise AssertionError("cpack made %r" % debs)
    return debs[0]


def debian_mirror():
    """The Debian archive and suite that apt on this machine uses (from its sources), or None."""
    codename = None
    with open("/etc/os-release") as f:
        for line in f:
            if line.startswith("VERSION_CODENAME="):
                codename = line.split("=", 1)[1].strip().strip('"')
    if not codename:
        return None
    texts = []
    for path in ["/etc/apt/sources.list"] + sorted(glob.glob("/etc/apt/sources.list.d/*")):
        if os.path.isfile(path):
            with open(path, errors="replace") as f:
                texts.append(f.read())
    text = "\n".join(texts)
    # One-line sources: "deb URI SUITE COMPONENTS".
    for uri, suite in re.findall(r"^\s*deb\s+(?:\[[^\]]*\]\s+)?(\S+)\s+(\S+)\s", text, re.M):
        if suite == codename:
            return uri, codename
    # deb822 sources: a stanza with URIs and Suites.
    for stanza in re.split(r"\n\s*\n", text):
        uris = re.search(r"^URIs:\s*(\S+)", stanza, re.M)
        suites = re.search(r"^Suites:\s*(.*)$", stanza, re.M)
        if uris and suites and codename in suites.group(1).split():
            return uris.group(1), codename
    return None


class InstallTest(unittest.TestCase):
    def setUp(self):
        # Reachable for the other user: the temporary folders of the tests are private.
        self.root = tempfile.mkdtemp(prefix="kaptor-install-")
        os.chmod(self.root, 0o755)

    def tearDown(self):
        for folder, folders, _ in os.walk(self.root):
            for name in folders:
                path = os.path.join(folder, name)
                if not os.path.islink(path):
                    os.chmod(path, 0o755)
        shutil.rmtree(self.root, ignore_errors=True)

    def install(self):
        prefix = os.path.join(self.root, "prefix")
        result = run(["cmake", "--install", BUILD_DIR, "--prefix", prefix])
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        return prefix

    def test_install_puts_every_part_where_a_desktop_looks(self):
        prefix = self.install()
        files = {path for path, mode in tree(prefix).items()
                 if os.path.isfile(os.path.join(prefix, path))}
        module = [path for path in files if path.endswith("kaptor-gui.so")]
        self.assertEqual(len(module), 1, files)
        self.assertRegex(module[0], r"^lib/([^/]+/)?kaptor/kaptor-gui\.so$")
        expected = {"bin/kaptor", module[0], "share/kaptor/Kaptor.hlp",
                    "share/kaptor/Kaptor.en.hlp",
                    "share/kaptor/kaptor-autostart.desktop", "share/applications/kaptor.desktop",
                    "share/icons/hicolor/scalable/apps/kaptor.svg", METAINFO,
                    "share/man/man1/kaptor.1.gz", "share/man/ja/man1/kaptor.1.gz",
                    "share/doc/kaptor/copyright",
                    "share/doc/kaptor/changelog.Debian.gz", "share/lintian/overrides/kaptor"}
        expected |= {"share/icons/hicolor/%dx%d/apps/kaptor.png" % (n, n) for n in ICON_SIZES}
        self.assertEqual(files, expected)
        self.assertTrue(os.access(os.path.join(prefix, "bin/kaptor"), os.X_OK))
        for n in ICON_SIZES:
            path = os.path.join(prefix, "share/icons/hicolor/%dx%d/apps/kaptor.png" % (n, n))
            with open(path, "rb") as f:
                header = f.read(24)
            self.assertEqual(header[:8], b"\x89PNG\r\n\x1a\n")
            self.assertEqual((int.from_bytes(header[16:20], "big"),
                              int.from_bytes(header[20:24], "big")), (n, n))
        for entry in ("share/applications/kaptor.desktop",
                      "share/kaptor/kaptor-autostart.desktop"):
            if shutil.which("desktop-file-validate"):
                result = run(["desktop-file-validate", os.path.join(prefix, entry)])
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
            with open(os.path.join(prefix, entry), encoding="utf-8") as f:
                text = f.read()
            self.assertIn("\nExec=kaptor\n", text)
            self.assertIn("\nIcon=kaptor\n", text)
            entry_group = desktop_groups(os.path.join(prefix, entry))["Desktop Entry"]
            for key in LOCALISED_KEYS:
                if key in entry_group:
                    self.assertTrue(entry_group[key].isascii(), (entry, key))
                    self.assertIn(key + "[ja]", entry_group, entry)
        menu = desktop_groups(os.path.join(prefix, "share/applications/kaptor.desktop"))
        self.assertEqual(menu["Desktop Entry"].get("Actions"), "Capture;")
        self.assertEqual(menu["Desktop Action Capture"],
                         {"Name": "Capture now", "Name[ja]": "今すぐキャプチャー",
                          "Exec": "kaptor --capture"})

    def test_install_has_a_scalable_icon_metadata_and_a_manual_page_of_every_option(self):
        prefix = self.install()
        # The scalable icon is drawn in shapes, not a picture of pixels wrapped in SVG.
        svg = ET.parse(os.path.join(prefix, "share/icons/hicolor/scalable/apps/kaptor.svg"))
        root = svg.getroot()
        self.assertEqual(root.tag, "{http://www.w3.org/2000/svg}svg")
        self.assertEqual(root.get("viewBox"), "0 0 128 128")
        self.assertFalse([e for e in root.iter() if e.tag.endswith("image")])
        self.assertGreater(len([e for e in root.iter() if e.tag.rsplit("}", 1)[-1] in
                                ("rect", "circle", "ellipse", "path")]), 5)
        # The large sizes are drawn from it, with smooth edges: not blocks of the 16 or 32 px
        # picture's few colours.
        for n in ICON_SIZES:
            path = os.path.join(prefix, "share/icons/hicolor/%dx%d/apps/kaptor.png" % (n, n))
            colours = int(run(["identify", "-format", "%k", path]).stdout)
            if n >= 48:
                self.assertGreater(colours, 32, path)

        metainfo = os.path.join(prefix, METAINFO)
        self.assertTrue(shutil.which("appstreamcli"), "appstreamcli is missing (scripts/setup)")
        # The file alone, and with the menu entry and the icons it names (validate-tree).
        for argv in (["validate", "--pedantic", metainfo], ["validate-tree", "--pedantic", prefix]):
            result = run(["appstreamcli", argv[0], "--no-net", *argv[1:]])
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
            self.assertFalse(re.findall(r"(?m)^[EWIP]: .*", result.stdout), result.stdout)
        component = ET.parse(metainfo).getroot()
        lang = "{http://www.w3.org/XML/1998/namespace}lang"
        for tag in ("name", "summary", "description/p"):
            found = component.findall(tag)
            self.assertTrue([e for e in found if e.get(lang) is None], tag)
            self.assertTrue([e for e in found if e.get(lang) == "ja"], tag)
        self.assertIn("Wayland", "".join(component.find("description").itertext()))
        self.assertEqual(component.find("launchable").text, "kaptor.desktop")

        # The English help, as the English page is written from it; the Japanese one lists the
        # same options (a widget test holds the two against each other).
        options, help_text = help_options(os.path.join(prefix, "bin", "kaptor"),
                                          env={**os.environ, "KAPTOR_LANG": "en"})
        bad_code = run([os.path.join(prefix, "bin", "kaptor"), "--bogus"]).returncode
        self.assertNotIn(bad_code, (0, 1))
        self.assertIn("Wayland", help_text)
        self.assertTrue({"--capture", "--help", "-h", "--version"} <= options, options)
        for page_path in ("share/man/man1/kaptor.1.gz", "share/man/ja/man1/kaptor.1.gz"):
            with self.subTest(page_path):
                page_path = os.path.join(prefix, page_path)
                # As lintian checks a manual page: groff's warnings of the macros.
                result = run(["man", "--warnings", "-E", "UTF-8", "-l", "-Tutf8", "-Z", page_path],
                             env={**os.environ, "LC_ALL": "C.UTF-8", "MANROFFSEQ": ""})
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stderr, "")
                page = run(["man", "-l", page_path],
                           env={**os.environ, "LC_ALL": "C.UTF-8", "MANWIDTH": "80"}).stdout
                page = re.sub(r".\x08", "", page).replace("\u2010", "-")
                for option in options | {"--settings", "--quit"}:
                    # An item of its own: the option at the head of a line ("-h, --help").
                    self.assertRegex(page, r"(?m)^\s+(-\S+, )?" + re.escape(option) + r"\b",
                                     option)
                self.assertIn("Wayland", page)
                # The exit status of a wrong command line, as the program gives it.
                # (Japanese lines may break between any two characters.)
                if "/ja/" in page_path:
                    self.assertIn("コマンドラインが誤っているときは%d" % bad_code,
                                  re.sub(r"\s+", "", page.split("終了ステータス", 1)[1]))
                else:
                    self.assertRegex(page.split("EXIT STATUS", 1)[1],
                                     r"\b%d\s+when\s+the\s+command\s+line" % bad_code)
                # The saved files' names, as --help lists their endings.
                for ending in saved_endings(help_text):
                    self.assertRegex(page, r"\." + ending + r"\b", ending)

    def test_installed_program_keeps_its_things_in_the_users_folders(self):
        """Installed, with a program folder that cannot be written, run as another user: the
        settings go to the user's configuration folder and the saves to the user's pictures
        folder, for Print and for kaptor --capture; the help comes from the data folder, and
        nothing is written beside the program."""
        prefix = self.install()
        os.chmod(os.path.join(prefix, "bin"), 0o555)
        installed = tree(prefix)
        cases = [
            ("nothing set", None, None, ".config", "Pictures"),
            ("XDG_CONFIG_HOME and a pictures folder of the user's", "cfg",
             'XDG_PICTURES_DIR="$HOME/写真"\n', "cfg", "写真"),
        ]
        for name, config, user_dirs, config_folder, pictures in cases:
            with self.subTest(name), XSession(tray=True) as x:
                home = folder_for(NOBODY, tempfile.mkdtemp(prefix="home-", dir=self.root), "u")
                os.chmod(os.path.dirname(home), 0o755)
                runtime = folder_for(NOBODY, os.path.dirname(home), "runtime")
                env = {"HOME": home, "XDG_RUNTIME_DIR": runtime,
                       "XDG_CONFIG_HOME": os.path.join(home, config) if config else None,
                       "XDG_CACHE_HOME": os.path.join(home, ".cache"),
                       "XDG_DATA_HOME": os.path.join(home, ".local", "share")}
                if user_dirs:
                    dirs = folder_for(NOBODY, home, config)
                    with open(os.path.join(dirs, "user-dirs.dirs"), "w") as f:
                        f.write("# written by xdg-user-dirs-update\n" + user_dirs)
                app = KaptorApp(x, exe=os.path.join(prefix, "bin", "kaptor"), runner=AS_NOBODY,
                                env=env, settings=None)
                app.ini = os.path.join(home, config_folder, "kaptor", "kaptor.ini")
                app.backup = os.path.join(home, pictures, "Kaptor")
                if config:
                    # A settings file that is there already is read from there.
                    folder_for(NOBODY, os.path.dirname(os.path.dirname(app.ini)), "kaptor")
                    with open(app.ini, "w") as f:
                        f.write("[Directory]\nJpegQuality=42\n[Capture]\nWavEnabled=0\n")
                    os.chown(app.ini, NOBODY, NOBODY)

                code, out, err = app.command("--help")
                self.assertEqual(code, 0, err)
                # In the session's language, Japanese.
                self.assertIn("(インストールされたプログラムです。\n", out)
                self.assertIn("  設定ファイル   " + app.ini + "\n", out)
                self.assertIn("  保存先フォルダ " + app.backup + " (既定値", out)

                app.start()
                app.key("Print")
                app.wait_for_files(1)
                self.assertEqual(app.command("--capture=full"), (0, "", ""))
                files = app.wait_for_files(2)
                self.assertEqual(app.wait_settled(), files)
                self.assertEqual(image_size(app.path(files[0])), app.screen_size())
                app.choose("MenuItemHelp")
                app.close_box(app.wait_box("Kaptor ヘルプ"), key="Escape")
                self.assertEqual(app.exit_by_menu(), 0)
                self.assertEqual([line for line in app.stderr_text().splitlines()
                                  if line.startswith("kaptor:")], [])

                self.assertEqual(app.setting("Directory", "SaveFileDir"), app.backup)
                if config:
                    self.assertEqual(app.setting("Directory", "JpegQuality"), "42")
                self.assertEqual(os.stat(app.ini).st_uid, NOBODY)
                self.assertEqual(stat.S_IMODE(os.stat(os.path.dirname(app.ini)).st_mode), 0o700)
                self.assertEqual(tree(prefix), installed, "something was written under the prefix")

    def test_package_holds_the_installed_layout_and_declares_its_dependencies(self):
        deb = build_package(os.path.join(self.root, "package"))
        fields = {}
        for name in ("Package", "Version", "Architecture", "Depends", "Section", "Recommends",
                     "Description"):
            fields[name] = run(["dpkg-deb", "-f", deb, name]).stdout.strip()
        self.assertEqual(fields["Package"], "kaptor")
        self.assertEqual(fields["Version"], "1.04-1")
        self.assertEqual(fields["Architecture"],
                         run(["dpkg", "--print-architecture"]).stdout.strip())
        depends = {re.sub(r"\s*\(.*\)", "", d.strip()) for d in fields["Depends"].split(",")}
        for package in ("libc6", "libstdc++6", "libqt6core6", "libqt6gui6", "libqt6widgets6",
                        "libjpeg62-turbo", "libcanberra0", "libxcb1", "libxcb-shm0",
                        "libxcb-xfixes0", "libxcb-keysyms1", "zlib1g", "libisal2"):
            self.assertIn(package, depends, fields["Depends"])
        recommends = {d.strip() for d in fields["Recommends"].split(",")}
        self.assertIn("qt6-wayland", recommends)
        # xdg-open, through which the menu opens the save folder.
        self.assertIn("xdg-utils", recommends)
        self.assertIn("Wayland", fields["Description"])
        self.assertFalse([line for line in fields["Description"].splitlines() if len(line) > 80])
        self.assertTrue(shutil.which("lintian"), "lintian is missing (scripts/setup)")
        # Errors and warnings fail; notes (the hardening of a plain CMake build) do not.
        result = run(["lintian", "--fail-on", "error,warning", deb])
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertFalse(re.findall(r"(?m)^[EW]: .*", result.stdout), result.stdout)

        listing = run(["dpkg-deb", "-c", deb]).stdout
        files = {line.split()[-1].lstrip(".") for line in listing.splitlines()
                 if line.startswith("-")}
        self.assertIn("/usr/bin/kaptor", files)
        self.assertIn("/usr/share/kaptor/Kaptor.hlp", files)
        self.assertIn("/usr/share/kaptor/Kaptor.en.hlp", files)
        self.assertIn("/usr/share/applications/kaptor.desktop", files)
        for path in ("/usr/share/doc/kaptor/copyright", "/usr/share/doc/kaptor/changelog.Debian.gz",
                     "/usr/share/man/man1/kaptor.1.gz", "/usr/share/man/ja/man1/kaptor.1.gz",
                     "/usr/" + METAINFO,
                     "/usr/share/icons/hicolor/scalable/apps/kaptor.svg"):
            self.assertIn(path, files)
        self.assertEqual(len([f for f in files if re.match(
            r"^/usr/lib/([^/]+/)?kaptor/kaptor-gui\.so$", f)]), 1, files)
        for n in ICON_SIZES:
            self.assertIn("/usr/share/icons/hicolor/%dx%d/apps/kaptor.png" % (n, n), files)
        self.assertFalse([f for f in files if not f.startswith("/usr/")], files)

    def test_package_installs_with_apt_into_a_fresh_debian_and_runs(self):
        """debootstrap makes a minimal Debian root; apt installs the package there without its
        recommendations, so the declared dependencies alone must carry it; the installed
        program then runs as a plain user on this test's display: a capture by command, a
        second start that ends at once, an exit that writes the settings."""
        if os.geteuid() != 0 or not shutil.which("debootstrap") or not shutil.which("unshare"):
            self.skipTest("needs root, debootstrap and unshare")
        mirror = debian_mirror()
        if mirror is None:
            self.skipTest("apt on this machine names no archive for this release")
        deb = build_package(os.path.join(self.root, "package"))
        chroot = os.path.join(self.root, "debian")
        result = run(["debootstrap", "--variant=minbase", mirror[1], chroot, mirror[0]])
        if result.returncode != 0:
            log = result.stdout + result.stderr
            if re.search(r"Failed getting release file|Couldn't download|Temporary failure|"
                         r"Could not resolve|Connection (refused|timed out)", log):
                self.skipTest("the Debian archive does not answer: " + log.strip()[-300:])
            self.fail("debootstrap failed:\n" + log[-3000:])
        shutil.copy2("/etc/resolv.conf", os.path.join(chroot, "etc", "resolv.conf"))
        shutil.copy2(deb, os.path.join(chroot, "tmp", "kaptor.deb"))
        inside = [["apt-get", "update", "-q"],
                  ["apt-get", "install", "-y", "-q", "--no-install-recommends", "/tmp/kaptor.deb"]]
        for argv in inside:
            result = run(["chroot", chroot] + argv, env={**os.environ,
                                                          "DEBIAN_FRONTEND": "noninteractive"})
            self.assertEqual(result.returncode, 0, result.stdout[-3000:] + result.stderr[-3000:])

        with XSession(tray=True) as x:
            script = os.path.join(chroot, "tmp", "run.sh")
            with open(script, "w") as f:
                f.write(RUN_INSIDE)
            display = x.env["DISPLAY"]
            # A mount namespace of its own: /proc, /dev and the display's socket are lent to
            # the root and go with the namespace.
            result = run(["unshare", "--mount", "--fork", "--", "sh", "-c",
                          'set -e; r="$1"; mount -t proc proc "$r/proc"; '
                          'mount --rbind /dev "$r/dev"; mkdir -p "$r/tmp/.X11-unix"; '
                          'mount --bind /tmp/.X11-unix "$r/tmp/.X11-unix"; '
                          'exec chroot "$r" sh /tmp/run.sh "$2"', "sh", chroot, display],
                         timeout=240)
        report = dict(line.split("=", 1) for line in result.stdout.splitlines() if "=" in line)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertEqual(report.get("version"), "Kaptor 1.04")
        self.assertEqual(report.get("capture"), "0", result.stdout + result.stderr)
        self.assertRegex(report.get("saved", ""), r"^\d{8}\.000\.Jpg$")
        self.assertEqual(report.get("second"), "0")
        self.assertEqual(report.get("exit"), "0")
        self.assertEqual(report.get("settings"), "/home/tester/.config/kaptor/kaptor.ini")
        self.assertIn("SaveFileDir=/home/tester/Pictures/Kaptor", result.stdout)


# Runs inside the fresh root as the user nobody, with its own home; prints name=value lines.
RUN_INSIDE = r"""
set -u
home=/home/tester
mkdir -p "$home" /run/tester && chown nobody "$home" /run/tester && chmod 700 /run/tester
display="$1"
as_user() {
    setpriv --reuid=65534 --regid=65534 --clear-groups -- env -i HOME="$home" \
        XDG_RUNTIME_DIR=/run/tester DISPLAY="$display" QT_QPA_PLATFORM=xcb LANG=C.UTF-8 \
        DBUS_SESSION_BUS_ADDRESS=disabled: PATH=/usr/bin:/bin "$@"
}
# Becomes the tool (in a background subshell, so that $! is the tool's own pid).
run_tool() {
    exec setpriv --reuid=65534 --regid=65534 --clear-groups -- env -i HOME="$home" \
        XDG_RUNTIME_DIR=/run/tester DISPLAY="$display" QT_QPA_PLATFORM=xcb LANG=C.UTF-8 \
        DBUS_SESSION_BUS_ADDRESS=disabled: PATH=/usr/bin:/bin kaptor
}
wait_for() {  # a test of the shell, for at most 30 s
    n=0
    while ! eval "$1"; do
        n=$((n + 1)); [ $n -gt 300 ] && return 1
        sleep 0.1
    done
}
echo "version=$(as_user kaptor --version)"
run_tool >/tmp/kaptor.log 2>&1 &
tool=$!
wait_for '[ -S /run/tester/KaptorCapture ]' || { cat /tmp/kaptor.log; echo "started=no"; }
as_user kaptor --capture
echo "capture=$?"
wait_for '[ -n "$(ls "$home/Pictures/Kaptor" 2>/dev/null)" ]'
echo "saved=$(ls "$home/Pictures/Kaptor" | head -n 1)"
as_user kaptor
echo "second=$?"
kill -TERM $tool
wait $tool
echo "exit=$?"
ini="$home/.config/kaptor/kaptor.ini"
[ -f "$ini" ] && echo "settings=$ini" && cat "$ini"
cat /tmp/kaptor.log
"""


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]] + sys.argv[1:], verbosity=2)
