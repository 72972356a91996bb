"""What the test sessions and drivers share: ending a process of ours by its own pid, waiting
for a condition with a deadline (never for a fixed time), and a session's life as a context."""
import subprocess
import time


def end_process(proc, timeout=5):
    """Ends a process a test started (SIGTERM, then SIGKILL after timeout seconds), by its own
    pid; nothing when it has ended already."""
    if proc is None or proc.poll() is not None:
        return
    proc.terminate()
    try:
        proc.wait(timeout)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


def wait_for(predicate, timeout, what, error=RuntimeError, interval=0.05):
    """Calls predicate until it returns something true, and returns that; raises
    error("timed out waiting for <what>") after timeout seconds."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise error("timed out waiting for " + what)
        time.sleep(interval)


class Session:
    """A test session used as a context: entering starts it, leaving stops it, and a start
    that fails half-way stops what it had started before the error goes on. Subclasses give
    start() and stop(); stop() must cope with a session only partly started."""

    def __enter__(self):
        try:
            self.start()
        except BaseException:
            self.stop()
            raise
        return self

    def __exit__(self, *exc):
        self.stop()
        return False
