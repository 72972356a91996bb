#!/usr/bin/env python3
"""The clipboard viewer chain under Wine across processes.

clipboard_probe.exe pair joins the chain as the tool does (TWinViewerChain, with the engine's
rule for the next viewer) and then starts a second viewer of ours as its own child, in the
same Wine session, which joins after it and so heads the chain. A copy made by xclip must
reach the first viewer too, which only the second can pass it to. Once the second leaves, the
chain is whole again: the next copy still reaches the first.
"""
import os
import subprocess
import sys
import threading

from processes import wait_for
from xsession import XSession

BUILD = os.environ["KAPTOR_BUILD_DIR"]
HERE = os.path.dirname(os.path.abspath(__file__))
WINE_RUN = os.path.join(HERE, "wine-run")
PROBE = os.path.join(BUILD, "tests", "windows", "clipboard_probe.exe")


def copy(x, text):
    subprocess.run(["xclip", "-selection", "clipboard", "-i"], input=text, env=x.env, check=True)


def main():
    with XSession(wm=False) as x:
        pair = subprocess.Popen([WINE_RUN, PROBE, "pair"], env=x.env, stdin=subprocess.PIPE,
                                stdout=subprocess.PIPE)
        lines = []

        def read():
            for line in pair.stdout:
                lines.append(line.decode().strip())
        reader = threading.Thread(target=read, daemon=True)
        reader.start()
        ours = lambda: lines.count("draw")
        second = lambda: lines.count("second draw")
        try:
            wait_for(lambda: "second joined" in lines, 60, "the second viewer to join")
            before, before_second = ours(), second()
            copy(x, b"one")
            wait_for(lambda: second() > before_second, 30, "the head of the chain told")
            wait_for(lambda: ours() > before, 30, "the change passed on to the first viewer")

            pair.stdin.write(b"drop\n")
            pair.stdin.flush()
            wait_for(lambda: "second left" in lines, 60, "the second viewer to leave")
            before = ours()
            copy(x, b"two")
            wait_for(lambda: ours() > before, 30,
                     "a change reaching the first viewer after the second left")
        finally:
            pair.stdin.close()
            assert pair.wait(timeout=60) == 0
            reader.join(timeout=10)
        assert lines[-1] == "left", lines
    print("viewer chain: a second viewer joined, passed the change on and left")
    return 0


if __name__ == "__main__":
    sys.exit(main())
