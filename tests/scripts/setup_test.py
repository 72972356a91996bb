#!/usr/bin/env python3
"""scripts/setup against stand-ins of dpkg-query, apt-get and sudo: which packages count as
installed, and that a package lock held by another program is waited for, not failed on.

    setup_test.py [unittest names...]
"""
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

# dpkg-query -W -f='${Status}' NAME: the status of the table's package, or "not found".
DPKG_QUERY = """#!/bin/sh
for last; do :; done
line="$(grep "^$last=" "$FAKE_DIR/status")" || { echo "no packages found matching $last" >&2; exit 1; }
printf '%s' "${line#*=}"
"""

# apt-get: notes its arguments; fails with apt's lock message while the file "locked" holds a
# count above 0, one less each time.
APT_GET = """#!/bin/sh
echo "$*" >> "$FAKE_DIR/apt-get.calls"
count="$(cat "$FAKE_DIR/locked" 2>/dev/null || echo 0)"
if [ "$count" -gt 0 ]; then
    echo $((count - 1)) > "$FAKE_DIR/locked"
    echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (apt-get)" >&2
    echo "E: Unable to lock directory /var/lib/apt/lists/" >&2
    exit 100
fi
"""

SUDO = """#!/bin/sh
[ "$1" = -n ] && shift
exec "$@"
"""

STATUS = {
    "plain": "install ok installed",
    "pending": "install ok triggers-pending",
    "awaited": "install ok triggers-awaited",
    "held": "hold ok installed",
    "half": "install ok half-installed",
    "unpacked": "install ok unpacked",
    "broken": "install reinstreq half-installed",
    "removed": "deinstall ok config-files",
}


class SetupTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="kaptor-setup-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        scripts = os.path.join(self.dir, "scripts")
        self.bin = os.path.join(self.dir, "bin")
        os.makedirs(scripts)
        os.makedirs(self.bin)
        self.setup = os.path.join(scripts, "setup")
        shutil.copy2(os.path.join(ROOT, "scripts", "setup"), self.setup)
        for name, text in (("dpkg-query", DPKG_QUERY), ("apt-get", APT_GET), ("sudo", SUDO)):
            path = os.path.join(self.bin, name)
            with open(path, "w") as f:
                f.write(text)
            os.chmod(path, stat.S_IRWXU)
        with open(os.path.join(self.dir, "status"), "w") as f:
            f.writelines("%s=%s\n" % item for item in STATUS.items())

    def run_setup(self, packages, locked=0, timeout="30"):
        with open(os.path.join(os.path.dirname(self.setup), "packages.txt"), "w") as f:
            f.write("# a comment\n\n" + "\n".join(packages) + "\n")
        with open(os.path.join(self.dir, "locked"), "w") as f:
            f.write("%d\n" % locked)
        env = dict(os.environ, PATH=self.bin + os.pathsep + os.environ["PATH"],
                   FAKE_DIR=self.dir, KAPTOR_APT_LOCK_TIMEOUT=timeout)
        result = subprocess.run(["bash", self.setup], env=env, capture_output=True, text=True,
                                timeout=60)
        calls = []
        calls_path = os.path.join(self.dir, "apt-get.calls")
        if os.path.exists(calls_path):
            with open(calls_path) as f:
                calls = f.read().splitlines()
            os.remove(calls_path)
        return result, calls

    def test_installed_states_are_left_alone_and_the_rest_is_installed(self):
        cases = [
            # (packages, what apt-get is asked to install, or None for no call)
            (["plain", "pending", "awaited", "held"], None),
            (["plain", "half", "pending", "unpacked"], "half unpacked"),
            (["broken", "removed", "unknown", "plain"], "broken removed unknown"),
        ]
        for packages, installed in cases:
            with self.subTest(packages=packages):
                result, calls = self.run_setup(packages)
                self.assertEqual(result.returncode, 0, result.stderr)
                if installed is None:
                    self.assertEqual(calls, [])
                    continue
                self.assertEqual(len(calls), 2, calls)
                self.assertTrue(calls[0].endswith(" update -q"), calls)
                self.assertTrue(calls[1].endswith(
                    " install -y -q --no-install-recommends " + installed), calls)

    def test_a_held_package_lock_is_waited_for(self):
        result, calls = self.run_setup(["half"], locked=2)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual([c.split()[-2:] for c in calls],
                         [["update", "-q"]] * 3 + [["--no-install-recommends", "half"]])
        for call in calls:
            self.assertTrue(call.startswith("-o DPkg::Lock::Timeout=30 "), call)
        self.assertEqual(result.stderr.count("waiting for another program's package lock"), 1,
                         result.stderr)
        self.assertNotIn("Could not get lock", result.stderr)

    def test_a_lock_held_past_the_timeout_fails_with_apts_message(self):
        result, calls = self.run_setup(["half"], locked=1000, timeout="0")
        self.assertNotEqual(result.returncode, 0)
        self.assertEqual(len(calls), 1, calls)
        self.assertIn("Could not get lock /var/lib/apt/lists/lock", result.stderr)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]] + sys.argv[1:], verbosity=2)
