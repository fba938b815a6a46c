"""tools/install-missing while another process holds apt's lock: it says
so and waits until the lock is let go, and past apt's timeout fails with one
line naming the holder. The locks and the timeout are those of an apt
configuration of the test's own (APT_CONFIG), in a folder of its own, so the
machine's own apt is never held up; apt-get is a stand-in that records how
it was called and whether the lock was free then, and installs nothing."""

import os
import shutil
import subprocess
import sys
import tempfile
import textwrap
import threading
import unittest

# Leaves no bytecode cache of program_test in the source tree.
sys.dont_write_bytecode = True
from program_test import run_tests

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools", "install-missing")
# No Debian package has this name, so the script finds it missing.
ABSENT = "coingame-test-absent-package"
# Each run of the script ends well within this, however busy the machine.
BOUND = 120

# Holds an fcntl lock on the file, as apt and dpkg do, from when it says
# "held" until its input ends.
HOLDER = "import fcntl, sys; lock = open(sys.argv[1], 'a'); fcntl.lockf(lock, fcntl.LOCK_EX); print('held', " \
         "flush=True); sys.stdin.read()"
STAND_IN_APT_GET = """\
    #!/usr/bin/env python3
    import fcntl, os, sys
    with open(os.environ["LOCK"], "a") as lock:
        try:
            fcntl.lockf(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
            state = "free"
        except OSError:
            state = "held"
    with open(os.environ["RECORD"], "a") as record:
        record.write(" ".join(sys.argv[1:]) + ": the lock " + state + "\\n")
    """


@unittest.skipUnless(shutil.which("apt-config") and shutil.which("dpkg-query"), "needs apt and dpkg (Debian)")
class BusyAptTest(unittest.TestCase):
    def setUp(self):
        folder = tempfile.TemporaryDirectory(prefix="coingame-apt-")
        self.addCleanup(folder.cleanup)
        self.folder = folder.name
        for name in ("dpkg", "lists", "archives", "parts", "bin"):
            os.mkdir(os.path.join(self.folder, name))
        self.lock = os.path.join(self.folder, "dpkg", "lock-frontend")
        self.record = os.path.join(self.folder, "record")
        stand_ins = (("apt-get", textwrap.dedent(STAND_IN_APT_GET)),
                     # Where the tests do not run as root, the script asks sudo.
                     ("sudo", '#!/bin/sh\nexec "$@"\n'))
        for name, text in stand_ins:
            path = os.path.join(self.folder, "bin", name)
            with open(path, "w") as script:
                script.write(text)
            os.chmod(path, 0o755)

    def install(self, timeout):
        """Runs the script for the absent package under an apt whose files
        are the test's own and whose lock timeout is that many seconds;
        returns its exit status, its standard error and the stand-in's
        record."""
        config = os.path.join(self.folder, "apt.conf")
        with open(config, "w") as text:
            text.write(f'Dir::State::status "{self.folder}/dpkg/status";\n'
                       f'Dir::State::lists "{self.folder}/lists/";\n'
                       f'Dir::Cache::archives "{self.folder}/archives/";\n'
                       # The machine's own settings are not read.
                       f'Dir::Etc::parts "{self.folder}/parts/";\n'
                       f'DPkg::Lock::Timeout "{timeout}";\n')
        env = dict(os.environ, APT_CONFIG=config, PATH=os.path.join(self.folder, "bin") + os.pathsep +
                   os.environ["PATH"], LOCK=self.lock, RECORD=self.record, LC_ALL="C")
        done = subprocess.run([SCRIPT, "python3", ABSENT], env=env, capture_output=True, text=True, timeout=BOUND)
        record = []
        if os.path.exists(self.record):
            with open(self.record) as lines:
                record = lines.read().splitlines()
        return done.returncode, done.stderr, record

    def hold(self):
        """A process of the test's own, holding the lock; it lets go when its
        input is closed."""
        holder = subprocess.Popen([sys.executable, "-c", HOLDER, self.lock], stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE, text=True)
        self.addCleanup(holder.wait, BOUND)
        self.addCleanup(holder.stdin.close)
        self.addCleanup(holder.stdout.close)
        self.assertEqual(holder.stdout.readline(), "held\n")
        with open(f"/proc/{holder.pid}/comm") as comm:
            return holder, f"process {holder.pid} ({comm.read().strip()}), on {self.lock}"

    def calls(self, timeout):
        return [f"-o DPkg::Lock::Timeout={timeout} update -qq: the lock free",
                f"-o DPkg::Lock::Timeout={timeout} install -y -qq {ABSENT}: the lock free"]

    def test_a_free_lock_is_not_waited_for(self):
        self.assertEqual(self.install(timeout=60), (0, f"installing: {ABSENT}\n", self.calls(60)))

    def test_a_held_lock_is_waited_for_with_a_line_that_says_so_until_it_is_let_go(self):
        holder, held_by = self.hold()
        # Let go a few seconds after the script has started.
        letting_go = threading.Timer(3, holder.stdin.close)
        letting_go.start()
        self.addCleanup(letting_go.cancel)
        self.assertEqual(self.install(timeout=60), (0, f"installing: {ABSENT}\n"
                                                       f"coingame: apt is busy, {held_by}; waiting up to 60 s for it "
                                                       f"to finish\n", self.calls(60)))

    def test_a_lock_held_past_the_timeout_is_one_line_naming_its_holder_and_apt_does_not_run(self):
        _, held_by = self.hold()
        self.assertEqual(self.install(timeout=2), (1, f"installing: {ABSENT}\n"
                                                      f"coingame: apt is busy, {held_by}; waiting up to 2 s for it to "
                                                      f"finish\n"
                                                      f"coingame: apt is still busy after 2 s, {held_by}: let it "
                                                      f"finish, then run this again\n", []))


if __name__ == "__main__":
    run_tests(sys.argv)
