"""Plays the Windows build in a console window whose font has no Japanese:
Wine's own console window (wineconsole) on an X display of its own, in an
English locale, whose font is Liberation Mono. The game switches the window
to a fixed-pitch Japanese font while it runs and gives the former font back
when it ends, saying nothing on standard error. A small program of the tests
(console_font_driver.exe) plays the game in that console and reads the font
at each step."""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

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
            played = subprocess.run(["xvfb-run", "-a", "sh", "-c", script, "sh", DRIVER, windows_path(report),
                                     windows_path(errors), windows_path(GAME)],
                                    env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=300)
            steps = []
            if os.path.exists(report):
                with open(report, encoding="utf-8") as text:
                    steps = text.read().splitlines()
            said = None
            if os.path.exists(errors):
                with open(errors, "rb") as text:
                    said = text.read()
        self.assertEqual(played.returncode, 0, f"the driver got as far as {steps}: {played.stdout[-2000:]!r}")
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
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
