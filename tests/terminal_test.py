"""Plays the built program on a real pseudo-terminal: the text arrives in the
terminal's encoding, each prompt is on the screen before the program waits,
and the pauses after a refused stake and before the end are real."""

import os
import select
import subprocess
import termios
import time
import unittest

from program_test import FAREWELL, PROGRAM, cp932, main



class Terminal:
    """The program on the slave side of a pseudo-terminal that passes its
    output through unchanged and does not echo the typing."""

    def __init__(self, lang, blocking=True, arguments=()):
        self.master, slave = os.openpty()
        os.set_blocking(slave, blocking)
        attributes = termios.tcgetattr(slave)
        attributes[1] &= ~termios.OPOST
        attributes[3] &= ~termios.ECHO
        termios.tcsetattr(slave, termios.TCSANOW, attributes)
        env = {key: value for key, value in os.environ.items() if not key.startswith("LC_")}
        env["LANG"] = lang
        self.game = subprocess.Popen(PROGRAM + list(arguments), stdin=slave, stdout=slave, env=env, close_fds=True)
        os.close(slave)
        self.screen = b""
        self.cursor = 0
        self.arrived = time.monotonic()

    def wait_for(self, expected, timeout=10):
        """Reads until the expected bytes are on the screen after what the
        last wait found; returns the bytes up to them and the moment they
        arrived."""
        deadline = time.monotonic() + timeout
        while expected not in self.screen[self.cursor:]:
            ready, _, _ = select.select([self.master], [], [], max(deadline - time.monotonic(), 0))
            if not ready:
                raise AssertionError(f"the screen shows {self.screen[-80:]!r}, not {expected[-40:]!r}")
            self.screen += os.read(self.master, 65536)
            self.arrived = time.monotonic()
        end = self.screen.index(expected, self.cursor) + len(expected)
        shown, self.cursor = self.screen[self.cursor:end], end
        return shown, self.arrived

    def type(self, line):
        os.write(self.master, line + b"\n")

    def close(self):
        self.game.kill()
        self.game.wait()
        os.close(self.master)


def utf8(text):
    return text.replace("\n", "\r\n").encode("utf-8")


class TerminalTest(unittest.TestCase):
    def setUp(self):
        self.terminal = None

    def tearDown(self):
        if self.terminal:
            self.terminal.close()

    def start(self, lang, encode, blocking=True, arguments=()):
        self.terminal = Terminal(lang, blocking, arguments)
        shown, _ = self.terminal.wait_for(encode("終了・・・・・・・・・・・・・５を入力\n"))
        self.assertTrue(shown.startswith(encode("コインの枚数 20 枚どれにしますか？\n")), shown)
        return self.terminal

    def test_a_utf8_terminal_gets_utf8_and_the_farewell_pause(self):
        terminal = self.start("C.UTF-8", utf8)
        terminal.type(b"4")
        terminal.wait_for(utf8("？？？　　１００枚ゲット！！！\n\n説明を終わるには、何か数字を入力してください。 "))
        terminal.type(b"0")
        terminal.wait_for(utf8("\nコインの枚数 20 枚どれにしますか？\n"))
        terminal.wait_for(utf8("終了・・・・・・・・・・・・・５を入力\n"))
        terminal.type(b"5")
        _, farewell = terminal.wait_for(utf8("\n\n終了します。\n\n"))
        self.assertEqual(terminal.game.wait(timeout=10), 0)
        self.assertGreaterEqual(time.monotonic() - farewell, 1.9)

    def test_any_other_terminal_gets_code_page_932_and_the_refusal_pause(self):
        terminal = self.start("C", cp932)
        terminal.type(b"1")
        terminal.wait_for(cp932("\nかけ金を設定してください（１～５） "))
        terminal.type(b"0")
        _, refused = terminal.wait_for(cp932("少なすぎます！\a\n"))
        _, asked_again = terminal.wait_for(cp932("かけ金を設定してください（１～５） "))
        self.assertGreaterEqual(asked_again - refused, 0.9)
        os.write(terminal.master, b"\x04")  # Ctrl+D ends the input
        terminal.wait_for(FAREWELL)
        self.assertEqual(terminal.game.wait(timeout=10), 0)

    def test_an_encoding_option_overrides_the_terminals_own(self):
        for lang, arguments, encode in (("C.UTF-8", ["--encoding=cp932"], cp932), ("C", ["--encoding=utf-8"], utf8)):
            with self.subTest(lang=lang, arguments=arguments):
                terminal = self.start(lang, encode, arguments=arguments)
                os.write(terminal.master, b"\x04")
                terminal.wait_for(encode("\n終了します。\n\n"))
                self.assertEqual(terminal.game.wait(timeout=10), 0)
                terminal.close()
                self.terminal = None

    def test_a_non_blocking_terminal_waits_for_the_typing(self):
        terminal = self.start("C.UTF-8", utf8, blocking=False)
        time.sleep(0.5)
        terminal.type(b"3")
        terminal.wait_for(utf8("説明を終わるには、何か数字を入力してください。 "))
        time.sleep(0.5)
        terminal.type(b"0")
        terminal.wait_for(utf8("終了・・・・・・・・・・・・・５を入力\n"))
        os.write(terminal.master, b"\x04")
        terminal.wait_for(utf8("\n終了します。\n\n"))
        self.assertEqual(terminal.game.wait(timeout=10), 0)


if __name__ == "__main__":
    main()
