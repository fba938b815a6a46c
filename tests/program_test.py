"""End-to-end tests: run the built program with piped standard input and
compare its whole standard output byte for byte."""

import argparse
import atexit
import contextlib
import functools
import io
import os
import re
import select
import shlex
import shutil
import signal
import subprocess
import sys
import sysconfig
import tempfile
import textwrap
import threading
import time
import unittest

PROGRAM = []  # the command that starts the program, emulator first
# The libfaketime preloaded into a run that fakes the clock: the machine's
# own, where Debian's libfaketime puts it, or the one the command line names
# (the target's, for a program run under qemu-user).
MACHINE_FAKETIME_LIBRARY = f"/usr/lib/{sysconfig.get_config_var('MULTIARCH')}/faketime/libfaketime.so.1"
FAKETIME_LIBRARY = [MACHINE_FAKETIME_LIBRARY]
# Whether that library runs on the build machine (natively or under Wine),
# and so may share the state that the tests' own process keeps for it.
FAKETIME_ON_THIS_MACHINE = [True]
# The value of FAKETIME_SHARED for those runs, once made ("" where none
# could be).
FAKETIME_SHARED = []
TEXT_LINE_END = "\n"  # "\r\n" for a Windows program
# Wine now and then fails to start a program at all, whether the machine is
# busy or not (about one start in a thousand here): it writes this line and
# ends with status 1 before the program has run. Its errors of memory stay
# on, and only they, so that such a start is told apart from a fault of the
# game's and started once more; nothing else is ever run again.
WINE_DEBUG = "-all,err+virtual"
WINE_DID_NOT_START = b"failed to map the shared user data"
# What Wine itself writes on a program's standard error now and then while
# the program runs to its end as it should, more often on a busy machine:
# lines of its debug channels (the thread's and process's numbers first),
# its loader's and its debugger's lines, which begin "wine: ", the line of
# the Wayland library that Wine 10's display driver loads where no display
# is set (Debian 13), and its
# debugger's report of a crash elsewhere, from "Unhandled exception:" to the
# host's version. They are set aside before the program's own standard
# error is compared; any other line is the program's. A report's lines are
# known by their shapes, so that a program's line amid one is still caught.
WINE_LINE = re.compile(rb"(?:[0-9a-f]+:)*(?:err|fixme|warn|trace):\w*:|wine: |"
                       rb"error: XDG_RUNTIME_DIR is invalid or not set in the environment\.\r?\n")
CRASH_REPORT_START = re.compile(rb"Unhandled exception: ")
CRASH_REPORT_LINE = re.compile(rb"Unhandled exception: |[ \t]|=>|0x[0-9a-f]+[: ]|[0-9a-f]{8} |(?:Module|PE|ELF)\t|"
                               rb"process  tid|[A-Z][a-z]+(?: [a-z]+)?:\r?\n")
CRASH_REPORT_END = re.compile(rb" +Host version: ")

# A UTF-8 locale, so that the tests prove a pipe gets code page 932 whatever
# locale the machine runs in.
PIPE_ENV = dict(os.environ, LC_ALL="C.UTF-8", WINEDEBUG=WINE_DEBUG)


def cp932(text):
    return text.replace("\n", "\r\n").encode("cp932")


MENU = cp932(
    "どれにしますか？\n"
    "ダブルアップゲーム・・・・・・１を入力\n"
    "数当てゲーム・・・・・・・・・２を入力\n"
    "ダブルアップゲームの説明・・・３を入力\n"
    "数当てゲームの説明・・・・・・４を入力\n"
    "終了・・・・・・・・・・・・・５を入力\n")
LF = b"\r\n"
FAREWELL = cp932("\n終了します。\n\n")
GAME_OVER = cp932("\nコインがなくなってしまった！\nゲームオーバー！\n")
DOUBLE_UP_RULES = cp932(
    "１～１０までの数でダブルアップゲームします。\n"
    "最初は、５枚までしか賭けられませんが、\n"
    "勝てば、勝ちコインをさらに賭けることも出来ます\n"
    "\n"
    "説明を終わるには、何か数字を入力してください。 ")
NUMBER_GUESS_RULES = cp932(
    "ランダムな１～１００までの数を当てるゲームです。\n"
    "数字を聞かれますので、当ててください。\n"
    "外れると、コインが１枚減ります。\n"
    "その数より大きいか小さいかを教えてくれるので\n"
    "もう一度入力してください\n"
    "特定の数だった場合、通常よりも多くのコインをもらえます。\n"
    "\n"
    "通常の数　　　８枚ゲット！\n"
    "ゾロ目　　　２０枚ゲット！！\n"
    "？？？　　１００枚ゲット！！！\n"
    "\n"
    "説明を終わるには、何か数字を入力してください。 ")
STAKE_PROMPT = cp932("かけ金を設定してください（１～５） ")
RIDE_QUESTION = cp932("\n勝ったコインをさらに賭けますか？\nはい　　→　１を入力\nいいえ　→　２を入力 ")
WIN = cp932("当たり！\n")
GUESS_PROMPT = cp932("いくつだと思いますか？ ")
TARGET_IS_LARGER = cp932("もっと大きい\n")
TARGET_IS_SMALLER = cp932("もっと小さい\n")


def menu(balance):
    return cp932(f"コインの枚数 {balance} 枚") + MENU


def question(shown):
    return cp932(f"\nＡはＢより大きいか小さいか？\nＡ ＝ {shown}\n小さいと思うなら１を入力\n大きいと思うなら２を入力 ")


def drawn(number):
    return cp932(f"Ｂ ＝ {number}\n")


def coin_change(signed):
    return cp932(f"\nコインの増減：{signed} 枚\n\n")


# The longest honest run takes a few seconds, under the sanitizers too; a
# run that takes longer fails at once with what it was doing. Under Wine, on
# a machine loaded many times over, a start alone may take tens of seconds:
# there only a hang reaches the bound.
RUN_BOUND = 20
WINE_RUN_BOUND = 600
# How long the Wine server that the tests start stays after the last
# program has ended: long enough to span any pause between two runs, so
# that one server and one start of Wine's services serve a whole test file.
WINE_SERVER_LINGERS = 60


def run(stdin_bytes, clock=None, arguments=(), wrapper=(), **options):
    """Runs the program to its end; with a clock, at that fixed second. A
    wrapper command goes before the program, e.g. to start it with a stream
    closed."""
    command, env = list(wrapper) + PROGRAM + list(arguments), PIPE_ENV
    if clock is not None:
        command, env = at_second(clock, command, env, options.pop("tz", "UTC"))
    return run_command(command, stdin_bytes, env, **options)


def at_second(clock, command, env, tz="UTC"):
    """The command and environment that run a command with the wall clock
    standing still at that second, in that zone; the monotonic clock, which
    Wine waits on, runs on."""
    return command, dict(env, **faked_clock_env(), FAKETIME=f"{clock}", FAKETIME_FMT="%s",
                         FAKETIME_DONT_FAKE_MONOTONIC="1", TZ=tz)


def faked_clock_env():
    """What a run needs to be started with for libfaketime to fake its clock.

    libfaketime keeps a semaphore and shared memory named after the process
    id of the first process it is loaded in (faketime's wrapper, where that
    starts the run), for that process and all it starts; a run killed before
    its end leaves them in /dev/shm, and a later process that gets that id
    could not start. So a run here does not begin with faketime's wrapper,
    and where the library runs on this machine its state is one that a
    process of the tests' own made and keeps for as long as they run:
    nothing is made under a run's id, nor left behind by a process that
    starts another in its place (Wine's loader). The target's libfaketime
    under qemu-user makes its own under the program's id, as its state is
    laid out otherwise there, and takes a leftover of that kind in its
    stride; the keeper (keep_faketime_state) removes what a killed one
    leaves."""
    # The file times that stat() gives are not faked: the shared state is
    # then held only while a process starts.
    env = {"LD_PRELOAD": FAKETIME_LIBRARY[0], "NO_FAKE_STAT": "1"}
    if not FAKETIME_SHARED:
        FAKETIME_SHARED.append(keep_faketime_state(FAKETIME_ON_THIS_MACHINE[0]))
    if FAKETIME_SHARED[0]:
        env["FAKETIME_SHARED"] = FAKETIME_SHARED[0]
    return env


# The keeper's input, once it runs: it is told there the id of each run that
# makes its own state.
KEEPER = []
# The keeper's script: where libfaketime is loaded in it, it prints the names
# of its state. Once its input ends, it removes the state of each run it was
# told of that has ended without removing its own (a run killed), unless that
# id is taken again by then. A run killed with the tests may take a moment to
# go: it waits for them, two seconds at most in all.
KEEPER_SCRIPT = """echo "$FAKETIME_SHARED"
while read -r pid; do runs="$runs $pid"; done
running() {
    state=$(sed -n 's/.*) \\(.\\).*/\\1/p' "/proc/$1/stat" 2>/dev/null)
    [ -n "$state" ] && [ "$state" != Z ]
}
waits=20
for pid in $runs; do
    while [ $waits -gt 0 ] && running "$pid"; do sleep 0.1; waits=$((waits - 1)); done
    running "$pid" || rm -f "/dev/shm/sem.faketime_sem_$pid" "/dev/shm/faketime_shm_$pid"
done
"""


def keep_faketime_state(preloaded):
    """Starts the keeper, a shell that runs until its input ends, when the
    tests have ended (or were killed). Preloaded with libfaketime, it makes
    the library's state under its own id and keeps it; returns the names the
    library gives it, or "" where it made none (a leftover under the shell's
    id, or not preloaded), and each run then makes its own. Bash, as it runs
    the library's clean-up when it exits, which dash leaves out. The shell
    is started by another that leaves it at once, in a session of its own:
    so it is neither the tests' child nor in their process group, and what
    kills the tests with all they started (CTest at its time limit) leaves it
    to see its input end and remove what they leave in /dev/shm."""
    # An asynchronous command's input would be /dev/null: it is handed on
    # through another descriptor.
    preload = 'LD_PRELOAD="$1" FAKETIME=+0 ' if preloaded else ""
    keeper = subprocess.Popen(["sh", "-c", f'exec 3<&0; {preload}bash -c "$2" <&3 3<&- &', "sh",
                               FAKETIME_LIBRARY[0], KEEPER_SCRIPT],
                              stdin=subprocess.PIPE, stdout=subprocess.PIPE, start_new_session=True)
    keeper.wait()
    names = keeper.stdout.readline().decode().strip()
    KEEPER.append(keeper.stdin)

    def stop():
        # Its output ends when it has ended, the state removed.
        keeper.stdin.close()
        select.select([keeper.stdout], [], [], RUN_BOUND)
        keeper.stdout.read()
        keeper.stdout.close()
    atexit.register(stop)
    return names


def clean_up_after(pid):
    """Tells the keeper of a run that makes its own state under its id."""
    KEEPER[0].write(f"{pid}\n".encode())
    KEEPER[0].flush()


def run_command(command, stdin_bytes, env, timeout=None):
    """Runs a command to its end with the given input (None: an empty one),
    its output and standard error captured, and keeps what it was given for
    a report of how it ended. A program that Wine did not start is started
    once more, and the log says so. The lines that Wine wrote on standard
    error are kept apart, in wine_errors. A program that can no longer end
    as it should (see stalled) is stopped at once and reported."""
    timeout = timeout or run_bound(command)

    def run_once():
        with subprocess.Popen(command, stdin=subprocess.DEVNULL if stdin_bytes is None else subprocess.PIPE,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env) as process:
            if KEEPER and "LD_PRELOAD" in env and "FAKETIME_SHARED" not in env:
                clean_up_after(process.pid)
            deadline = time.monotonic() + timeout
            watch = ProgramWatch(process.pid) if not under_wine(command) else None
            given = stdin_bytes
            while True:
                try:
                    stdout, stderr = process.communicate(given, timeout=min(WATCH_INTERVAL, timeout))
                    break
                except subprocess.TimeoutExpired as late:
                    given = None
                    input_closed = process.stdin is None or process.stdin.closed
                    stalled = watch and watch.stalled(input_closed, late.stdout or b"")
                    if not stalled and time.monotonic() < deadline:
                        continue
                    status = process.poll()
                    process.kill()
                    ended = (stalled or "it was still running" if status is None else
                             f"it had ended with exit status {status}, but its output was still held open")
                    raise AssertionError(f"{shlex.join(command)} did not end as it should, given "
                                         f"{shorten(stdin_bytes or b'')}: {ended}"
                                         f"{'' if stalled else f' after {timeout} s'}; its output so far ends "
                                         f"{(late.stdout or b'')[-120:]!r}; standard error: {tail(late.stderr or b'')}")
        return subprocess.CompletedProcess(command, process.returncode, stdout, stderr)

    result = retry_if_wine_did_not_start(command, run_once, lambda result: result.stderr)
    result.stderr, result.wine_errors = program_errors(command, result.stderr)
    result.input, result.env, result.timeout = stdin_bytes, env, timeout
    return result


# How often a running program is looked at.
WATCH_INTERVAL = 0.1
# Reads that a program may make once its input is closed: the pipe's last
# bytes, even one at a time, and the end. Only a program that reads its
# ended input again and again makes more.
READS_AFTER_THE_END = 100000


class ProgramWatch:
    """Tells from the system's record of a running program (Linux's /proc)
    that it will not end as it should, where it is the program itself and
    not Wine: it reads its input again and again after the input has been
    closed, or it pauses after its farewell although its input had ended.
    Where the record cannot be read, nothing is told."""

    def __init__(self, pid):
        self.pid = pid
        self.reads_at_close = None

    def stalled(self, input_closed, output):
        """What the program does that it should not, or None."""
        reads = self.reads()
        if input_closed and self.reads_at_close is None:
            self.reads_at_close = reads
        if reads is not None and self.reads_at_close is not None and \
                reads - self.reads_at_close > READS_AFTER_THE_END:
            return (f"it went on reading its input after the input was closed "
                    f"({reads - self.reads_at_close} reads since)")
        if output.endswith(FAREWELL) and not ended_by_choice(output) and pausing(self.pid):
            return "it pauses after its farewell although its input had ended"
        return None

    def reads(self):
        return reads_made(self.pid)


def ended_by_choice(output):
    """Whether a run whose output ends with the farewell ended by the
    player's quitting or by game over, and not at the end of its input: only
    then does the farewell's pause come."""
    return output.endswith(MENU + LF + FAREWELL) or output.endswith(GAME_OVER + FAREWELL)


def reads_made(pid):
    """How many reads a process has made, each counted when it returns; None
    where not known."""
    try:
        with open(f"/proc/{pid}/io") as record:
            return int(re.search(r"^syscr: (\d+)$", record.read(), re.M).group(1))
    except (OSError, AttributeError):
        return None


def waiting_in(pid):
    """The kernel function a process waits in ("" where not known)."""
    try:
        with open(f"/proc/{pid}/wchan") as wchan:
            return wchan.read()
    except OSError:
        return ""


def pausing(pid):
    """Whether the process is asleep in a timed pause."""
    return "nanosleep" in waiting_in(pid)


def program_errors(command, errors):
    """A run's standard error split into the program's own and, under Wine,
    the lines that Wine wrote."""
    return without_wine_lines(errors) if under_wine(command) else (errors, b"")


def without_wine_lines(errors):
    """Standard error of a run under Wine split into the program's own lines
    and those that Wine wrote."""
    own, wines = [], []
    in_report = False
    for line in errors.splitlines(keepends=True):
        in_report = in_report or CRASH_REPORT_START.match(line) is not None
        if WINE_LINE.match(line) or in_report and CRASH_REPORT_LINE.match(line):
            wines.append(line)
            in_report = in_report and not CRASH_REPORT_END.match(line)
        else:
            own.append(line)
    return b"".join(own), b"".join(wines)


def run_bound(command):
    return WINE_RUN_BOUND if under_wine(command) else RUN_BOUND


def make_wine_prefix_whole(env):
    """Readies the Wine prefix that env names before the first run in it:
    made whole by wineboot, waited for, and served by one Wine server that
    outlives each run. So no run meets a prefix still being made, nor starts
    Wine's services, which would hold its output open after it ends. A
    server already running for the prefix is kept; one started here ends by
    itself a while after the last run."""
    os.makedirs(env.get("WINEPREFIX") or os.path.expanduser("~/.wine"), exist_ok=True)
    # Both hand their output on to what stays running (the server, Wine's
    # services), so they get none of the caller's, which would be held open.
    quiet = dict(env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    # Exit status 2: a server runs already.
    subprocess.run(["wineserver", f"-p{WINE_SERVER_LINGERS}"], **quiet, check=False)
    subprocess.run(["wineboot", "--init"], **quiet, timeout=WINE_RUN_BOUND, check=True)


def under_wine(command):
    return any(os.path.basename(word) in ("wine", "wine64") for word in command)


def retry_if_wine_did_not_start(command, run_once, errors_of):
    """The result of run_once(), or of a second run if Wine said in the first
    that it could not start the program (errors_of(result) is what Wine
    wrote); a second such failure is the result."""
    result = run_once()
    if under_wine(command) and result.returncode == 1 and WINE_DID_NOT_START in errors_of(result):
        print(f"\nWine did not start {shlex.join(command)} ({tail(errors_of(result))}); starting it once more",
              file=sys.stderr, flush=True)
        result = run_once()
    return result


def how_it_ended(result):
    """What a mismatch of the output is reported with: the exit status, the
    standard error and, under Wine, a second run with Wine's errors shown,
    which tells a program that Wine did not start from one that wrote
    nothing."""
    report = [f"exit status {result.returncode}; standard error: {tail(result.stderr)}"]
    if result.wine_errors:
        report.append(f"set aside as Wine's own: {tail(result.wine_errors)}")
    if under_wine(result.args):
        env = dict(result.env, WINEDEBUG="err+all,+loaddll")
        again = run_command(result.args, result.input, env, result.timeout)
        same = "the same output" if again.stdout == result.stdout else f"{len(again.stdout)} bytes of output"
        report.append(f"run again with WINEDEBUG={env['WINEDEBUG']}: {same}, exit status {again.returncode}; "
                      f"standard error: {tail(again.stderr)}; Wine's: {tail(again.wine_errors, 4000)}")
    return "\n".join(report)


def tail(data, size=600):
    if data is None:
        return "not captured"
    if not data:
        return "nothing"
    return repr(data[-size:]) if len(data) <= size else f"... {repr(data[-size:])}"


class ProgramTestCase(unittest.TestCase):
    def assertOutput(self, result, expected, status=0):
        """The whole output and the exit status, or a report of how the run ended."""
        if result.stdout != expected or result.returncode != status:
            report = how_it_ended(result)
            self.assertEqual(result.stdout, expected, report)
            self.assertEqual(result.returncode, status, report)


def wait_for_end(game, what):
    """The program's exit status, once it has ended as it should have; a
    program that waits for input instead, or reads its ended input again and
    again, fails at once."""
    deadline = time.monotonic() + run_bound(PROGRAM)
    watch = ProgramWatch(game.pid)
    while True:
        try:
            return game.wait(timeout=WATCH_INTERVAL)
        except subprocess.TimeoutExpired:
            stalled = not under_wine(PROGRAM) and (watch.stalled(True, b"") or waiting_for_input(game.pid))
            if stalled:
                raise AssertionError(f"the program did not end after {what}: {stalled}")
            if time.monotonic() >= deadline:
                raise AssertionError(f"the program did not end within {run_bound(PROGRAM)} s after {what}")


def waiting_for_input(pid):
    """What a native program waits in when it waits to read a pipe or a
    terminal: the next input, once all it wrote is out (the program writes
    everything before it reads). None while it runs, pauses, writes, polls
    or has ended."""
    where = waiting_in(pid)
    return f"it waits for input ({where})" if re.search(r"pipe_read|pipe_wait|wait_woken", where) else None


@contextlib.contextmanager
def started(stdin=subprocess.PIPE, stdout=subprocess.PIPE):
    """The program, running; ended when the block is left. A failure inside
    the block also says whether the program was still running or how it
    ended, and what it wrote on standard error."""
    with tempfile.TemporaryFile() as errors:
        game = subprocess.Popen(PROGRAM, stdin=stdin, stdout=stdout, stderr=errors, env=PIPE_ENV)
        try:
            yield game
        except AssertionError as failure:
            try:
                ended = f"exit status {game.wait(timeout=1)}"
            except subprocess.TimeoutExpired:
                ended = "it was still running"
            errors.seek(0)
            raise AssertionError(f"{failure}\n{ended}; standard error: {tail(errors.read())}") from None
        finally:
            game.kill()
            game.wait()
            for stream in (game.stdin, game.stdout):
                if stream is not None:
                    stream.close()


def shorten(data):
    return f"{len(data)} bytes starting {data[:40]!r}"


def cpu_seconds(pid):
    """The processor time a running process has used so far."""
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def assert_waits_idle(test, pid, seconds=2):
    """A program waiting for its input must sleep, not spin."""
    before = cpu_seconds(pid)
    time.sleep(seconds)
    used = cpu_seconds(pid) - before
    test.assertLess(used, 0.1 * seconds, f"the waiting program used {used:.2f} s of processor time in {seconds} s")


def needs_faketime(test):
    """Passes over a test, or each test of a class, where no clock can be
    faked; asked when it runs, once the command line has named the program."""
    def check(case):
        if not os.path.exists(FAKETIME_LIBRARY[0]):
            package = " (Debian package faketime)" if FAKETIME_LIBRARY[0] == MACHINE_FAKETIME_LIBRARY else ""
            case.skipTest(f"libfaketime is not installed: {FAKETIME_LIBRARY[0]}{package}")

    if isinstance(test, type):
        set_up = test.setUp

        def checked_set_up(case):
            check(case)
            set_up(case)
        test.setUp = checked_set_up
        return test

    @functools.wraps(test)
    def checked(case, *arguments):
        check(case)
        return test(case, *arguments)
    return checked


class WineStartTest(unittest.TestCase):
    """Only a start that Wine itself reports failed is tried again, once:
    played by a stand-in for Wine that ends each start as it is told."""

    STAND_IN = """#!/bin/sh
    count=$(cat "$0.starts" 2>/dev/null || echo 0)
    echo $((count + 1)) >"$0.starts"
    case $(echo "$OUTCOMES" | cut -d, -f$((count + 1))) in
    no-start) echo "0024:err:virtual:virtual_alloc_first_teb wine: failed to map the shared user data: c0000018" >&2
              exit 1 ;;
    other-error) echo "some other error" >&2; exit 1 ;;
    silent) exit 0 ;;
    play) cat ;;
    esac
    """

    def test_only_a_start_that_wine_reports_failed_is_tried_again_once(self):
        cases = (
            ("no-start,play", b"1\n", 0, 2, True),
            ("no-start,no-start,play", b"", 1, 2, True),
            ("other-error,play", b"", 1, 1, False),
            ("silent,play", b"", 0, 1, False),
            ("play", b"1\n", 0, 1, False),
        )
        for outcomes, output, status, starts, logged in cases:
            with self.subTest(outcomes=outcomes), tempfile.TemporaryDirectory() as folder:
                wine = os.path.join(folder, "wine")
                with open(wine, "w") as script:
                    script.write(textwrap.dedent(self.STAND_IN))
                os.chmod(wine, 0o755)
                log = io.StringIO()
                with contextlib.redirect_stderr(log):
                    result = run_command([wine, "game.exe"], b"1\n", dict(os.environ, OUTCOMES=outcomes))
                with open(wine + ".starts") as count:
                    self.assertEqual((result.stdout, result.returncode, int(count.read())), (output, status, starts))
                self.assertEqual("starting it once more" in log.getvalue(), logged, log.getvalue())


class WineErrorsTest(unittest.TestCase):
    """Under Wine, what Wine wrote on standard error is set aside, each kind
    of its lines; every other line is the program's, also amid Wine's."""

    OWN = b"coingame: unknown option '--colour' (see coingame --help)\r\n"
    STRAY = b"something else\r\n"
    # A crash report of Wine's debugger, cut short where it repeats itself.
    REPORT = (
        b"Unhandled exception: page fault on read access to 0x0000000000000008 in 64-bit code (0x000000017000abcd).\n",
        b"Register dump:\n",
        b" rip:000000017000abcd rsp:000000000021fd20 rbp:0000000000c812d0 eflags:00010206 (  R- --  I   - -P- )\n",
        b" rax:0000000000000007 rbx:0000000000c812d8 rcx:00000002283076c8 rdx:0000000228307120\n",
        b"Stack dump:\n",
        b"0x0000000021fd20:  000000007b60fcfc 0000000000000000\n",
        b"Backtrace:\n",
        b"=>0 0x000000017000abcd in ntdll (+0xabcd) (0x00000000c812d0)\n",
        b"  1 0x0000007b627e49 BaseThreadInitThunk+0x9 in kernel32 (0000000000000000)\n",
        b"0x000000017000abcd ntdll+0xabcd: movl\t0x00000000000008,%eax\n",
        b"Modules:\n",
        b"Module\tAddress\t\t\t\t\tDebug info\tName (13 modules)\n",
        b"PE\t0000000140000000-0000000140021000\tDeferred        coingame\n",
        b"ELF\t00007fbcac0e0000-00007fbcac1a4000\tDeferred        ntdll.so\n",
        b"Threads:\n",
        b"process  tid      prio    name (all IDs are in hex)\n",
        b"00000030 services.exe\n",
        b"\t00000038    0     wine_rpcrt4_server\n",
        b"00000168 (D) C:\\windows\\system32\\services.exe\n",
        b"\t0000016c    0 <== \n",
        b"System information:\n",
        b"    Wine build: wine-8.0 (Debian 8.0~repack-4)\n",
        b"    Platform: x86_64\n",
        b"    Version: Windows 7\n",
        b"    Host system: Linux\n",
        b"    Host version: 6.1.0-28-amd64\n",
    )

    def test_only_the_lines_that_wine_wrote_are_set_aside_and_only_under_wine(self):
        wines = lambda *lines: [(line, True) for line in lines]
        cases = (
            ("a debug channel's line with its thread's number", wines(
                b"0024:err:virtual:virtual_alloc_first_teb wine: failed to map the shared user data: c0000018\n") +
             [(self.OWN, False)]),
            ("a debug channel's line without a number", [(self.OWN, False)] + wines(
                b"err:virtual:virtual_alloc_first_teb wine: failed to map the shared user data: c0000018\n")),
            ("fixme, warn and trace lines with the process's number too", wines(
                b"0030:0034:fixme:ntdll:NtQuerySystemInformation info_class SYSTEM_PERFORMANCE_INFORMATION\n",
                b"0030:0034:warn:seh:dispatch_exception EXCEPTION_WINE_STUB\n",
                b"0030:0034:trace:loaddll:build_module Loaded L\"C:\\windows\\system32\\kernelbase.dll\" at "
                b"000000007B000000: builtin\n") + [(self.OWN, False)]),
            ("the debugger's line", wines(
                b"wine: Unhandled page fault on read access to 0000000000000008 at address 000000017000ABCD "
                b"(thread 008c), starting debugger...\n") + [(self.OWN, False)]),
            ("the loader's lines while the prefix is made", wines(
                b"wine: failed to open L\"C:\\windows\\syswow64\\rundll32.exe\": c0000135\n",
                b"wine: configuration in L\"/tmp/wine\" has been updated.\n") + [(self.OWN, False)]),
            ("the Wayland library's line, where no display is set", wines(
                b"error: XDG_RUNTIME_DIR is invalid or not set in the environment.\n") + [(self.OWN, False)]),
            ("a line of the program's that starts as the Wayland library's",
             [(b"error: XDG_RUNTIME_DIR is the program's\r\n", False)]),
            ("a crash report", [(self.OWN, False)] + wines(*self.REPORT)),
            ("a line of the program's amid a crash report",
             wines(*self.REPORT[:12]) + [(self.OWN, False)] + wines(*self.REPORT[12:])),
            ("a line shaped as a crash report's, but after its end", wines(*self.REPORT) +
             [(b"Register dump:\r\n", False), (b" rip:0\r\n", False)]),
            ("a line shaped as a crash report's, with no report",
             [(b"Backtrace:\r\n", False), (b"  1 0x0\r\n", False)]),
            ("a stray line amid Wine's and the program's",
             wines(b"0024:fixme:ntdll:f x\n") + [(self.STRAY, False), (self.OWN, False)]),
            ("the program's last line, without its end", wines(b"0024:err:seh:f x\n") + [(b"coingame:", False)]),
        )
        for name, lines in cases:
            with self.subTest(name):
                errors = b"".join(line for line, _ in lines)
                own = b"".join(line for line, of_wine in lines if not of_wine)
                set_aside = b"".join(line for line, of_wine in lines if of_wine)
                self.assertEqual(program_errors(["wine", "coingame.exe"], errors), (own, set_aside))
                self.assertEqual(program_errors(["build/coingame"], errors), (errors, b""))


class MenuTest(ProgramTestCase):
    def test_quit_says_farewell_after_the_menu(self):
        result = run(b"5\n")
        self.assertOutput(result, menu(20) + LF + FAREWELL)

    def test_numbers_without_an_entry_and_garbage_show_the_menu_again(self):
        result = run(b"0\r\n6 -1\nabc 1\n\x82\x50\n100")
        self.assertOutput(result, (menu(20) + LF) * 4 + menu(20) + FAREWELL)

    def test_rules_screens_wait_for_any_number(self):
        result = run(b"3\n5\n4\n1\n")
        self.assertOutput(result, menu(20) + LF + DOUBLE_UP_RULES + LF + menu(20) + LF +
                          NUMBER_GUESS_RULES + LF + menu(20) + FAREWELL)


class EndOfInputTest(ProgramTestCase):
    def test_empty_and_closed_input_say_only_farewell(self):
        for name, wrapper in (("empty", ()), ("closed", ("sh", "-c", 'exec "$@" <&-', "sh"))):
            with self.subTest(name):
                self.assertOutput(run(None, wrapper=wrapper), menu(20) + FAREWELL)

    def test_ctrl_z_ends_the_input_mid_line(self):
        result = run(b"3\x1a5\n")
        self.assertOutput(result, menu(20) + LF + DOUBLE_UP_RULES + FAREWELL)

    def test_stake_refusal_is_out_before_its_pause_and_the_run_ends_at_the_next_prompt(self):
        result = run(b"1\n0\n")
        self.assertOutput(result, menu(20) + LF + STAKE_PROMPT + cp932("少なすぎます！\a\n") +
                          STAKE_PROMPT + FAREWELL)


@needs_faketime
class SeededGameTest(ProgramTestCase):
    """At second 1 of 1970 the generator is seeded with 1: the double-up
    game draws 1, 3, 1, 7, 8 and the first number-guessing target is 31."""

    def test_double_up_worked_example_ends_six_coins_up(self):
        result = run(b"1\n2\n2\n1\n1\n2\n", clock=1)
        self.assertOutput(result, menu(20) + LF + STAKE_PROMPT + question(1) + drawn(3) + WIN +
                          RIDE_QUESTION + question(3) + drawn(1) + WIN + RIDE_QUESTION + LF + menu(26) + FAREWELL)

    def test_number_guess_finds_thirty_one(self):
        result = run(b"2\n50\n20\n31\n", clock=1)
        self.assertOutput(result, menu(20) + LF + GUESS_PROMPT + TARGET_IS_SMALLER + GUESS_PROMPT +
                          TARGET_IS_LARGER + GUESS_PROMPT + WIN + coin_change("+6") + menu(26) + FAREWELL)

    def test_losing_every_coin_is_game_over(self):
        result = run(b"2\n" + b"0\n" * 28 + b"31\n5\n", clock=1)
        self.assertOutput(result, menu(20) + LF + (GUESS_PROMPT + TARGET_IS_LARGER) * 28 + GUESS_PROMPT +
                          WIN + coin_change("-20") + GAME_OVER + FAREWELL)

    # One session, line by line: each answer and what the program writes
    # after reading it, up to and including its next prompt.
    SESSION = (
        (None, menu(20)),
        (b"3", LF + DOUBLE_UP_RULES),
        (b"0", LF + menu(20)),
        (b"4", LF + NUMBER_GUESS_RULES),
        (b"-8", LF + menu(20)),
        (b"1", LF + STAKE_PROMPT),
        (b"2", question(1)),
        (b"2", drawn(3) + WIN + RIDE_QUESTION),
        (b"1", question(3)),
        (b"1", drawn(1) + WIN + RIDE_QUESTION),
        (b"2", LF + menu(26)),
        (b"2", LF + GUESS_PROMPT),
        (b"50", TARGET_IS_LARGER + GUESS_PROMPT),
        (b"57", WIN + coin_change("+7") + menu(33)),
    )

    def test_input_ending_at_any_prompt_ends_the_run_with_farewell_only(self):
        answers = [answer for answer, _ in self.SESSION[1:]]
        for count in range(len(self.SESSION)):
            expected = b"".join(output for _, output in self.SESSION[:count + 1]) + FAREWELL
            lines = b"".join(answer + b"\n" for answer in answers[:count])
            endings = {"after a line feed": lines, "after a lone sign": lines + b"-",
                       "after digits without a line feed": lines[:-1] if count else lines}
            for ending, stdin in endings.items():
                with self.subTest(answers=count, ending=ending):
                    result = run(stdin, clock=1)
                    self.assertOutput(result, expected)

    def test_a_clock_past_31_bits_or_before_1970_locally_seeds_with_all_bits_set(self):
        # seed(4294967295) gives 561 first, so the target is 62.
        for clock, tz in ((2147483648, "UTC"), (0, "EST5")):
            with self.subTest(clock=clock, tz=tz):
                result = run(b"2\n62\n", clock=clock, tz=tz)
                self.assertOutput(result, menu(20) + LF + GUESS_PROMPT + WIN + coin_change("+8") +
                                  menu(28) + FAREWELL)


@needs_faketime
class LeftoverClockStateTest(ProgramTestCase):
    """What a run killed before its end leaves in /dev/shm, libfaketime's
    semaphore and shared memory named after the id of its first process,
    does not stop a later run that gets that id. A shell plants them under
    its own id, then becomes the run; the same leftovers stop faketime's
    wrapper, started so."""

    # Records the shell's id and the names it planted, each only where
    # nothing had that name, then starts in its place what follows.
    PLANT = ('record=$1; shift; echo $$ >"$record"; for prefix in $LEFTOVERS; do '
             'if (set -C; : >"/dev/shm/$prefix$$") 2>/dev/null; then echo "/dev/shm/$prefix$$" >>"$record"; fi; '
             'done; exec "$@"')
    LEFTOVERS = (("none", ()),
                 ("a killed run's semaphore and shared memory", ("sem.faketime_sem_", "faketime_shm_")),
                 ("a semaphore alone, from a run killed as it started", ("sem.faketime_sem_",)))

    def planted(self, leftovers, command, env, run_it):
        """Runs run_it(command, environment) with a shell before the command
        that plants the leftovers under its id; returns its result and the
        id, once each was found planted and the planted files are removed."""
        with tempfile.TemporaryDirectory() as folder:
            record = os.path.join(folder, "planted")
            try:
                result = run_it(["sh", "-c", self.PLANT, "sh", record] + command,
                                dict(env, LEFTOVERS=" ".join(leftovers)))
            finally:
                with open(record) as lines:
                    pid, *files = lines.read().split()
                for name in files:
                    os.remove(name)
        self.assertEqual(files, [f"/dev/shm/{prefix}{pid}" for prefix in leftovers], "not all could be planted")
        return result, pid

    def test_a_run_plays_over_the_leftovers_of_a_killed_run_under_its_id_and_leaves_none(self):
        if not shutil.which("faketime"):
            self.skipTest("faketime's wrapper, which these leftovers stop, is not installed (Debian package faketime)")
        names = lambda pid: [f"/dev/shm/{prefix}{pid}" for prefix in ("sem.faketime_sem_", "faketime_shm_")]
        for name, leftovers in self.LEFTOVERS:
            with self.subTest(name):
                if leftovers:
                    wrapper, _ = self.planted(leftovers, ["faketime", "-f", "1", "true"],
                                              dict(os.environ, FAKETIME_FMT="%s"), lambda command, env: subprocess.run(
                                                  command, env=env, capture_output=True, timeout=RUN_BOUND))
                    self.assertNotEqual(wrapper.returncode, 0, "the leftovers did not stop faketime's wrapper")
                    self.assertIn(b": File exists", wrapper.stderr)
                result, pid = self.planted(leftovers, *at_second(1, PROGRAM, PIPE_ENV), lambda command, env:
                                           run_command(command, b"2\n50\n20\n31\n", env))
                self.assertOutput(result, menu(20) + LF + GUESS_PROMPT + TARGET_IS_SMALLER + GUESS_PROMPT +
                                  TARGET_IS_LARGER + GUESS_PROMPT + WIN + coin_change("+6") + menu(26) + FAREWELL)
                if not leftovers:
                    self.assertEqual([name for name in names(pid) if os.path.exists(name)], [])


class CommandLineTest(ProgramTestCase):
    """The same seed and the same input replay a game, whatever the clock."""

    DOUBLE_UP = (b"1\n2\n2\n1\n1\n2\n", menu(20) + LF + STAKE_PROMPT + question(1) + drawn(3) + WIN + RIDE_QUESTION +
                 question(3) + drawn(1) + WIN + RIDE_QUESTION + LF + menu(26) + FAREWELL)
    NUMBER_GUESS = (b"2\n50\n20\n31\n", menu(20) + LF + GUESS_PROMPT + TARGET_IS_SMALLER + GUESS_PROMPT +
                    TARGET_IS_LARGER + GUESS_PROMPT + WIN + coin_change("+6") + menu(26) + FAREWELL)

    def test_seed_one_plays_the_worked_examples(self):
        for arguments in (["--seed=1"], ["-s", "1"]):
            for stdin, expected in (self.DOUBLE_UP, self.NUMBER_GUESS):
                with self.subTest(arguments=arguments, stdin=stdin):
                    result = run(stdin, arguments=arguments)
                    self.assertOutput(result, expected)

    def test_a_negative_seed_is_taken_modulo_two_to_the_32(self):
        # seed(4294967295) gives 561 first, so the target is 62.
        for seed in ("4294967295", "-1"):
            with self.subTest(seed=seed):
                result = run(b"2\n62\n", arguments=[f"--seed={seed}"])
                self.assertOutput(result, menu(20) + LF + GUESS_PROMPT + WIN + coin_change("+8") +
                                  menu(28) + FAREWELL)

    @needs_faketime
    def test_seed_zero_is_a_seed_and_not_the_clock(self):
        # seed(0) gives 346 first, so the target is 47, at any second.
        for clock in (1, 1000000):
            with self.subTest(clock=clock):
                result = run(b"2\n47\n", clock=clock, arguments=["--seed=0"])
                self.assertOutput(result, menu(20) + LF + GUESS_PROMPT + WIN + coin_change("+8") +
                                  menu(28) + FAREWELL)

    def test_encoding_utf8_writes_utf8_to_a_pipe(self):
        result = run(b"", arguments=["--encoding=utf-8"])
        self.assertOutput(result, (f"コインの枚数 20 枚" + MENU.decode("cp932") + FAREWELL.decode("cp932"))
                          .encode("utf-8"))

    USAGE = ("Usage: coingame [--seed=N] [--encoding=auto|cp932|utf-8]\n"
             "A game of chance for coins, in Japanese, played by typing numbers.\n"
             "\n"
             "  -s, --seed=N        draw from seed N (-2147483648 to 4294967295) instead of\n"
             "                      the clock: the same seed and input replay a game\n"
             "      --encoding=E    write the text in cp932 or utf-8 whatever the output\n"
             "                      is; auto (the default) writes code page 932 to files\n"
             "                      and pipes, to a terminal its locale's character set\n"
             "                      if that holds Japanese (UTF-8, Shift_JIS, EUC-JP,\n"
             "                      GB18030...), else UTF-8\n"
             "      --help          show this help and exit\n"
             "      --version       show the version and exit\n")

    def test_help_and_version_answer_without_a_game(self):
        for argument, text in (("--help", self.USAGE), ("--version", f"coingame {project_version()}\n")):
            with self.subTest(argument):
                result = run(b"5\n", arguments=[argument])
                self.assertOutput(result, text_lines(text))
                self.assertEqual(result.stderr, b"")

    def test_a_bad_command_line_is_one_line_on_standard_error_and_status_2(self):
        for arguments, problem in ((["--colour"], "unknown option '--colour'"),
                                   (["--seed=4294967296"], "the seed must be a whole number from -2147483648 to "
                                                           "4294967295, not '4294967296'"),
                                   (["now"], "unexpected argument 'now'")):
            with self.subTest(arguments):
                result = run(b"5\n", arguments=arguments)
                self.assertOutput(result, b"", status=2)
                self.assertEqual(result.stderr, text_lines(f"coingame: {problem} (see coingame --help)\n"))


def text_lines(text):
    """Text as the platform's C library writes it: CR LF line ends on Windows."""
    return text.replace("\n", TEXT_LINE_END).encode("ascii")


def project_version():
    """The version where the project records it, in its build's project() line."""
    with open(os.path.join(os.path.dirname(__file__), "..", "CMakeLists.txt")) as build:
        return re.search(r"project\(coingame VERSION ([0-9.]+)", build.read()).group(1)


def read_until(game, expected):
    """Reads the program's output until it ends with the expected bytes; a
    program that ends, or waits for input with other bytes out, fails at
    once with what it wrote."""
    received = b""
    deadline = time.monotonic() + run_bound(PROGRAM)
    while not received.endswith(expected):
        chunk = read_some(game, deadline)
        if chunk is None:
            raise AssertionError(f"the program waits with {received[-60:]!r} on the pipe, not {expected[-20:]!r}: "
                                 f"{waiting_for_input(game.pid) or 'it did not go on'}")
        if not chunk:
            raise AssertionError(f"the program closed its output after {received[-60:]!r}, not {expected[-20:]!r}")
        received += chunk
    return received


def read_to_end(game):
    """The program's output up to its end, once its input is closed; a
    program that waits for input instead, or reads its closed input on and
    on, fails at once with what it wrote."""
    received = b""
    deadline = time.monotonic() + run_bound(PROGRAM)
    watch = ProgramWatch(game.pid)
    while True:
        chunk = read_some(game, min(deadline, time.monotonic() + WATCH_INTERVAL))
        if chunk == b"":
            return received
        if chunk:
            received += chunk
            continue
        stalled = not under_wine(PROGRAM) and (waiting_for_input(game.pid) or watch.stalled(True, b""))
        if stalled or time.monotonic() >= deadline:
            raise AssertionError(f"the program's output did not end after {received[-60:]!r}: "
                                 f"{stalled or f'not within {run_bound(PROGRAM)} s'}")


def read_some(game, deadline):
    """The program's next bytes, b"" at the end of its output, or None when
    none will come: it waits for input with all it wrote read (as it writes
    everything before it reads), or the run's bound has passed."""
    stream = game.stdout.fileno()
    while time.monotonic() < deadline:
        waiting = not under_wine(PROGRAM) and waiting_for_input(game.pid)
        ready, _, _ = select.select([stream], [], [], 0 if waiting else WATCH_INTERVAL)
        if ready:
            return os.read(stream, 65536)
        if waiting:
            return None
    return None


class PipeTest(ProgramTestCase):
    def test_each_prompt_is_out_before_the_program_waits(self):
        with started() as game:
            self.assertEqual(read_until(game, MENU), menu(20))
            game.stdin.write(b"4\n")
            game.stdin.flush()
            self.assertEqual(read_until(game, NUMBER_GUESS_RULES), LF + NUMBER_GUESS_RULES)
            game.stdin.write(b"1\n")
            game.stdin.flush()
            self.assertEqual(read_until(game, MENU), LF + menu(20))
            game.stdin.close()
            self.assertEqual(read_to_end(game), FAREWELL)
            self.assertEqual(wait_for_end(game, "its input closed"), 0)

    def test_the_pauses_hold_back_what_follows_them(self):
        # Timed from when the text before the pause arrives here, which may be
        # late on a busy machine: only a missing or much shortened pause fails.
        for typed, before, pause in ((b"1\n0\n", cp932("少なすぎます！\a\n"), 1.0), (b"5\n", FAREWELL, 2.0)):
            with self.subTest(pause=pause):
                with started() as game:
                    read_until(game, MENU)
                    game.stdin.write(typed)
                    game.stdin.flush()
                    read_until(game, before)
                    shown = time.monotonic()
                    if pause == 1.0:
                        read_until(game, STAKE_PROMPT)
                    else:
                        wait_for_end(game, "its farewell")
                    self.assertGreaterEqual(time.monotonic() - shown, pause / 2)

    def test_a_reader_that_goes_away_does_not_kill_the_run(self):
        with started() as game:
            game.stdout.close()
            game.stdin.write(b"0\n" * 20000 + b"3\n4\n")
            game.stdin.close()
            self.assertEqual(wait_for_end(game, "its reader went away"), 0)

    def test_a_closed_output_loses_the_bytes_and_the_run_goes_on(self):
        self.assertOutput(run(b"3\n4\n7\n", wrapper=("sh", "-c", 'exec "$@" >&-', "sh")), b"")


class NonBlockingTest(ProgramTestCase):
    """Standard streams that a parent left non-blocking: "would block" means
    "not yet", so nothing is lost and the input does not end early."""

    MENU_PASSES = 20000

    def play(self, nonblocking_input, nonblocking_output):
        """Sends 0 for each menu pass, the last lines half a second later,
        and reads the output only after a second; returns the output."""
        input_read, input_write = os.pipe()
        output_read, output_write = os.pipe()
        os.set_blocking(input_read, not nonblocking_input)
        os.set_blocking(output_write, not nonblocking_output)
        with started(stdin=input_read, stdout=output_write) as game:
            os.close(input_read)
            os.close(output_write)
            received = []
            reader = threading.Thread(target=lambda: (time.sleep(1), received.append(read_all(output_read))))
            reader.start()
            os.write(input_write, b"3\n")
            time.sleep(0.5)
            with open(input_write, "wb") as stream:
                stream.write(b"1\n" + b"0\n" * self.MENU_PASSES)
            self.assertEqual(wait_for_end(game, f"{self.MENU_PASSES} menu passes"), 0)
            reader.join(timeout=run_bound(PROGRAM))
            self.assertFalse(reader.is_alive(), "the output did not end when the program did")
        return received[0]

    def expected(self):
        return (menu(20) + LF + DOUBLE_UP_RULES + LF + (menu(20) + LF) * self.MENU_PASSES + menu(20) +
                FAREWELL)

    def test_every_byte_arrives_in_order_whichever_stream_is_non_blocking(self):
        for nonblocking_input, nonblocking_output in ((False, True), (True, False), (True, True)):
            with self.subTest(input=nonblocking_input, output=nonblocking_output):
                self.assertEqual(self.play(nonblocking_input, nonblocking_output), self.expected())

    def test_a_non_blocking_input_held_open_is_answered_as_it_comes_and_waited_for_asleep(self):
        input_read, input_write = os.pipe()
        os.set_blocking(input_read, False)
        with started(stdin=input_read) as game:
            os.close(input_read)
            self.assertEqual(read_until(game, MENU), menu(20))
            assert_waits_idle(self, game.pid)
            os.write(input_write, b"4\n")
            self.assertEqual(read_until(game, NUMBER_GUESS_RULES), LF + NUMBER_GUESS_RULES)
            os.close(input_write)
            self.assertEqual(read_to_end(game), FAREWELL)
            self.assertEqual(wait_for_end(game, "its input closed"), 0)

    def test_the_streams_stay_non_blocking(self):
        input_read, input_write = os.pipe()
        output_read, output_write = os.pipe()
        for fd in (input_read, output_write):
            os.set_blocking(fd, False)
        os.close(input_write)
        subprocess.run(PROGRAM, stdin=input_read, stdout=output_write, env=PIPE_ENV, timeout=run_bound(PROGRAM))
        self.assertFalse(os.get_blocking(input_read))
        self.assertFalse(os.get_blocking(output_write))
        for fd in (input_read, output_read, output_write):
            os.close(fd)


def read_all(fd):
    with open(fd, "rb") as stream:
        return stream.read()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--emulator", default="")
    parser.add_argument("--faketime-library", default="",
                        help="the libfaketime preloaded to fake the clock: by default the machine's own; under "
                             "qemu-user, the target's")
    parser.add_argument("--wine-prefix-only", action="store_true",
                        help="make the Wine prefix whole, as before the tests, and run no test")
    options, rest = parser.parse_known_args()
    PROGRAM.extend(shlex.split(options.emulator.replace(";", " ")) + [options.program])
    if options.faketime_library:
        FAKETIME_LIBRARY[0] = options.faketime_library
    FAKETIME_ON_THIS_MACHINE[0] = not options.emulator or under_wine(PROGRAM)
    if options.program.endswith(".exe"):
        global TEXT_LINE_END
        TEXT_LINE_END = "\r\n"
    if under_wine(PROGRAM):
        make_wine_prefix_whole(PIPE_ENV)
    if not options.wine_prefix_only:
        run_tests([sys.argv[0]] + rest)


# The exit status that tells CTest a suite was passed over (its tests'
# SKIP_RETURN_CODE).
PASSED_OVER = 77


def run_tests(argv):
    """Runs the tests of the script that was started and ends the process:
    status 0 when every test passed, 1 when one failed, and where all ran
    passed but some were passed over for what this machine lacks, each is
    named with its reason and the status is PASSED_OVER."""
    result = unittest.main(argv=argv, verbosity=2, exit=False).result
    if not result.wasSuccessful():
        sys.exit(1)
    if result.skipped:
        print("\npassed over:", file=sys.stderr)
        for test, reason in result.skipped:
            print(f"  {test.id()}: {reason}", file=sys.stderr)
        sys.exit(PASSED_OVER)
    sys.exit(0)


if __name__ == "__main__":
    main()
