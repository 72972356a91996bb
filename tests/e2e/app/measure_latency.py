#!/usr/bin/env python3
"""Figures, not a test: how long build/kaptor takes from its start to its icon in the tray, and
from a press of Print (direct mode, JPEG, no sound) to the saved file, on a private display.

    KAPTOR_BUILD_DIR=build python3 tests/e2e/app/measure_latency.py [WxH ...]

Times include starting xdotool for each press (a few milliseconds).
"""
import os
import statistics
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
sys.path.insert(0, HERE)
from xsession import XSession  # noqa: E402
from kaptor_app import KaptorApp, wait_until  # noqa: E402

PRESSES = 20


def measure(size):
    with XSession(tray=True, size=size) as x:
        app = KaptorApp(x, settings={"Capture": {"WavEnabled": "0"}})
        started = time.monotonic()
        app.start()
        start_ms = (time.monotonic() - started) * 1000
        latencies = []
        for _ in range(PRESSES):
            before = len(app.saved_files())
            pressed = time.monotonic()
            app.key("Print")
            wait_until(lambda: len(app.saved_files()) > before, 20, "the file", interval=0.002)
            latencies.append((time.monotonic() - pressed) * 1000)
        app.exit_by_menu()
    print("%-10s start to tray icon %4.0f ms; Print to JPEG file: median %3.0f ms, min %3.0f, "
          "max %3.0f (%d presses)" % (size, start_ms, statistics.median(latencies),
                                      min(latencies), max(latencies), PRESSES))


if __name__ == "__main__":
    for size in sys.argv[1:] or ["1280x800", "1920x1080"]:
        measure(size)
