"""Plays the built program on a real pseudo-terminal: the text arrives in the
encoding the terminal's locale calls for, each prompt is on the screen before
the program waits, the pauses after a refused stake and before the end are
real, and a program waiting for the typing sleeps."""

import os
import select
import shutil
import subprocess
import sys
import tempfile
import termios
import time
import unittest

# Leaves no bytecode cache of program_test in the source tree.
sys.dont_write_bytecode = True
from program_test import (FAREWELL, PROGRAM, WATCH_INTERVAL, ProgramWatch, assert_waits_idle, cp932, main, pausing,
                          reads_made, wait_for_end, waiting_for_input, waiting_in)

# Locales that glibc ships no ready copy of, made once for this file's tests.
LOCALES = tempfile.mkdtemp(prefix="coingame-locales-")


def setUpModule():
    for name, charmap, source in (("ja_JP.SJIS", "SHIFT_JIS", "ja_JP"), ("ja_JP.eucJP", "EUC-JP", "ja_JP"),
                                  ("ja_JP.UTF-8", "UTF-8", "ja_JP"), ("zh_CN.GB18030", "GB18030", "zh_CN"),
                                  ("en_US.ISO-8859-1", "ISO-8859-1", "en_US")):
        subprocess.run(["localedef", "--no-warnings=ascii", "-f", charmap, "-i", source,
                        os.path.join(LOCALES, name)], check=True)


def tearDownModule():
    shutil.rmtree(LOCALES)


NO_LOCALE = {}
C_UTF8 = {"LANG": "C.UTF-8"}
SHIFT_JIS = {"LOCPATH": LOCALES, "LANG": "ja_JP.SJIS"}
EUC_JP = {"LOCPATH": LOCALES, "LANG": "ja_JP.eucJP"}
JAPANESE_UTF8 = {"LOCPATH": LOCALES, "LANG": "ja_JP.UTF-8"}
GB18030 = {"LOCPATH": LOCALES, "LANG": "zh_CN.GB18030"}
LATIN1 = {"LOCPATH": LOCALES, "LANG": "en_US.ISO-8859-1"}


class Terminal:
    """The program with its standard streams on the slave side of a
    pseudo-terminal that passes the output through unchanged and does not
    echo the typing. One of the two streams may be a pipe instead."""

    def __init__(self, locale, blocking=True, arguments=(), pipe=None):
        self.master, slave = os.openpty()
        os.set_blocking(slave, blocking)
        attributes = termios.tcgetattr(slave)
        attributes[1] &= ~termios.OPOST
        attributes[3] &= ~termios.ECHO
        termios.tcsetattr(slave, termios.TCSANOW, attributes)
        env = {key: value for key, value in os.environ.items()
               if not key.startswith("LC_") and key not in ("LANG", "LANGUAGE", "LOCPATH")}
        env.update(locale)
        stdin = stdout = slave
        self.reader = self.writer = self.master
        if pipe == "input":
            stdin, self.writer = os.pipe()
        elif pipe == "output":
            self.reader, stdout = os.pipe()
        self.game = subprocess.Popen(PROGRAM + list(arguments), stdin=stdin, stdout=stdout, env=env, close_fds=True)
        for fd in {slave, stdin, stdout}:
            os.close(fd)
        self.screen = b""
        self.cursor = 0
        self.arrived = time.monotonic()
        # The terminal hands the typing on to the program's read a moment
        # after it was written: the program waits for more only once it has
        # read since.
        self.reads_at_typing = None
        # Once the input pipe is closed: whether it is read on and on.
        self.closed_input = None

    def wait_for(self, expected, timeout=10):
        """Reads until the expected bytes are on the screen after what the
        last wait found; returns the bytes up to them and the moment they
        arrived. A program that ends or waits for the typing with other
        bytes on the screen fails at once (it writes everything before it
        reads)."""
        deadline = time.monotonic() + timeout
        while expected not in self.screen[self.cursor:]:
            waiting = self.waiting_for_more()
            ready, _, _ = select.select([self.reader], [], [], 0 if waiting else WATCH_INTERVAL)
            if not ready and (waiting or time.monotonic() >= deadline):
                raise AssertionError(f"the screen shows {self.screen[-80:]!r}, not {expected[-40:]!r}: "
                                     f"{waiting or 'nothing more came'}")
            if ready:
                try:
                    self.screen += os.read(self.reader, 65536)
                except OSError:
                    raise AssertionError(f"the program ended with {self.screen[-80:]!r} on the screen, "
                                         f"not {expected[-40:]!r}") from None
                self.arrived = time.monotonic()
        end = self.screen.index(expected, self.cursor) + len(expected)
        shown, self.cursor = self.screen[self.cursor:end], end
        return shown, self.arrived

    def waiting_for_more(self):
        """What the program waits in, where it waits for typing after it read
        all that was typed; None otherwise. A program that polls here polls
        for the typing: its output is read as it comes."""
        where = waiting_in(self.game.pid)
        waiting = waiting_for_input(self.game.pid) or ("poll" in where and f"it polls for input ({where})")
        reads = reads_made(self.game.pid)
        read_on = self.closed_input and self.closed_input.stalled(True, b"")
        if read_on:
            return read_on
        if self.reads_at_typing is not None and (reads is None or reads <= self.reads_at_typing):
            return None
        return waiting

    def type(self, line):
        self.reads_at_typing = reads_made(self.game.pid)
        os.write(self.writer, line + b"\n")

    def end_input(self):
        """Ctrl+D on the terminal, or the end of the pipe."""
        self.reads_at_typing = reads_made(self.game.pid)
        if self.writer == self.master:
            os.write(self.master, b"\x04")
        else:
            os.close(self.writer)
            self.writer = None
            self.closed_input = ProgramWatch(self.game.pid)

    def close(self):
        self.game.kill()
        self.game.wait()
        for fd in {self.master, self.reader, self.writer} - {None}:
            os.close(fd)


def utf8(text):
    return text.replace("\n", "\r\n").encode("utf-8")


def code_for_code(charset):
    """The texts in another character set, code for code from their code
    page 932 bytes as Shift_JIS reads them (～ is the wave dash there)."""
    return lambda text: cp932(text).decode("shift_jis").encode(charset)


class TerminalTest(unittest.TestCase):
    def setUp(self):
        self.terminal = None

    def tearDown(self):
        if self.terminal:
            self.terminal.close()

    def start(self, locale, encode, **options):
        if self.terminal:
            self.terminal.close()
        self.terminal = Terminal(locale, **options)
        shown, _ = self.terminal.wait_for(encode("終了・・・・・・・・・・・・・５を入力\n"))
        self.assertEqual(shown, encode("コインの枚数 20 枚どれにしますか？\n"
                                       "ダブルアップゲーム・・・・・・１を入力\n"
                                       "数当てゲーム・・・・・・・・・２を入力\n"
                                       "ダブルアップゲームの説明・・・３を入力\n"
                                       "数当てゲームの説明・・・・・・４を入力\n"
                                       "終了・・・・・・・・・・・・・５を入力\n"))
        return self.terminal

    def end(self, encode):
        self.terminal.end_input()
        self.terminal.wait_for(encode("\n終了します。\n\n"))
        self.assertFalse(pausing(self.terminal.game.pid), "the program pauses after its farewell, its input ended")
        self.assertEqual(wait_for_end(self.terminal.game, "its input ended"), 0)

    def test_each_terminal_gets_its_locales_character_set_when_it_holds_the_texts(self):
        # A locale that cannot show Japanese at all says nothing of the
        # terminal, and nearly every terminal behind one decodes UTF-8. A
        # full-width digit typed in the terminal's set is no number.
        for name, locale, encode in (("no locale at all", NO_LOCALE, utf8), ("LANG=C", {"LANG": "C"}, utf8),
                                     ("LC_ALL=POSIX", {"LC_ALL": "POSIX"}, utf8), ("Latin-1", LATIN1, utf8),
                                     ("C.UTF-8", C_UTF8, utf8), ("ja_JP.UTF-8", JAPANESE_UTF8, utf8),
                                     ("ja_JP.SJIS", SHIFT_JIS, cp932), ("ja_JP.eucJP", EUC_JP, code_for_code("euc_jp")),
                                     ("zh_CN.GB18030", GB18030, code_for_code("gb18030"))):
            with self.subTest(name):
                terminal = self.start(locale, encode, arguments=["--seed=1"])
                terminal.type(b"1")
                shown, _ = terminal.wait_for(encode("かけ金を設定してください（１～５） "))
                self.assertEqual(shown, encode("\nかけ金を設定してください（１～５） "))
                terminal.type(encode("２"))
                terminal.type(b"2")
                shown, _ = terminal.wait_for(encode("Ａ ＝ "))
                self.assertEqual(shown, encode("\nＡはＢより大きいか小さいか？\nＡ ＝ "))
                self.end(encode)

    def test_the_output_decides_when_only_one_stream_is_a_terminal(self):
        for pipe, encode in (("input", utf8), ("output", cp932)):
            with self.subTest(pipe=pipe):
                self.start(C_UTF8, encode, pipe=pipe)
                self.terminal.type(b"3")
                self.terminal.wait_for(encode("説明を終わるには、何か数字を入力してください。 "))
                self.end(encode)

    def test_an_encoding_option_overrides_the_terminals_own(self):
        for locale, arguments, encode in ((C_UTF8, ["--encoding=cp932"], cp932),
                                          (SHIFT_JIS, ["--encoding=utf-8"], utf8)):
            with self.subTest(locale=locale, arguments=arguments):
                self.start(locale, encode, arguments=arguments)
                self.end(encode)

    def test_the_farewell_pause(self):
        terminal = self.start(C_UTF8, utf8)
        terminal.type(b"4")
        terminal.wait_for(utf8("？？？　　１００枚ゲット！！！\n\n説明を終わるには、何か数字を入力してください。 "))
        terminal.type(b"0")
        terminal.wait_for(utf8("\nコインの枚数 20 枚どれにしますか？\n"))
        terminal.wait_for(utf8("終了・・・・・・・・・・・・・５を入力\n"))
        terminal.type(b"5")
        _, farewell = terminal.wait_for(utf8("\n\n終了します。\n\n"))
        self.assertEqual(wait_for_end(terminal.game, "its farewell"), 0)
        self.assertGreaterEqual(time.monotonic() - farewell, 1.9)

    def test_the_refusal_pause_in_code_page_932(self):
        terminal = self.start(SHIFT_JIS, cp932)
        terminal.type(b"1")
        terminal.wait_for(cp932("\nかけ金を設定してください（１～５） "))
        terminal.type(b"0")
        _, refused = terminal.wait_for(cp932("少なすぎます！\a\n"))
        _, asked_again = terminal.wait_for(cp932("かけ金を設定してください（１～５） "))
        self.assertGreaterEqual(asked_again - refused, 0.9)
        terminal.end_input()
        terminal.wait_for(FAREWELL)
        self.assertEqual(wait_for_end(terminal.game, "its input ended"), 0)

    def test_a_non_blocking_terminal_waits_for_the_typing_asleep(self):
        terminal = self.start(C_UTF8, utf8, blocking=False)
        assert_waits_idle(self, terminal.game.pid)
        terminal.type(b"3")
        terminal.wait_for(utf8("説明を終わるには、何か数字を入力してください。 "))
        time.sleep(0.5)
        terminal.type(b"0")
        terminal.wait_for(utf8("終了・・・・・・・・・・・・・５を入力\n"))
        self.end(utf8)


if __name__ == "__main__":
    main()
