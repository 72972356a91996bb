#!/usr/bin/env python3
"""A private X session for tests: Xvfb on a display of its own, openbox without key bindings,
optionally trayer as the tray host, and a fresh HOME and XDG_RUNTIME_DIR.

As a module:
    with XSession(tray=True) as x:
        subprocess.run([...], env=x.env)
As a command:
    xsession.py [--no-wm] [--tray] [--depth 24] [--size 1280x800] -- COMMAND ARGS...
runs COMMAND inside the session and exits with its exit code;
    xsession.py --serve [--tray] ...
starts the session, prints its environment as shell assignments and keeps it until stdin closes
or the process gets SIGTERM/SIGINT.
Every process is started and ended by its own pid.
"""
import argparse
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from processes import Session, end_process, wait_for

HERE = os.path.dirname(os.path.abspath(__file__))


def _wait_for(predicate, timeout, what):
    wait_for(predicate, timeout, what)


class XSession(Session):
    def __init__(self, wm=True, tray=False, depth=24, size="1280x800", keep_dir=False,
                 lang="ja"):
        """lang: the tool's language (KAPTOR_LANG); the tests check the Japanese texts unless
        they ask for "en"; None leaves it to the locale."""
        self.lang = lang
        self.wm = wm
        self.tray = tray
        self.depth = depth
        self.size = size
        self.keep_dir = keep_dir
        self.procs = {}
        self.dir = None
        self.env = None
        self.display = None
        self.logs = []

    # -- life ------------------------------------------------------------------------------
    def start(self):
        self.dir = tempfile.mkdtemp(prefix="kaptor-x-")
        home = os.path.join(self.dir, "home")
        runtime = os.path.join(self.dir, "runtime")
        os.makedirs(home)
        os.makedirs(runtime, mode=0o700)
        os.chmod(runtime, 0o700)
        self._start_xvfb()
        env = dict(os.environ)
        for name in ("WAYLAND_DISPLAY", "XAUTHORITY", "SESSION_MANAGER", "QT_QPA_PLATFORM"):
            env.pop(name, None)
        env.update({
            "DISPLAY": self.display,
            "HOME": home,
            "XDG_RUNTIME_DIR": runtime,
            "XDG_CONFIG_HOME": os.path.join(home, ".config"),
            "XDG_CACHE_HOME": os.path.join(home, ".cache"),
            "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
            "DBUS_SESSION_BUS_ADDRESS": "disabled:",
            "QT_QPA_PLATFORM": "xcb",
            "NO_AT_BRIDGE": "1",
            "LANG": env.get("LANG") or "C.UTF-8",
        })
        if self.lang:
            env["KAPTOR_LANG"] = self.lang
        self.env = env
        if self.wm:
            self.start_wm()
        if self.tray:
            self.start_tray()

    def stop(self):
        for name in list(self.procs)[::-1]:
            self._end(name)
        for log in self.logs:
            log.close()
        self.logs = []
        if self.dir and not self.keep_dir:
            shutil.rmtree(self.dir, ignore_errors=True)

    # -- parts -----------------------------------------------------------------------------
    def _start_xvfb(self):
        read_fd, write_fd = os.pipe()
        log = open(os.path.join(self.dir, "xvfb.log"), "wb")
        self.logs.append(log)
        proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0",
             "%sx%d" % (self.size, self.depth), "-nolisten", "tcp", "-noreset",
             "+extension", "XFIXES", "+extension", "MIT-SHM"],
            pass_fds=(write_fd,), stdout=log, stderr=log, stdin=subprocess.DEVNULL)
        os.close(write_fd)
        self.procs["xvfb"] = proc
        number = b""
        deadline = time.monotonic() + 20
        while not number.endswith(b"\n"):
            left = deadline - time.monotonic()
            ready, _, _ = select.select([read_fd], [], [], max(left, 0))
            if not ready:
                raise RuntimeError("Xvfb did not report its display")
            chunk = os.read(read_fd, 32)
            if not chunk:
                raise RuntimeError("Xvfb ended at start; see " + log.name)
            number += chunk
        os.close(read_fd)
        self.display = ":" + number.decode().strip()

    def _spawn(self, name, argv):
        log = open(os.path.join(self.dir, name + ".log"), "wb")
        self.logs.append(log)
        proc = subprocess.Popen(argv, env=self.env, stdout=log, stderr=log,
                                stdin=subprocess.DEVNULL)
        self.procs[name] = proc
        return proc

    def _end(self, name, timeout=5):
        end_process(self.procs.pop(name, None), timeout)

    def xprop_root(self, atom):
        out = subprocess.run(["xprop", "-root", atom], env=self.env, capture_output=True,
                             text=True)
        return out.stdout

    def start_wm(self):
        self._spawn("openbox", ["openbox", "--config-file", os.path.join(HERE, "openbox-rc.xml")])
        _wait_for(lambda: "window id" in self.xprop_root("_NET_SUPPORTING_WM_CHECK"), 20,
                  "openbox")
        self._wait_managing()

    def _wait_managing(self):
        # WORKAROUND: openbox announces itself before it manages windows, and a window mapped
        # in that moment can be lost for good: neither framed nor shown, so a test waiting for
        # it failed after its timeout (in about one full test run in three under ctest -j15).
        # A probe window, mapped again every 2 s until openbox frames it, shows that openbox is
        # past that moment before any test maps a window of its own.
        probe = subprocess.Popen(["xmessage", "-name", "kaptor-wm-probe", "-geometry", "+0+0",
                                  "probe"], env=self.env, stdin=subprocess.DEVNULL,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

        def run(*argv):
            return subprocess.run(argv, env=self.env, capture_output=True, text=True).stdout

        def framed():
            for window in run("xdotool", "search", "--classname", "kaptor-wm-probe").split():
                if "=" in run("xprop", "-id", window, "_NET_FRAME_EXTENTS"):
                    return True
            return False

        try:
            deadline = time.monotonic() + 30
            next_map = time.monotonic() + 2
            while not framed():
                if time.monotonic() > deadline:
                    raise RuntimeError("timed out waiting for openbox to manage windows")
                if time.monotonic() > next_map:
                    sys.stderr.write("xsession: openbox has not framed its probe window yet; "
                                     "mapping it again\n")
                    for window in run("xdotool", "search", "--classname",
                                      "kaptor-wm-probe").split():
                        run("xdotool", "windowunmap", window)
                        run("xdotool", "windowmap", window)
                    next_map = time.monotonic() + 2
                time.sleep(0.05)
        finally:
            probe.terminate()
            try:
                probe.wait(5)
            except subprocess.TimeoutExpired:
                probe.kill()
                probe.wait()
        # openbox leaves the gone probe named as the active window; a session starts with none,
        # as it would without the probe.
        run("xprop", "-root", "-remove", "_NET_ACTIVE_WINDOW")

    def tray_owner(self):
        # The tray host owns the selection _NET_SYSTEM_TRAY_S0.
        out = subprocess.run(["xdotool", "search", "--class", "trayer"], env=self.env,
                             capture_output=True, text=True)
        return out.stdout.split()

    def start_tray(self):
        self._spawn("trayer", ["trayer", "--edge", "top", "--align", "right", "--widthtype",
                               "request", "--height", "24", "--SetDockType", "true",
                               "--SetPartialStrut", "true", "--transparent", "false",
                               "--tint", "0x808080", "--expand", "true"])
        _wait_for(lambda: bool(self.tray_owner()), 20, "trayer")

    def stop_tray(self):
        self._end("trayer")

    def alive(self, name):
        proc = self.procs.get(name)
        return proc is not None and proc.poll() is None

    def screenshot(self, path):
        subprocess.run(["import", "-window", "root", path], env=self.env, check=True,
                       capture_output=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--no-wm", action="store_true")
    parser.add_argument("--tray", action="store_true")
    parser.add_argument("--depth", type=int, default=24)
    parser.add_argument("--size", default="1280x800")
    parser.add_argument("--serve", action="store_true")
    parser.add_argument("--lang", choices=("ja", "en"),
                        help="the tool's language (KAPTOR_LANG); without it the locale decides")
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    command = args.command[1:] if args.command[:1] == ["--"] else args.command
    session = XSession(wm=not args.no_wm, tray=args.tray, depth=args.depth, size=args.size,
                       lang=args.lang)
    stop = {"now": False}

    def on_signal(signum, frame):
        stop["now"] = True
        raise KeyboardInterrupt

    signal.signal(signal.SIGTERM, on_signal)
    with session:
        if args.serve:
            for name in ("DISPLAY", "HOME", "XDG_RUNTIME_DIR", "DBUS_SESSION_BUS_ADDRESS"):
                print("%s=%s" % (name, session.env[name]))
            sys.stdout.flush()
            try:
                while sys.stdin.read(1):
                    pass
            except KeyboardInterrupt:
                pass
            return 0
        if not command:
            parser.error("no command given")
        try:
            return subprocess.call(command, env=session.env)
        except KeyboardInterrupt:
            return 130


if __name__ == "__main__":
    sys.exit(main())
