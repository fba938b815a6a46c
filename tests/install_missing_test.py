"""tools/install-missing while another process holds apt's lock: it says
so and waits until the lock is let go, and past apt's timeout fails with one
line naming the holder; apt-get failing at a lock taken just before it ran
is run again once the lock is free, and any other failure shows apt's own
errors. The locks and the timeout are those of an apt configuration of the
test's own (APT_CONFIG), in a folder of its own, so the machine's own apt is
never held up; apt-get is a stand-in that records how it was called and
whether the locks were free then, and installs nothing. tests/with-apt-locks
and tests/with-busy-apt are tried over such locks too."""

import os
import shutil
import subprocess
import sys
import tempfile
import textwrap
import threading
import time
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
# Another apt, as the stand-in meets it: it takes the lock, says "held", and
# holds it until the test closes the other end of the pipe it reads.
RIVAL = "import fcntl, os, sys; lock = open(sys.argv[1], 'a'); fcntl.lockf(lock, fcntl.LOCK_EX); print('held', " \
        "flush=True)\nwhile os.read(int(sys.argv[2]), 1): pass"
# Does what the next word of the plan says: "done"; "absent", apt's error for
# a package it does not know; "lock", a rival takes the lists' lock and apt
# fails at it, as apt-get update does without waiting; "503", a rival takes
# the lists' lock and apt fails at the download.
STAND_IN_APT_GET = """\
    #!/usr/bin/env python3
    import fcntl, os, subprocess, sys
    locks = os.environ["LOCKS"].split(os.pathsep)
    def free(path):
        with open(path, "a") as lock:
            try:
                fcntl.lockf(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
                return True
            except OSError:
                return False
    state = "the locks free" if all(free(path) for path in locks) else "a lock held"
    with open(os.environ["RECORD"], "a") as record:
        record.write(" ".join(sys.argv[1:]) + ": " + state + "\\n")
    plan = os.environ["PLAN"]
    outcomes = open(plan).read().split() if os.path.exists(plan) else []
    outcome = outcomes[0] if outcomes else "done"
    with open(plan, "w") as rest:
        rest.write(" ".join(outcomes[1:]))
    if outcome == "done":
        sys.exit(0)
    if outcome == "absent":
        print("E: Unable to locate package " + sys.argv[-1], file=sys.stderr)
        sys.exit(100)
    rival = subprocess.Popen([sys.executable, "-c", os.environ["RIVAL"], locks[1], os.environ["RIVAL_FD"]],
                             pass_fds=[int(os.environ["RIVAL_FD"])], stdin=subprocess.DEVNULL,
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    assert rival.stdout.readline() == "held\\n"
    with open(os.environ["RIVAL_PID"], "w") as pid:
        pid.write(str(rival.pid))
    if outcome == "lock":
        print(f"E: Could not get lock {locks[1]}. It is held by process {rival.pid} (python3)", file=sys.stderr)
        print(f"E: Unable to lock directory {os.path.dirname(locks[1])}/", file=sys.stderr)
    else:
        print("E: Failed to fetch http://deb.debian.org/debian/dists/bookworm/InRelease  503  Service Unavailable",
              file=sys.stderr)
    sys.exit(100)
    """


def apt_folder(test, extra):
    """A folder of the test's own, gone after it, with the folders an apt
    configuration of its own keeps its state and locks in, and `extra`."""
    folder = tempfile.TemporaryDirectory(prefix="coingame-apt-")
    test.addCleanup(folder.cleanup)
    for name in ("dpkg", "lists", "archives", "parts", extra):
        os.mkdir(os.path.join(folder.name, name))
    return folder.name


def hold_lock(test, lock):
    """A process of the test's own, holding `lock` once this returns; it
    lets go when its input is closed, at the test's end at the latest."""
    holder = subprocess.Popen([sys.executable, "-c", HOLDER, lock], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                              text=True)
    test.addCleanup(holder.wait, BOUND)
    test.addCleanup(holder.stdin.close)
    test.addCleanup(holder.stdout.close)
    test.assertEqual(holder.stdout.readline(), "held\n")
    return holder


@unittest.skipUnless(shutil.which("apt-config") and shutil.which("dpkg-query"), "needs apt and dpkg (Debian)")
class BusyAptTest(unittest.TestCase):
    def setUp(self):
        self.folder = apt_folder(self, "bin")
        self.lock = os.path.join(self.folder, "dpkg", "lock-frontend")
        self.lists_lock = os.path.join(self.folder, "lists", "lock")
        self.record = os.path.join(self.folder, "record")
        self.plan = os.path.join(self.folder, "plan")
        self.rival_pid = os.path.join(self.folder, "rival")
        self.rival_end = self.letting_go = None
        self.next_rival()
        self.addCleanup(self.end_rival)
        stand_ins = (("apt-get", textwrap.dedent(STAND_IN_APT_GET)),
                     # Where the tests do not run as root, the script asks sudo.
                     ("sudo", '#!/bin/sh\nexec "$@"\n'))
        for name, text in stand_ins:
            path = os.path.join(self.folder, "bin", name)
            with open(path, "w") as script:
                script.write(text)
            os.chmod(path, 0o755)

    def start(self, timeout, plan=()):
        """Starts the script for the absent package under an apt whose files
        are the test's own and whose lock timeout is that many seconds, the
        stand-in doing what the plan says at each call."""
        config = os.path.join(self.folder, "apt.conf")
        with open(config, "w") as text:
            text.write(f'Dir::State::status "{self.folder}/dpkg/status";\n'
                       f'Dir::State::lists "{self.folder}/lists/";\n'
                       f'Dir::Cache::archives "{self.folder}/archives/";\n'
                       # The machine's own settings are not read.
                       f'Dir::Etc::parts "{self.folder}/parts/";\n'
                       f'DPkg::Lock::Timeout "{timeout}";\n')
        with open(self.plan, "w") as text:
            text.write(" ".join(plan))
        env = dict(os.environ, APT_CONFIG=config, PATH=os.path.join(self.folder, "bin") + os.pathsep +
                   os.environ["PATH"], LOCKS=os.pathsep.join((self.lock, self.lists_lock)), RECORD=self.record,
                   PLAN=self.plan, RIVAL=RIVAL, RIVAL_FD=str(self.rival_end), RIVAL_PID=self.rival_pid, LC_ALL="C")
        script = subprocess.Popen([SCRIPT, "python3", ABSENT], env=env, pass_fds=[self.rival_end],
                                  stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                  text=True)
        self.addCleanup(script.wait, BOUND)
        self.addCleanup(script.stderr.close)
        return script

    def finish(self, script, told=""):
        """The script's exit status, its standard error (after what it had
        told already) and the stand-in's record."""
        told += script.stderr.read()
        status = script.wait(BOUND)
        record = []
        if os.path.exists(self.record):
            with open(self.record) as lines:
                record = lines.read().splitlines()
        return status, told, record

    def install(self, timeout, plan=()):
        return self.finish(self.start(timeout, plan))

    def hold(self):
        """A process of the test's own, holding the lock; it lets go when its
        input is closed."""
        holder = hold_lock(self, self.lock)
        return holder, self.held_by(holder.pid, self.lock)

    @staticmethod
    def held_by(pid, lock):
        with open(f"/proc/{pid}/comm") as comm:
            return f"process {pid} ({comm.read().strip()}), on {lock}"

    def rival(self):
        """What the script names as the holder of the lock that the
        stand-in's rival took."""
        with open(self.rival_pid) as pid:
            return self.held_by(int(pid.read()), self.lists_lock)

    def let_go(self):
        if self.letting_go is not None:
            os.close(self.letting_go)
            self.letting_go = None

    def end_rival(self):
        """Lets the rival go and waits until it, no child of the test's, has
        ended."""
        self.let_go()
        if os.path.exists(self.rival_pid):
            with open(self.rival_pid) as pid:
                stat = f"/proc/{int(pid.read())}/stat"
            os.remove(self.rival_pid)
            deadline = time.monotonic() + BOUND
            while time.monotonic() < deadline:
                try:
                    with open(stat) as fields:
                        if fields.read().rsplit(")", 1)[-1].split()[0] == "Z":
                            break
                except FileNotFoundError:
                    break
                time.sleep(0.05)
        if self.rival_end is not None:
            os.close(self.rival_end)
            self.rival_end = None

    def next_rival(self):
        """Ends any rival, and makes the pipe and a new record for the next
        run of the script: it holds the lock until the write end is closed."""
        self.end_rival()
        if os.path.exists(self.record):
            os.remove(self.record)
        self.rival_end, self.letting_go = os.pipe()

    @staticmethod
    def calls(timeout, updates=1, install=True):
        """The stand-in's record: the update calls, then the install call,
        each made while the locks were free."""
        return ([f"-o DPkg::Lock::Timeout={timeout} update -qq: the locks free"] * updates +
                [f"-o DPkg::Lock::Timeout={timeout} install -y -qq {ABSENT}: the locks free"] * install)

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

    def test_apt_failing_at_a_lock_taken_just_before_it_ran_is_run_again_once_the_lock_is_let_go(self):
        script = self.start(timeout=60, plan=["lock"])
        told = script.stderr.readline() + script.stderr.readline()
        held_by = self.rival()
        self.let_go()
        self.assertEqual(self.finish(script, told),
                         (0, f"installing: {ABSENT}\n"
                             f"coingame: apt is busy, {held_by}; waiting up to 60 s for it to finish\n",
                          self.calls(60, updates=2)))

    def test_a_lock_that_apt_failed_at_still_held_at_the_timeout_is_one_line_naming_its_holder(self):
        self.assertEqual(self.install(timeout=2, plan=["lock"]),
                         (1, f"installing: {ABSENT}\n"
                             f"coingame: apt is busy, {self.rival()}; waiting up to 2 s for it to finish\n"
                             f"coingame: apt is still busy after 2 s, {self.rival()}: let it finish, then run this "
                             f"again\n", self.calls(2, install=False)))

    def test_any_other_failure_shows_apts_own_errors_at_once_whether_a_lock_is_held_or_not(self):
        cases = (("a download that fails while another process holds a lock", ["503"],
                  "E: Failed to fetch http://deb.debian.org/debian/dists/bookworm/InRelease  503  Service "
                  "Unavailable\n", self.calls(60, install=False)),
                 ("a package apt does not know, no lock held", ["done", "absent"],
                  f"E: Unable to locate package {ABSENT}\n", self.calls(60)))
        for name, plan, errors, calls in cases:
            with self.subTest(name):
                self.assertEqual(self.install(timeout=60, plan=plan), (1, f"installing: {ABSENT}\n{errors}", calls))
            self.next_rival()


WITH_APT_LOCKS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "with-apt-locks")
WITH_BUSY_APT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "with-busy-apt")
# The command the tools run: it says which of the locks it finds held by
# another process, what it was told of apt's locking, and ends with status 3.
LOCKS_SEEN = """\
import fcntl, os, subprocess, sys
for path in sys.argv[1:]:
    with open(path, "a") as lock:
        try:
            fcntl.lockf(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
            print(path + ": free")
        except OSError:
            print(path + ": held")
shell = subprocess.run(["apt-config", "shell", "locking", "Debug::NoLocking", "timeout", "DPkg::Lock::Timeout"],
                       capture_output=True, text=True).stdout
print("DPKG_FRONTEND_LOCKED=" + os.environ.get("DPKG_FRONTEND_LOCKED", "") + " " + " ".join(shell.split()))
sys.exit(3)
"""


@unittest.skipUnless(shutil.which("apt-config"), "needs apt (Debian)")
class LockToolsTest(unittest.TestCase):
    """tests/with-apt-locks and tests/with-busy-apt over the locks of an apt
    configuration of the test's own."""

    def setUp(self):
        self.folder = apt_folder(self, "tmp")
        self.frontend, self.dpkg, self.lists, self.archives = (
            os.path.join(self.folder, name) for name in ("dpkg/lock-frontend", "dpkg/lock", "lists/lock",
                                                         "archives/lock"))
        self.config = os.path.join(self.folder, "apt.conf")
        self.env = dict(os.environ, APT_CONFIG=self.config, TMPDIR=os.path.join(self.folder, "tmp"), LC_ALL="C")

    def configure(self, timeout):
        with open(self.config, "w") as text:
            text.write(f'Dir::State::status "{self.folder}/dpkg/status";\n'
                       f'Dir::State::lists "{self.folder}/lists/";\n'
                       f'Dir::Cache::archives "{self.folder}/archives/";\n'
                       f'Dir::Etc::parts "{self.folder}/parts/";\n'
                       f'DPkg::Lock::Timeout "{timeout}";\n')

    def start(self, tool, command=("-c", LOCKS_SEEN)):
        """The tool running the command (Python's), with the lock files as
        its arguments by default."""
        if command[0] == "-c":
            command = (*command, self.frontend, self.dpkg, self.lists, self.archives)
        run = subprocess.Popen([tool, sys.executable, *command], env=self.env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.addCleanup(run.wait, BOUND)
        self.addCleanup(run.stdout.close)
        self.addCleanup(run.stderr.close)
        return run

    @staticmethod
    def finish(run, told=""):
        return run.wait(BOUND), run.stdout.read(), told + run.stderr.read()

    def held(self, *held):
        """The command's report when the given locks are held."""
        return "".join(f"{path}: {'held' if path in held else 'free'}\n"
                       for path in (self.frontend, self.dpkg, self.lists, self.archives))

    def assert_all_free(self):
        self.assertEqual(subprocess.run([sys.executable, "-c", LOCKS_SEEN, self.frontend, self.dpkg, self.lists,
                                         self.archives], env=self.env, capture_output=True, text=True).stdout,
                         self.held() + "DPKG_FRONTEND_LOCKED= timeout='60'\n")

    def test_with_apt_locks_runs_the_command_with_the_locks_held_and_apts_own_locking_off(self):
        self.configure(timeout=60)
        self.assertEqual(self.finish(self.start(WITH_APT_LOCKS)),
                         (3, self.held(self.frontend, self.lists, self.archives) +
                          "DPKG_FRONTEND_LOCKED=1 locking='true' timeout='60'\n", ""))
        self.assert_all_free()
        # Its configuration for the command is gone too.
        self.assertEqual(os.listdir(self.env["TMPDIR"]), [])

    def test_with_apt_locks_waits_for_a_held_lock_and_past_the_timeout_names_its_holder(self):
        # A lock held until the tool says it waits, or all along.
        for timeout, let_go, expected in ((60, True, 3), (2, False, 1)):
            with self.subTest(timeout=timeout):
                self.configure(timeout)
                holder = hold_lock(self, self.lists)
                with open(f"/proc/{holder.pid}/comm") as comm:
                    held_by = f"process {holder.pid} ({comm.read().strip()}), on {self.lists}"
                run = self.start(WITH_APT_LOCKS)
                told = run.stderr.readline()
                if let_go:
                    holder.stdin.close()
                result = self.finish(run, told)
                holder.stdin.close()
                waiting = f"coingame: apt is busy, {held_by}; waiting up to {timeout} s for it to finish\n"
                if let_go:
                    self.assertEqual(result, (3, self.held(self.frontend, self.lists, self.archives) +
                                              f"DPKG_FRONTEND_LOCKED=1 locking='true' timeout='{timeout}'\n",
                                              waiting))
                else:
                    self.assertEqual(result, (1, "", waiting + f"coingame: apt is still busy after {timeout} s, "
                                                           f"{held_by}: let it finish, then run this again\n"))

    def test_with_busy_apt_runs_the_command_with_the_locks_held_by_a_process_it_ends_after(self):
        self.configure(timeout=60)
        self.assertEqual(self.finish(self.start(WITH_BUSY_APT)),
                         (3, self.held(self.frontend, self.dpkg, self.lists) +
                          "DPKG_FRONTEND_LOCKED= timeout='60'\n",
                          "with-busy-apt: apt's locks held for 40 s\n"))
        # Within its 40 s, the holder would still hold them.
        self.assert_all_free()

    def test_with_busy_apt_stopped_stops_the_command_and_ends_the_holder(self):
        self.configure(timeout=60)
        run = self.start(WITH_BUSY_APT, ("-c", f"import os, time; print(os.getpid(), flush=True); "
                                               f"time.sleep({BOUND})"))
        command = int(run.stdout.readline())
        run.terminate()
        self.assertEqual(self.finish(run), (143, "", "with-busy-apt: apt's locks held for 40 s\n"))
        self.assertFalse(os.path.exists(f"/proc/{command}"))
        self.assert_all_free()


if __name__ == "__main__":
    run_tests(sys.argv)
