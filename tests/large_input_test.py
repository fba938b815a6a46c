"""Runs the built program on lines of 100 MiB and checks that it answers them
exactly and that its peak memory does not grow with the line."""

import os
import subprocess
import sys
import tempfile
import threading
import unittest

# Leaves no bytecode cache of program_test in the source tree.
sys.dont_write_bytecode = True
from program_test import FAREWELL, LF, NUMBER_GUESS_RULES, PROGRAM, main, menu, read_to_end, tail, wait_for_end

LINE_SIZE = 100 * 1024 * 1024
CHUNK = 1024 * 1024
# Far less than any copy of the line would take.
ALLOWED_GROWTH_KIB = 512


def peak_memory_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    raise AssertionError("no VmHWM in /proc")


def run_streaming(chunks):
    """Feeds the chunks and then entry 4 to the program; once it shows the
    rules screen, takes its peak memory and closes the screen with 9.
    Returns the output, the exit status, the peak in KiB and what the
    program wrote on standard error."""
    errors = tempfile.TemporaryFile()
    game = subprocess.Popen(PROGRAM, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=errors)

    def feed():
        for chunk in chunks:
            game.stdin.write(chunk)
        game.stdin.write(b"4\n")
        game.stdin.flush()

    feeder = threading.Thread(target=feed)
    feeder.start()
    output = b""
    while not output.endswith(NUMBER_GUESS_RULES):
        chunk = os.read(game.stdout.fileno(), 65536)
        if not chunk:
            break
        output += chunk
    feeder.join()
    peak = peak_memory_kib(game.pid)
    game.stdin.write(b"9\n")
    game.stdin.close()
    output += read_to_end(game)
    game.stdout.close()
    status = wait_for_end(game, "its input closed")
    with errors:
        errors.seek(0)
        return output, status, peak, errors.read()


def repeated(pattern, size):
    chunk = pattern * (CHUNK // len(pattern))
    for _ in range(size // len(chunk)):
        yield chunk


def wrapped_value(pattern, size):
    """The number that size bytes of the repeated digits give, modulo 2^32."""
    value = 0
    for _ in range(size // len(pattern)):
        value = (value * 10 ** len(pattern) + int(pattern)) % 2 ** 32
    return value


class LargeLineTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # The same work without the long line, for the peak memory that the
        # long lines are measured against.
        cls.after_answer = LF + NUMBER_GUESS_RULES + LF + menu(20) + FAREWELL
        # Where the loader places the libraries moves the peak by a few
        # hundred KiB from run to run; the highest of a few is the mark.
        cls.baseline = 0
        for _ in range(3):
            output, _, peak, _ = run_streaming([])
            assert output == menu(20) + cls.after_answer
            cls.baseline = max(cls.baseline, peak)
        print(f"\npeak memory with a short input: {cls.baseline} KiB", file=sys.stderr)

    def check(self, name, chunks, expected):
        output, status, peak, errors = run_streaming(chunks)
        print(f"peak memory after {name}: {peak} KiB", file=sys.stderr)
        ended = f"exit status {status}; standard error: {tail(errors)}"
        self.assertEqual(output, expected, ended)
        self.assertEqual(status, 0, ended)
        self.assertLessEqual(peak, self.baseline + ALLOWED_GROWTH_KIB)

    def test_a_line_of_blanks_before_the_answer(self):
        self.check("100 MiB of blanks", [*repeated(b" ", LINE_SIZE)],
                   menu(20) + self.after_answer)

    def test_a_line_of_digits_is_one_wrapped_number(self):
        value = wrapped_value(b"1234567890", LINE_SIZE)
        self.assertNotIn(value, range(1, 6))
        self.check("100 MiB of digits", [*repeated(b"1234567890", LINE_SIZE), b"\n"],
                   menu(20) + LF + menu(20) + self.after_answer)

    def test_a_line_of_garbage_is_dropped(self):
        self.check("100 MiB of garbage", [*repeated(b"x\x82\x50", LINE_SIZE), b"\n"],
                   menu(20) + self.after_answer)


if __name__ == "__main__":
    main()
