"""Plays the Windows build in a real Windows console: Wine running on a
pseudo-terminal gives the program a console handle. At every code page the
texts read right, and what is typed is read by the same rules: a full-width
digit or an ideographic space is never a number. Nothing is written on
standard error but Wine's own lines."""

import argparse
import os
import re
import select
import subprocess
import sys
import tempfile
import time
import tty
import unittest

# Leaves no bytecode cache of program_test in the source tree.
sys.dont_write_bytecode = True
from program_test import WINE_DEBUG, WINE_RUN_BOUND, make_wine_prefix_whole, without_wine_lines

EXE = None
# What Wine adds while it draws the console: cursor moves, line clearing and
# carriage returns.
DRAWING = re.compile(rb"\x1b\[[0-9;?]*[A-Za-z]|\r")

MENU = ("コインの枚数 20 枚どれにしますか？\n"
        "ダブルアップゲーム・・・・・・１を入力\n"
        "数当てゲーム・・・・・・・・・２を入力\n"
        "ダブルアップゲームの説明・・・３を入力\n"
        "数当てゲームの説明・・・・・・４を入力\n"
        "終了・・・・・・・・・・・・・５を入力\n")
DOUBLE_UP_RULES = ("１～１０までの数でダブルアップゲームします。\n"
                   "最初は、５枚までしか賭けられませんが、\n"
                   "勝てば、勝ちコインをさらに賭けることも出来ます\n"
                   "\n"
                   "説明を終わるには、何か数字を入力してください。")
# Wine draws a prompt's last blank as a cursor move, so prompts are matched
# without it.
STAKE_PROMPT = "かけ金を設定してください（１～５）"
GUESS_PROMPT = "いくつだと思いますか？"
# The console rings the bell itself and shows nothing for it.
TOO_SMALL = "少なすぎます！\n"
FAREWELL = "\n終了します。\n\n"
# The last line of each screen at which the game waits, and its farewell:
# one that comes while another is waited for tells that the game went
# elsewhere.
PROMPTS = ("５を入力\n", "説明を終わるには、何か数字を入力してください。", STAKE_PROMPT, GUESS_PROMPT,
           "大きいと思うなら２を入力", "いいえ　→　２を入力", "終了します。")


class WindowsConsole:
    """coingame.exe in Wine's console at one code page, on a raw
    pseudo-terminal, so that Ctrl+Z reaches the console instead of
    suspending anyone; standard error, not a terminal, goes to a file."""

    def __init__(self, code_page):
        self.master, slave = os.openpty()
        # Raw from the start: what is typed before Wine sets up its console
        # must not be echoed or changed by the terminal itself.
        tty.setraw(slave)
        env = dict(os.environ, LANG="C.UTF-8", WINEDEBUG=WINE_DEBUG)
        env.pop("LC_ALL", None)
        command = ["wine", "cmd", "/c", f"chcp {code_page} >nul && {os.path.basename(EXE)}"]
        self.errors = tempfile.TemporaryFile()
        self.wine = subprocess.Popen(command, stdin=slave, stdout=slave, stderr=self.errors, env=env,
                                     cwd=os.path.dirname(EXE), start_new_session=True)
        os.close(slave)
        self.raw = b""
        self.cursor = 0
        # What the last wait found: Wine may draw it again.
        self.found = ""

    def screen(self):
        return DRAWING.sub(b"", self.raw).decode("utf-8", "replace")

    def wait_for(self, text):
        """Reads until the text is on the screen after what the last wait
        found; returns what the screen shows up to it. Another of the game's
        prompts, or its end, fails at once with what the screen shows."""
        deadline = time.monotonic() + WINE_RUN_BOUND
        while text not in self.screen()[self.cursor:]:
            shown = self.screen()[self.cursor:]
            elsewhere = [prompt for prompt in PROMPTS
                         if prompt in shown and prompt not in text and prompt not in self.found]
            if elsewhere:
                raise AssertionError(f"the console shows {shown[-200:]!r}, another prompt than {text!r}")
            ready, _, _ = select.select([self.master], [], [], max(deadline - time.monotonic(), 0))
            if not ready:
                raise AssertionError(f"the console shows {self.screen()[-200:]!r}, not {text!r}")
            try:
                self.raw += os.read(self.master, 65536)
            except OSError:
                raise AssertionError(f"the console closed showing {self.screen()[-200:]!r}, not {text!r}")
        end = self.screen().index(text, self.cursor) + len(text)
        shown, self.cursor = self.screen()[self.cursor:end], end
        self.found = text
        return shown

    def type(self, line):
        os.write(self.master, line.encode("utf-8") + b"\r")

    def standard_error(self):
        """What the programs wrote on standard error, Wine's lines set aside."""
        self.errors.seek(0)
        return without_wine_lines(self.errors.read())[0]

    def close(self):
        if self.wine.poll() is None:
            os.killpg(self.wine.pid, 9)
        self.wine.wait()
        os.close(self.master)
        self.errors.close()


class CodePageTest(unittest.TestCase):
    def play(self, code_page):
        console = WindowsConsole(code_page)
        try:
            self.assertTrue(console.wait_for(MENU).endswith(MENU))
            # A full-width digit, and two digits that code page 932 lacks and a
            # best fit would turn into 2 and 1, are no numbers.
            for line in ("１", "²", "¹"):
                console.type(line)
            console.type("3")
            shown = console.wait_for(DOUBLE_UP_RULES)
            self.assertNotIn(STAKE_PROMPT, shown, "a typed character opened the double-up game")
            self.assertNotIn(GUESS_PROMPT, shown, "a typed character opened the number-guessing game")
            console.type("0")
            console.wait_for(MENU)
            console.type("1")
            console.wait_for(STAKE_PROMPT)
            console.type("　３")
            console.type("0")
            shown = console.wait_for(TOO_SMALL)
            self.assertNotIn("ＡはＢ", shown, "an ideographic space and a digit made a stake")
            console.wait_for(STAKE_PROMPT)
            console.type("\x1a")
            console.wait_for(FAREWELL)
            self.assertEqual(console.wine.wait(timeout=WINE_RUN_BOUND), 0)
            self.assertEqual(console.standard_error(), b"")
        finally:
            console.close()

    def test_japanese_code_page(self):
        self.play(932)

    def test_utf8_code_page(self):
        self.play(65001)

    def test_english_code_page(self):
        self.play(437)


def main():
    global EXE
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    options, rest = parser.parse_known_args()
    EXE = os.path.abspath(options.program)
    make_wine_prefix_whole(os.environ)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
