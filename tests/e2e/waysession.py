#!/usr/bin/env python3
"""A private Wayland session for tests: a headless sway (software rendering, no input devices)
with swaybar as the tray (StatusNotifierItem) host, a private D-Bus session bus, and a fresh
HOME and XDG_RUNTIME_DIR.

sway refuses to run as root, so when the tests run as root everything of the session (sway,
the bus, the tool and every client the test starts) runs as the unprivileged user "nobody",
in a folder that belongs to it; otherwise as the user who runs the tests. A program that user
cannot reach where it lies (a checkout in /root or another private home) is run from a copy in
the session's folder; the checkout's folders are left as they are.

As a module:
    with WaySession(bindings={"Print": "exec /path/to/kaptor --capture"}) as s:
        s.run(["wl-copy", "hello"])
        proc = s.popen(["kaptor"])
As a command:
    waysession.py [--outputs 1024x768+0+0,...] [--xwayland] [--no-bar] [--config LINE]
                  [--companion PROGRAM]... -- COMMAND ARGS...
runs COMMAND inside the session (as the session's user) and exits with its exit code. A
companion is a program that COMMAND finds beside itself and starts: where COMMAND has to be
copied for the session's user, its companions are copied beside it.
KAPTOR_SWAY_DEBUG=1 keeps sway's debug log (sway.log in the session's folder), and
KAPTOR_KEEP_SESSION=1 keeps that folder after the command.
Every process is started and ended by its own pid.
"""
import argparse
import json
import os
import pwd
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import processes

HERE = os.path.dirname(os.path.abspath(__file__))

# The bus of a session: only the services the test puts into its own folder can be started
# on demand (none of the system's portals, unless a test asks for them).
BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path={socket}</listen>
  <auth>EXTERNAL</auth>
  <servicedir>{services}</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


# Variables that would lead a program to another desktop's display, bus or compositor.
FOREIGN = {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "XAUTHORITY", "SESSION_MANAGER",
           "DBUS_SESSION_BUS_ADDRESS", "SWAYSOCK", "I3SOCK", "HYPRLAND_INSTANCE_SIGNATURE",
           "DESKTOP_SESSION"}


class SessionError(RuntimeError):
    pass


def wait_for(predicate, timeout, what, interval=0.05):
    return processes.wait_for(predicate, timeout, what, SessionError, interval)


class WaySession(processes.Session):
    BAR_ID = "kaptor-bar"

    def __init__(self, outputs=None, bindings=None, xwayland=False, bar=True,
                 extra_config="", keep_dir=False, lang="ja"):
        """outputs: [(width, height, x, y), ...] for the headless outputs, laid out in the
        compositor at (x, y); bindings: {key: sway command} for bindsym lines ("{dir}" in a
        command stands for the session's folder); xwayland: start XWayland (its DISPLAY is in
        env); bar: swaybar as the tray host, True to start it with the session, "later" for
        start_bar() to start it when the test says; lang: the tool's language (KAPTOR_LANG),
        the tests check the Japanese texts unless they ask for "en", None leaves it to the
        locale."""
        self.lang = lang
        self.outputs = outputs or [(1024, 768, 0, 0)]
        self.bindings = bindings or {}
        self.xwayland = xwayland
        self.bar = bar
        self.extra_config = extra_config
        self.keep_dir = keep_dir
        self.procs = {}
        self.logs = []
        self.dir = None
        self.env = None
        self.user = None
        self.runnable_paths = {}

    # -- life --------------------------------------------------------------------------------
    def start(self):
        if os.geteuid() == 0:
            self.user = pwd.getpwnam("nobody")
        else:
            self.user = pwd.getpwuid(os.geteuid())
        self.dir = tempfile.mkdtemp(prefix="kaptor-wl-")
        os.chmod(self.dir, 0o755)
        home = os.path.join(self.dir, "home")
        runtime = os.path.join(self.dir, "runtime")
        services = os.path.join(self.dir, "dbus-services")
        for folder in (home, runtime, services):
            os.makedirs(folder)
        os.chmod(runtime, 0o700)
        self.services = services
        self.own(self.dir)

        # What the tests run with, without anything of the desktop the tests may run in.
        env = {name: value for name, value in os.environ.items()
               if name not in FOREIGN and not name.startswith("XDG_")}
        env.setdefault("LANG", "C.UTF-8")
        env.update({
            "HOME": home,
            "USER": self.user.pw_name,
            "LOGNAME": self.user.pw_name,
            "XDG_RUNTIME_DIR": runtime,
            "XDG_CONFIG_HOME": os.path.join(home, ".config"),
            "XDG_CACHE_HOME": os.path.join(home, ".cache"),
            "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
            "XDG_CURRENT_DESKTOP": "sway",
            "XDG_SESSION_TYPE": "wayland",
            "NO_AT_BRIDGE": "1",
        })
        if self.lang:
            env["KAPTOR_LANG"] = self.lang
        self.env = env
        self._start_bus()
        self._start_sway()

    def stop(self):
        for name in list(self.procs)[::-1]:
            self.end(name)
        for log in self.logs:
            log.close()
        self.logs = []
        if self.dir and not self.keep_dir:
            shutil.rmtree(self.dir, ignore_errors=True)

    # -- processes as the session's user -----------------------------------------------------
    def own(self, path):
        """Gives a file, or a folder and everything in it, to the session's user."""
        if os.geteuid() != 0:
            return
        uid, gid = self.user.pw_uid, self.user.pw_gid
        os.chown(path, uid, gid)
        for root, folders, files in os.walk(path):
            for name in folders + files:
                os.lchown(os.path.join(root, name), uid, gid)

    def user_can_run(self, path):
        """Whether the session's user may run the program at path (asked of the kernel, as the
        folders' modes and access lists say)."""
        if os.geteuid() != 0:
            return os.access(path, os.R_OK | os.X_OK)
        result = subprocess.run(["test", "-r", path, "-a", "-x", path], user=self.user.pw_uid,
                                group=self.user.pw_gid, extra_groups=[])
        return result.returncode == 0

    def runnable(self, path, companions=()):
        """A path at which the session's user can run the program at path: the path itself, or,
        where that user cannot reach it, a copy in the session's folder (beside it the copies of
        companions, programs that it starts from its own folder)."""
        if path in self.runnable_paths:
            return self.runnable_paths[path]
        usable = path
        if not self.user_can_run(path):
            folder = tempfile.mkdtemp(prefix="programs-", dir=self.dir)
            os.chmod(folder, 0o755)
            for program in (path, *companions):
                shutil.copy2(program, folder)
                os.chmod(os.path.join(folder, os.path.basename(program)), 0o755)
            usable = os.path.join(folder, os.path.basename(path))
        self.runnable_paths[path] = usable
        return usable

    def popen(self, argv, env=None, **kwargs):
        """Starts a process as the session's user, in the session's environment (plus env). A
        program named by its path is run from where that user can reach it (runnable)."""
        full = dict(self.env)
        full.update(env or {})
        kwargs.setdefault("stdin", subprocess.DEVNULL)
        kwargs.setdefault("cwd", self.env["HOME"])
        argv = list(argv)
        if os.sep in argv[0]:
            argv[0] = self.runnable(argv[0])
        if os.geteuid() == 0:
            kwargs.update(user=self.user.pw_uid, group=self.user.pw_gid, extra_groups=[])
        return subprocess.Popen(argv, env=full, **kwargs)

    def run(self, argv, env=None, check=True, input=None, timeout=30, text=True):
        """Runs a client to its end; returns its CompletedProcess (stdout and stderr caught)."""
        proc = self.popen(argv, env=env, stdin=subprocess.PIPE if input is not None else
                          subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          text=text)
        try:
            out, err = proc.communicate(input, timeout=timeout)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.communicate()
            raise SessionError("%s did not end within %s s" % (argv[0], timeout))
        result = subprocess.CompletedProcess(argv, proc.returncode, out, err)
        if check and proc.returncode != 0:
            raise SessionError("%s failed (%d): %s" % (" ".join(argv), proc.returncode, err))
        return result

    def spawn(self, name, argv, env=None, stdin=subprocess.DEVNULL):
        """Starts a long-lived part of the session, its output in <name>.log."""
        log = open(os.path.join(self.dir, name + ".log"), "wb")
        self.logs.append(log)
        proc = self.popen(argv, env=env, stdout=log, stderr=log, stdin=stdin)
        self.procs[name] = proc
        return proc

    def end(self, name, timeout=5):
        processes.end_process(self.procs.pop(name, None), timeout)

    def alive(self, name):
        proc = self.procs.get(name)
        return proc is not None and proc.poll() is None

    def log(self, name):
        with open(os.path.join(self.dir, name + ".log"), encoding="utf-8", errors="replace") as f:
            return f.read()

    # -- the bus -----------------------------------------------------------------------------
    def _start_bus(self):
        socket = os.path.join(self.env["XDG_RUNTIME_DIR"], "bus")
        config = os.path.join(self.dir, "bus.conf")
        with open(config, "w") as f:
            f.write(BUS_CONFIG.format(socket=socket, services=self.services))
        self.own(config)
        self.spawn("dbus", ["dbus-daemon", "--nofork", "--nopidfile", "--config-file", config])
        self.env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + socket
        wait_for(lambda: self.call_bus("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                       "org.freedesktop.DBus.GetId") is not None, 20,
                 "the session bus")

    def call_bus(self, destination, path, method, *args):
        """Calls a method on the session bus (gdbus); its printed answer, or None when the call
        failed."""
        result = self.run(["gdbus", "call", "--session", "--dest", destination, "--object-path",
                           path, "--method", method, *args], check=False, timeout=10)
        return result.stdout.strip() if result.returncode == 0 else None

    def name_owned(self, name):
        answer = self.call_bus("org.freedesktop.DBus", "/org/freedesktop/DBus",
                               "org.freedesktop.DBus.NameHasOwner", name)
        return answer == "(true,)"

    def registered_items(self):
        """The StatusNotifierItems the tray host's watcher lists ("<bus name>/<path>")."""
        answer = self.call_bus("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                               "org.freedesktop.DBus.Properties.Get",
                               "org.kde.StatusNotifierWatcher", "RegisteredStatusNotifierItems")
        return re.findall(r"'([^']+)'", answer or "")

    def add_service(self, name, argv):
        """Makes a service startable on demand on the session's bus."""
        path = os.path.join(self.services, name + ".service")
        with open(path, "w") as f:
            f.write("[D-BUS Service]\nName=%s\nExec=%s\n" % (name, " ".join(argv)))
        self.own(path)
        self.call_bus("org.freedesktop.DBus", "/org/freedesktop/DBus",
                      "org.freedesktop.DBus.ReloadConfig")

    # -- the desktop portal -------------------------------------------------------------------
    def start_portal(self, fake=None, wlr=True, fake_args=()):
        """Starts xdg-desktop-portal on the session's bus with the back ends asked for: wlr
        (xdg-desktop-portal-wlr: Screenshot; it needs PipeWire, which is started too) and fake
        (the path of the tests' own back end: Access, GlobalShortcuts; its stdin is a pipe,
        self.fake_portal, and its output goes to fake-portal.log)."""
        portals = os.path.join(self.dir, "portals")
        os.makedirs(portals, exist_ok=True)
        runtime = self.env["XDG_RUNTIME_DIR"]
        self.add_service("org.freedesktop.impl.portal.PermissionStore",
                         ["/usr/libexec/xdg-permission-store"])
        if wlr:
            shutil.copy("/usr/share/xdg-desktop-portal/portals/wlr.portal", portals)
            self.spawn("pipewire", ["pipewire"])
            wait_for(lambda: os.path.exists(os.path.join(runtime, "pipewire-0")), 20, "PipeWire")
            self.spawn("xdpw", ["/usr/libexec/xdg-desktop-portal-wlr"])
            wait_for(lambda: self.name_owned("org.freedesktop.impl.portal.desktop.wlr"), 20,
                     "xdg-desktop-portal-wlr")
        if fake:
            name = "org.freedesktop.impl.portal.desktop.kaptortest"
            with open(os.path.join(portals, "kaptortest.portal"), "w") as f:
                f.write("[portal]\nDBusName=%s\nInterfaces=org.freedesktop.impl.portal.Access;"
                        "org.freedesktop.impl.portal.GlobalShortcuts;\nUseIn=sway\n" % name)
            self.fake_portal = self.spawn("fake-portal", [fake, *fake_args],
                                          stdin=subprocess.PIPE).stdin
            wait_for(lambda: self.name_owned(name), 20, "the tests' portal back end")
        self.own(portals)
        self.spawn("portal", ["/usr/libexec/xdg-desktop-portal"],
                   env={"XDG_DESKTOP_PORTAL_DIR": portals})
        wait_for(lambda: self.name_owned("org.freedesktop.portal.Desktop"), 20,
                 "xdg-desktop-portal")

    def press_shortcut(self, shortcut_id):
        """Has the tests' portal back end press a bound shortcut."""
        self.fake_portal.write(("activate %s\n" % shortcut_id).encode())
        self.fake_portal.flush()

    # -- sway --------------------------------------------------------------------------------
    def _config(self):
        lines = []
        for index, (width, height, x, y) in enumerate(self.outputs, 1):
            lines.append("output HEADLESS-%d resolution %dx%d position %d %d"
                         % (index, width, height, x, y))
        lines.append("xwayland %s" % ("enable" if self.xwayland else "disable"))
        # A session of its own: no wallpaper, no idle locking, no status that changes.
        lines.append("focus_follows_mouse no")
        for key, command in self.bindings.items():
            lines.append("bindsym %s %s" % (key, command.replace("{dir}", self.dir)))
        if self.bar:
            # A status line that never changes (and whose command does not end). A bar for
            # later is one that sway does not start (its command ends at once) until the test
            # starts swaybar for it.
            later = "  swaybar_command true\n" if self.bar == "later" else ""
            lines.append("bar %s {\n  position bottom\n%s"
                         "  status_command sh -c 'echo kaptor-test; exec sleep infinity'\n"
                         "  tray_output *\n}" % (self.BAR_ID, later))
        lines.append(self.extra_config)
        return "\n".join(lines) + "\n"

    def _start_sway(self):
        config = os.path.join(self.dir, "sway.config")
        with open(config, "w") as f:
            f.write(self._config())
        self.own(config)
        env = {"WLR_BACKENDS": "headless", "WLR_RENDERER": "pixman",
               "WLR_LIBINPUT_NO_DEVICES": "1", "WLR_HEADLESS_OUTPUTS": str(len(self.outputs))}
        self.sway_env = env
        # KAPTOR_SWAY_DEBUG=1 keeps sway's (and wlroots') debug log in sway.log.
        debug = ["--debug"] if os.environ.get("KAPTOR_SWAY_DEBUG") else []
        self.spawn("sway", ["sway", *debug, "--config", config], env=env)
        runtime = self.env["XDG_RUNTIME_DIR"]

        def ready():
            if not self.alive("sway"):
                raise SessionError("sway ended at start:\n" + self.log("sway"))
            names = os.listdir(runtime)
            sockets = [n for n in names if n.startswith("sway-ipc.")]
            displays = [n for n in names if n.startswith("wayland-") and not n.endswith(".lock")]
            return (sockets, displays) if sockets and displays else None

        sockets, displays = wait_for(ready, 20, "sway")
        self.env["SWAYSOCK"] = os.path.join(runtime, sockets[0])
        self.env["WAYLAND_DISPLAY"] = displays[0]
        wait_for(lambda: self.run(["swaymsg", "-t", "get_version"], check=False).returncode == 0,
                 20, "sway's IPC")
        wait_for(lambda: len(self.outputs_now()) == len(self.outputs), 20, "sway's outputs")
        if self.bar is True:
            self._wait_bar()
        if self.xwayland:
            self.env["DISPLAY"] = self._xwayland_display()

    def start_bar(self):
        """Starts swaybar, the tray host, for a session made with bar="later"."""
        self.spawn("swaybar", ["swaybar", "-b", self.BAR_ID])
        self._wait_bar()

    def _wait_bar(self):
        wait_for(lambda: self.name_owned("org.kde.StatusNotifierWatcher"), 20,
                 "swaybar's StatusNotifierWatcher")

    def _xwayland_display(self):
        # sway gives its children XWayland's DISPLAY; a child of its own tells it.
        path = os.path.join(self.dir, "display")
        self.swaymsg("exec", "printenv DISPLAY > %s" % path)
        def display():
            if not os.path.exists(path):
                return None
            with open(path) as f:
                return f.read().strip()
        return wait_for(display, 20, "XWayland's DISPLAY")

    def swaymsg(self, *args, type=None):
        """Runs swaymsg; returns its JSON answer."""
        argv = ["swaymsg", "--raw"] + (["-t", type] if type else []) + list(args)
        return json.loads(self.run(argv).stdout)

    def plug_keyboard(self):
        """Keeps a virtual keyboard plugged in until the session ends, as a real seat has one.
        Without it the headless seat has a keyboard only while a wtype runs: clients then bind
        their wl_keyboard when wtype's keyboard appears, and on a busy machine too late for the
        key that wtype sends at once."""
        self.spawn("keyboard", ["wtype", "-s", "86400000"])
        wait_for(lambda: any(i.get("type") == "keyboard"
                             for i in self.swaymsg(type="get_inputs")), 20, "a keyboard")

    def outputs_now(self):
        return [o for o in self.swaymsg(type="get_outputs") if o.get("active")]

    def tree(self):
        return self.swaymsg(type="get_tree")

    def views(self):
        """Every window (tiled or floating) of sway's tree."""
        found = []

        def walk(node):
            if node.get("type") in ("con", "floating_con") and not node.get("nodes") and \
                    not node.get("floating_nodes") and (node.get("app_id") or node.get("window")):
                found.append(node)
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                walk(child)
        walk(self.tree())
        return found

    def focused_view(self):
        return next((v for v in self.views() if v.get("focused")), None)

    def copy(self, data, *args):
        """Puts data (bytes) on the clipboard with wl-copy (args: its options, such as
        ["--type", "image/png"]); returns once it holds the selection."""
        proc = self.popen(["wl-copy", *args], stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL)
        # wl-copy leaves a child of its own behind to serve the data, and ends.
        proc.communicate(data, timeout=20)

    def wait_offered(self, mime_type, timeout=20):
        """Waits until the clipboard offers mime_type (wl-paste --list-types)."""
        wait_for(lambda: mime_type in self.run(["wl-paste", "--list-types"],
                                               check=False).stdout.split(), timeout,
                 "the clipboard to offer " + mime_type)

    def paste(self, *args):
        """What wl-paste gives (bytes); args: its options, such as ["--type", "image/png"]."""
        return self.run(["wl-paste", "--no-newline", *args], text=False).stdout

    def grim(self, path, *args):
        """grim's picture of the screen (all outputs, or as args say) as a PPM file."""
        self.run(["grim", "-t", "ppm", *args, path])
        return path


def parse_outputs(text):
    """"640x480+0+0,320x240+640+120" -> [(640, 480, 0, 0), (320, 240, 640, 120)]"""
    outputs = []
    for part in text.split(","):
        size, x, y = part.split("+")
        width, height = size.split("x")
        outputs.append((int(width), int(height), int(x), int(y)))
    return outputs


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--outputs", default="1024x768+0+0",
                        help="WxH+X+Y of each output, separated by commas")
    parser.add_argument("--xwayland", action="store_true")
    parser.add_argument("--no-bar", action="store_true")
    parser.add_argument("--config", action="append", default=[],
                        help="a line for sway's configuration")
    parser.add_argument("--companion", action="append", default=[],
                        help="a program that COMMAND starts from its own folder")
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    command = args.command[1:] if args.command[:1] == ["--"] else args.command
    if not command:
        parser.error("no command given")
    if "/" in command[0]:
        command[0] = os.path.abspath(command[0])
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    with WaySession(outputs=parse_outputs(args.outputs), xwayland=args.xwayland, lang=None,
                    bar=not args.no_bar, extra_config="\n".join(args.config),
                    keep_dir=bool(os.environ.get("KAPTOR_KEEP_SESSION"))) as session:
        if os.sep in command[0]:
            command[0] = session.runnable(command[0],
                                          [os.path.abspath(c) for c in args.companion])
        proc = session.popen(command, stdin=None)
        code = proc.wait()
        if os.environ.get("KAPTOR_KEEP_SESSION"):
            sys.stderr.write("waysession: kept %s\n" % session.dir)
        return code


if __name__ == "__main__":
    sys.exit(main())
