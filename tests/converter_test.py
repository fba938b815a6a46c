"""Runs the built program where the C library's character set converters
are missing, as on a system whose libc came without them: it says so in one
line and ends with status 1, unless asked for UTF-8, which needs none. The
converters are hidden in a mount namespace, which a chroot cannot make: it
passes these tests over and says why."""

import os
import shutil
import subprocess
import sys

# Leaves no bytecode cache of program_test in the source tree.
sys.dont_write_bytecode = True
from program_test import FAREWELL, MENU, PROGRAM, ProgramTestCase, main, run

# Runs a command in a mount namespace of its own in which each folder of
# the C library's character set converters is hidden under an empty one, as
# on a system whose libc came without them. Root makes one of its own; a
# user, where the system lets it, as root of a user namespace.
HIDE_CONVERTERS = ["unshare", "--mount"] + ([] if os.geteuid() == 0 else ["--map-root-user"]) + [
    "sh", "-c", 'for folder in /usr/lib/*/gconv /usr/lib/gconv /usr/lib64/gconv; do '
    '[ ! -d "$folder" ] || mount -t tmpfs tmpfs "$folder" || exit 125; done; exec "$@"', "sh"]


class NoConverterTest(ProgramTestCase):
    def setUp(self):
        if len(PROGRAM) > 1 or PROGRAM[0].endswith(".exe") or not shutil.which("unshare"):
            self.skipTest("the converters are hidden only from a program run here without an emulator")
        # The system's own iconv finds no converter to code page 932 there.
        probe = subprocess.run(HIDE_CONVERTERS + ["sh", "-c", "printf a | iconv -f UTF-8 -t CP932 >/dev/null 2>&1 "
                                                  "&& echo held || echo hidden"], capture_output=True)
        if probe.stdout != b"hidden\n":
            self.skipTest(f"cannot hide the converters here: {probe.stderr[-200:]!r}")

    def test_without_the_converter_to_code_page_932_one_line_and_status_1(self):
        for arguments in ([], ["--encoding=cp932"]):
            with self.subTest(arguments):
                result = run(b"5\n", arguments=arguments, wrapper=HIDE_CONVERTERS)
                self.assertOutput(result, b"", status=1)
                self.assertEqual(result.stderr, b"coingame: this system cannot convert text to CP932\n")

    def test_utf8_needs_no_converter(self):
        result = run(b"", arguments=["--encoding=utf-8"], wrapper=HIDE_CONVERTERS)
        self.assertOutput(result, (f"コインの枚数 20 枚" + MENU.decode("cp932") + FAREWELL.decode("cp932"))
                          .encode("utf-8"))


if __name__ == "__main__":
    main()
