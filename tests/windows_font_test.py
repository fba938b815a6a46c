"""Plays the Windows build in a console window whose font has no Japanese:
Wine's own console window (wineconsole) on an X display of its own, in an
English locale, whose font is Liberation Mono. The game switches the window
to a fixed-pitch Japanese font while it runs and gives the former font back
when it ends, saying nothing on standard error. A small program of the tests
(console_font_driver.exe) plays the game in that console and reads the font
at each step. Wine's own lines on the game's standard error are set
aside."""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

# Leaves no bytecode cache of program_test in the source tree.
sys.dont_write_bytecode = True
from program_test import WINE_RUN_BOUND, run_tests, without_wine_lines

GAME = None
DRIVER = None


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


@unittest.skipUnless(shutil.which("xvfb-run") and shutil.which("wineconsole"), "needs xvfb-run and wineconsole")
class FontTest(unittest.TestCase):
    def test_a_console_without_japanese_shows_it_in_a_japanese_font_for_the_run_only(self):
        with tempfile.TemporaryDirectory(prefix="coingame-font-") as folder:
            # A Wine of its own, whose console opens a window on the display
            # that xvfb-run gives it.
            env = dict(os.environ, WINEPREFIX=os.path.join(folder, "wine"), WINEDEBUG="-all", LANG="en_US.UTF-8")
            env.pop("LC_ALL", None)
            report = os.path.join(folder, "report.txt")
            errors = os.path.join(folder, "stderr.txt")
            # Wine starts on the display, so that its desktop and the
            # console's window are on it, and ends before the display does.
            script = 'wineboot --init >/dev/null 2>&1 && wineconsole "$@"; status=$?; wineserver -k; exit $status'
            command = ["xvfb-run", "-a", "sh", "-c", script, "sh", DRIVER, windows_path(report), windows_path(errors),
                       windows_path(GAME)]
            # Room for making the prefix and for the driver's two steps,
            # each bounded as a run under Wine is.
            bound = 3 * WINE_RUN_BOUND
            try:
                played = subprocess.run(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                        timeout=bound)
                status, output = played.returncode, played.stdout
            except subprocess.TimeoutExpired as late:
                status, output = f"none: still running after {bound} s", late.stdout or b""
            steps = []
            if os.path.exists(report):
                with open(report, encoding="utf-8") as text:
                    steps = text.read().splitlines()
            said = None
            if os.path.exists(errors):
                with open(errors, "rb") as text:
                    said = without_wine_lines(text.read())[0]
        self.assertEqual(status, 0, f"the driver got as far as {steps}: {output[-2000:]!r}")
        # The only fixed-pitch Japanese face Wine has here is IPAGothic
        # (fonts-ipafont-gothic): no MS Gothic.
        self.assertEqual(steps, ["before: Liberation Mono", "at the menu: IPAGothic", "game ended",
                                 "after: Liberation Mono"])
        self.assertEqual(said, b"")


def main():
    global GAME, DRIVER
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--driver", required=True)
    options, rest = parser.parse_known_args()
    GAME, DRIVER = options.program, options.driver
    run_tests([sys.argv[0]] + rest)


if __name__ == "__main__":
    main()
