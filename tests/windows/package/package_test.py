#!/usr/bin/env python3
"""The Windows packages under Wine, as a user meets them.

In a Wine prefix of this test's own (a copy of the build's template, on a private Xvfb):
- the zip holds exactly kaptor.exe, the help files and readme.txt in a folder Kaptor, and the
  unpacked copy keeps its settings and saves beside the program;
- the installer, run silently (/S /AUTOSTART=1), puts the program files into the user's
  Programs folder, no kaptor.ini beside them, a Start-menu entry, the log-on start and the
  uninstall key of Apps & features; the installed program starts and captures by --capture
  into Pictures\\Kaptor with its settings in %APPDATA%\\Kaptor;
- installing again over the running program (an update, without /AUTOSTART) ends it first,
  and takes the log-on start away;
- installed once more with the log-on start, the uninstaller (/S, waited for through its copy
  in the temporary folder) ends the running program and removes the program files, the
  Start-menu entry, the log-on start and the uninstall key, and keeps the settings and the
  saves.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile

from processes import end_process, wait_for
from xsession import XSession

HERE = os.path.dirname(os.path.abspath(__file__))
WINE_RUN = os.path.join(HERE, "..", "wine-run")
UNINSTALL_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Kaptor"
RUN_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Run"
SAVE_NAME = re.compile(r"^\d{8}\.\d{3}\.(Jpg|Bmp|Png|txt)$")


def fail(message):
    raise AssertionError(message)


def check(condition, message):
    if not condition:
        fail(message)


class Prefix:
    """The test's Wine prefix: paths of its user folders and the programs run in it."""

    def __init__(self, folder, env):
        self.root = folder
        users = os.path.join(folder, "drive_c", "users")
        names = [n for n in os.listdir(users) if n != "Public"]
        check(len(names) == 1, "one user in the prefix, found %s" % names)
        self.user = names[0]
        self.home = os.path.join(users, self.user)
        # wineboot links the user's Desktop, Pictures, ... to the HOME of the run that made the
        # template; this test's saves stay inside its own prefix.
        for name in os.listdir(self.home):
            path = os.path.join(self.home, name)
            if os.path.islink(path):
                os.unlink(path)
                os.mkdir(path)
        self.env = dict(env, WINEPREFIX=folder, WINEDEBUG="-all",
                        WINEDLLOVERRIDES="mscoree,mshtml=")
        self.local = os.path.join(self.home, "AppData", "Local")
        self.roaming = os.path.join(self.home, "AppData", "Roaming")
        self.pictures = os.path.join(self.home, "Pictures")
        self.start_menu = os.path.join(self.roaming, "Microsoft", "Windows", "Start Menu",
                                       "Programs")

    def windows_path(self, path):
        relative = os.path.relpath(path, os.path.join(self.root, "drive_c"))
        check(not relative.startswith(".."), path + " is not on drive C:")
        return "C:\\" + relative.replace("/", "\\")

    def run(self, *args, timeout=60):
        """Runs a program to its end; its output is the result's stdout. The output goes
        through a file, not a pipe: the wineserver a run may start keeps the descriptors it
        was given and would hold a pipe open long after the program ended."""
        with tempfile.TemporaryFile() as output:
            result = subprocess.run(["wine", *args], env=self.env, stdin=subprocess.DEVNULL,
                                    stdout=output, stderr=subprocess.DEVNULL, timeout=timeout)
            output.seek(0)
            result.stdout = output.read()
        return result

    def start(self, *args):
        return subprocess.Popen(["wine", *args], env=self.env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def wait_idle(self, timeout=60):
        """Until every program of the prefix has ended (an uninstaller's copy in the
        temporary folder among them)."""
        subprocess.run(["wineserver", "-w"], env=self.env, timeout=timeout, check=True)

    def registry(self, key):
        """The values of a key as {name: (type, data)}, or None when the key is not there."""
        result = self.run("reg", "query", key)
        if result.returncode != 0:
            return None
        values = {}
        for line in result.stdout.decode("utf-8", "replace").splitlines():
            match = re.match(r"^\s+(\S.*?)\s+(REG_[A-Z_]+)\s*(.*?)\s*$", line)
            if match:
                values[match.group(1)] = (match.group(2), match.group(3))
        return values

    def stop(self):
        subprocess.run(["wineserver", "-k"], env=self.env, stderr=subprocess.DEVNULL)


def files_under(folder):
    found = set()
    for parent, _, names in os.walk(folder):
        for name in names:
            found.add(os.path.relpath(os.path.join(parent, name), folder))
    return found


def read(path):
    with open(path, "rb") as f:
        return f.read()


def check_zip(zip_path, expected, packages, version):
    with zipfile.ZipFile(zip_path) as archive:
        names = archive.namelist()
        files = {n for n in names if not n.endswith("/")}
        folders = {n for n in names if n.endswith("/")}
        want = {"Kaptor/" + name for name in expected}
        check(files == want, "zip files %s, expected %s" % (sorted(files), sorted(want)))
        check(folders <= {"Kaptor/"}, "zip folders %s" % sorted(folders))
        check(archive.read("Kaptor/kaptor.exe") == read(os.path.join(packages, "kaptor.exe")),
              "the zip's kaptor.exe is the packaged one")
        for name, source in expected.items():
            if source:
                check(archive.read("Kaptor/" + name) == read(source), name + " as in the tree")
        readme = archive.read("Kaptor/readme.txt")
        check(readme.count(b"\n") > 10 and readme.count(b"\n") == readme.count(b"\r\n"),
              "readme.txt has Windows line ends")
        check(("Kaptor " + version).encode() in readme, "readme.txt names the version")


def run_and_capture(prefix, exe):
    """Starts exe, captures through exe --capture once it answers, and quits it; returns the
    resident program's exit status."""
    resident = prefix.start(exe)
    try:
        wait_for(lambda: prefix.run(exe, "--capture").returncode == 0, 60,
                 "kaptor --capture to reach the started program")
        return resident
    except BaseException:
        end_process(resident)
        raise


def saves_in(folder):
    if not os.path.isdir(folder):
        return []
    return sorted(n for n in os.listdir(folder) if SAVE_NAME.match(n))


def test_portable(prefix, zip_path):
    folder = os.path.join(prefix.root, "drive_c", "Portable")
    with zipfile.ZipFile(zip_path) as archive:
        archive.extractall(folder)
    exe = prefix.windows_path(os.path.join(folder, "Kaptor", "kaptor.exe"))
    resident = run_and_capture(prefix, exe)
    backup = os.path.join(folder, "Kaptor", "Backup")
    wait_for(lambda: saves_in(backup), 30, "the capture in Backup beside the portable program")
    check(prefix.run(exe, "--quit").returncode == 0, "kaptor --quit is taken")
    check(resident.wait(30) == 0, "the portable program ends with 0")
    check(os.path.isfile(os.path.join(folder, "Kaptor", "kaptor.ini")),
          "the portable copy's settings are beside it")
    check(not os.path.exists(os.path.join(prefix.roaming, "Kaptor")) and
          not os.path.exists(os.path.join(prefix.pictures, "Kaptor")),
          "the portable copy writes nothing into the user's folders")


def installed_files(prefix, install_dir, expected):
    want = set(expected) | {"uninstall.exe"}
    wait_for(lambda: os.path.isdir(install_dir), 10, "the installation folder")
    found = files_under(install_dir)
    check(found == want, "installed %s, expected %s" % (sorted(found), sorted(want)))


def test_install(prefix, installer, install_dir, expected, packages, version):
    result = prefix.run(installer, "/S", "/AUTOSTART=1", timeout=120)
    check(result.returncode == 0, "the silent installer ends with 0, not %d" % result.returncode)
    installed_files(prefix, install_dir, expected)
    check(read(os.path.join(install_dir, "kaptor.exe")) == read(os.path.join(packages, "kaptor.exe")),
          "the installed kaptor.exe is the packaged one")

    shortcut = os.path.join(prefix.start_menu, "Kaptor.lnk")
    check(os.path.isfile(shortcut), "the Start-menu entry " + shortcut)
    target = prefix.windows_path(os.path.join(install_dir, "kaptor.exe"))
    link = read(shortcut)
    check(target.encode() in link or target.encode("utf-16-le") in link,
          "the Start-menu entry starts " + target)

    windows_dir = prefix.windows_path(install_dir)
    values = prefix.registry(UNINSTALL_KEY)
    check(values is not None, "the uninstall key " + UNINSTALL_KEY)
    size_kb = sum(os.path.getsize(os.path.join(install_dir, n)) for n in files_under(install_dir)) // 1024
    for name, kind, data in [
        ("DisplayName", "REG_SZ", "Kaptor"),
        ("DisplayVersion", "REG_SZ", version),
        ("Publisher", "REG_SZ", "Kaptor developers"),
        ("DisplayIcon", "REG_SZ", '"%s\\kaptor.exe",0' % windows_dir),
        ("InstallLocation", "REG_SZ", windows_dir),
        ("UninstallString", "REG_SZ", '"%s\\uninstall.exe"' % windows_dir),
        ("QuietUninstallString", "REG_SZ", '"%s\\uninstall.exe" /S' % windows_dir),
        ("NoModify", "REG_DWORD", "0x1"),
        ("NoRepair", "REG_DWORD", "0x1"),
    ]:
        check(values.get(name) == (kind, data),
              "%s is %s %s, not %r" % (name, kind, data, values.get(name)))
    kind, data = values.get("EstimatedSize", (None, "0"))
    check(kind == "REG_DWORD" and abs(int(data, 16) - size_kb) <= 8,
          "EstimatedSize %s KB for %d KB of files" % (data, size_kb))
    run = prefix.registry(RUN_KEY) or {}
    check(run.get("Kaptor") == ("REG_SZ", '"%s\\kaptor.exe"' % windows_dir),
          "/AUTOSTART=1 starts Kaptor at log-on, Run has %r" % (run.get("Kaptor"),))


def test_update_over_running(prefix, installer, install_dir, expected):
    exe = prefix.windows_path(os.path.join(install_dir, "kaptor.exe"))
    resident = run_and_capture(prefix, exe)
    saves = os.path.join(prefix.pictures, "Kaptor")
    wait_for(lambda: saves_in(saves), 30, "the installed program's capture in Pictures\\Kaptor")
    result = prefix.run(installer, "/S", timeout=120)
    check(result.returncode == 0, "the update ends with 0, not %d" % result.returncode)
    try:
        check(resident.wait(30) == 0, "the update ends the running program first")
    finally:
        end_process(resident)
    installed_files(prefix, install_dir, expected)
    check("Kaptor" not in (prefix.registry(RUN_KEY) or {}),
          "an update without /AUTOSTART=1 takes the log-on start away")


def test_uninstall(prefix, installer, install_dir):
    result = prefix.run(installer, "/S", "/AUTOSTART=1", timeout=120)
    check(result.returncode == 0 and "Kaptor" in (prefix.registry(RUN_KEY) or {}),
          "installed again with the log-on start")
    exe = prefix.windows_path(os.path.join(install_dir, "kaptor.exe"))
    saves = os.path.join(prefix.pictures, "Kaptor")
    before = saves_in(saves)
    settings = os.path.join(prefix.roaming, "Kaptor", "kaptor.ini")
    resident = prefix.start(exe)
    try:
        wait_for(lambda: prefix.run(exe, "--capture").returncode == 0, 60,
                 "the installed program to answer")
        wait_for(lambda: len(saves_in(saves)) > len(before), 30, "a second capture")
        uninstaller = os.path.join(install_dir, "uninstall.exe")
        prefix.run(prefix.windows_path(uninstaller), "/S")
        try:
            status = resident.wait(30)
        except subprocess.TimeoutExpired:
            fail("the uninstaller ends the running program")
        check(status == 0, "the program ends with 0 when the uninstaller quits it")
        # The uninstaller starts a copy of itself from the temporary folder and ends at once;
        # that copy is the last program of the prefix.
        prefix.wait_idle(60)
    finally:
        end_process(resident)
    check(not os.path.exists(install_dir),
          "the program files are gone, left: %s" % sorted(files_under(install_dir)))
    check(not os.path.exists(os.path.join(prefix.start_menu, "Kaptor.lnk")),
          "the Start-menu entry is gone")
    check(prefix.registry(UNINSTALL_KEY) is None, "the uninstall key is gone")
    check("Kaptor" not in (prefix.registry(RUN_KEY) or {}), "the log-on start is gone")
    check(os.path.isfile(settings), "the settings " + settings + " stay")
    check(len(saves_in(saves)) == len(before) + 1, "the saves stay: %s" % saves_in(saves))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--packages", required=True, help="the folder of the zip and installer")
    parser.add_argument("--real-program", default="0")
    parser.add_argument("--version", required=True)
    parser.add_argument("--source", required=True)
    args = parser.parse_args()
    packages, version = args.packages, args.version
    zip_path = os.path.join(packages, "Kaptor-%s-windows-x64.zip" % version)
    installer = os.path.join(packages, "Kaptor-%s-setup.exe" % version)
    resources = os.path.join(args.source, "resources")
    expected = {"kaptor.exe": None, "readme.txt": None,
                "Kaptor.hlp": os.path.join(resources, "Kaptor.hlp")}
    if os.path.isfile(os.path.join(resources, "Kaptor.en.hlp")):
        expected["Kaptor.en.hlp"] = os.path.join(resources, "Kaptor.en.hlp")
    print("packages of the %s" % ("real kaptor.exe" if args.real_program == "1" else
                                  "stand-in program (the build has no kaptor.exe yet)"))

    check_zip(zip_path, expected, packages, version)
    work = tempfile.mkdtemp(prefix="kaptor-package-")
    prefix = None
    try:
        folder = os.path.join(work, "prefix")
        subprocess.run([WINE_RUN, "--copy-prefix", folder], check=True)
        with XSession(wm=args.real_program == "1", tray=args.real_program == "1") as x:
            prefix = Prefix(folder, x.env)
            install_dir = os.path.join(prefix.local, "Programs", "Kaptor")
            test_portable(prefix, zip_path)
            test_install(prefix, installer, install_dir, expected, packages, version)
            test_update_over_running(prefix, installer, install_dir, expected)
            test_uninstall(prefix, installer, install_dir)
            prefix.stop()
    finally:
        if prefix is not None:
            prefix.stop()
        shutil.rmtree(work, ignore_errors=True)
    print("kaptor windows package: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
