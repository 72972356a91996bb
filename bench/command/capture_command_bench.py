#!/usr/bin/env python3
"""Capture command benchmark: `kaptor --capture` against a press of Print, on a private display.

    KAPTOR_BUILD_DIR=build-bench python3 bench/command/capture_command_bench.py [rounds] [WxH]

A running Kaptor (direct mode, JPEG, no sound) on an Xvfb with openbox and trayer of its own.
Each round starts either the command or `xdotool key Print` (in random order, so that a load
that comes and goes falls on both alike) and times:
  own part   from the start of the process to its end: for the command that is its start, the
             connection, the request and the answer that the tool took it; for xdotool its
             start and the key press it sends
  to file    from the start of the process until the saved file is on disk
and, as the floor of any command, the start and end of /bin/true. Prints the medians with the
middle half of the rounds, and the command's own part against its target of 10 ms.
"""
import os
import random
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e", "app"))
from xsession import XSession  # noqa: E402
from kaptor_app import KaptorApp, wait_until  # noqa: E402

TARGET_MS = 10.0


def spawn_and_wait(argv, env):
    """Starts argv with posix_spawn (no fork of this interpreter) and waits for its end;
    returns (start time, end time, exit code)."""
    started = time.monotonic()
    pid = os.posix_spawnp(argv[0], argv, env)
    _, status = os.waitpid(pid, 0)
    return started, time.monotonic(), os.waitstatus_to_exitcode(status)


def wait_for_file(app, count):
    wait_until(lambda: len(app.saved_files()) >= count, 20, "the saved file", interval=0.0005)
    return time.monotonic()


def spread(values):
    """Median and the middle half, in milliseconds."""
    values = sorted(values)
    quarter = len(values) // 4
    return "%6.1f ms  (middle half %5.1f .. %5.1f)" % (
        statistics.median(values), values[quarter], values[-1 - quarter])


def measure(rounds, size):
    with XSession(tray=True, size=size) as x:
        app = KaptorApp(x, settings={"Capture": {"WavEnabled": "0"}})
        app.start()
        env = app.env()
        times = {"command own": [], "command to file": [], "Print own": [], "Print to file": [],
                 "/bin/true": []}
        order = ["command", "Print"] * rounds
        random.shuffle(order)
        for kind in order:
            before = len(app.saved_files())
            argv = [app.exe, "--capture"] if kind == "command" else ["xdotool", "key", "Print"]
            started, ended, code = spawn_and_wait(argv, env)
            if code != 0:
                raise SystemExit("%s ended with %d" % (" ".join(argv), code))
            saved = wait_for_file(app, before + 1)
            times[kind + " own"].append((ended - started) * 1000)
            times[kind + " to file"].append((saved - started) * 1000)
            started, ended, _ = spawn_and_wait(["/bin/true"], env)
            times["/bin/true"].append((ended - started) * 1000)
        app.exit_by_menu()

    print("%s, %d rounds each" % (size, rounds))
    for name in ("command own", "command to file", "Print own", "Print to file", "/bin/true"):
        print("  %-16s %s" % (name, spread(times[name])))
    median = statistics.median(times["command own"])
    print("  kaptor --capture own part: median %.1f ms, target at most %.0f ms: %s"
          % (median, TARGET_MS, "met" if median <= TARGET_MS else "MISSED"))


if __name__ == "__main__":
    rounds = int(sys.argv[1]) if len(sys.argv) > 1 else 40
    for size in sys.argv[2:] or ["1920x1080"]:
        measure(rounds, size)
