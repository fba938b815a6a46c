#!/usr/bin/env python3
"""Times the real game against plain C stdio programs doing the same work on
the same input, and prints each figure as a ratio measured in one run:

  (a) 1,000,000 passes of the main menu with 0, which selects nothing;
  (b) 100,000 number-guessing games played by binary search;
  (c) the start-up to the first menu, with no input.

Both sides read their input from a file and write to /dev/null. For (b) the
clock is fixed by faketime so that the scripted player knows every target.
It also checks that both sides write the same bytes, and compares the game's
peak memory for (a) with that for an input ten times longer."""

import argparse
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile
import time

CLOCK = ["faketime", "-f", "1"]
CLOCK_ENV = dict(os.environ, FAKETIME_FMT="%s", FAKETIME_DONT_FAKE_MONOTONIC="1", TZ="UTC")


def menu_passes(count):
    return b"0\n" * count


def binary_search_games(count, seed=1):
    """Input for count number-guessing games against the targets that the
    given seed draws, each found by halving 1..100."""
    state = (seed * 22695477 + 1) % 2 ** 32
    lines = []
    for _ in range(count):
        state = (state * 22695477 + 1) % 2 ** 32
        target = ((state >> 16) & 0x7FFF) % 100 + 1
        lines.append(b"2")
        low, high = 1, 100
        while True:
            guess = (low + high) // 2
            lines.append(b"%d" % guess)
            if guess == target:
                break
            low, high = (guess + 1, high) if target > guess else (low, guess - 1)
    return b"\n".join(lines) + b"\n"


def clocked(command, fixed_clock):
    return (CLOCK + command, CLOCK_ENV) if fixed_clock else (command, None)


def run_timed(command, input_path, fixed_clock=False):
    command, env = clocked(command, fixed_clock)
    with open(input_path, "rb") as stdin, open(os.devnull, "wb") as stdout:
        started = time.perf_counter()
        subprocess.run(command, stdin=stdin, stdout=stdout, env=env, check=True)
        return time.perf_counter() - started


def output_digest(command, input_path, fixed_clock):
    command, env = clocked(command, fixed_clock)
    digest = hashlib.sha256()
    with open(input_path, "rb") as stdin:
        process = subprocess.Popen(command, stdin=stdin, stdout=subprocess.PIPE, env=env)
        for chunk in iter(lambda: process.stdout.read(1 << 20), b""):
            digest.update(chunk)
        process.wait()
    return digest.hexdigest()


def best_of(repeats, game, baseline, input_path, fixed_clock):
    """The best time of each side, the two runs of a repeat back to back."""
    game_times, baseline_times = [], []
    for _ in range(repeats):
        game_times.append(run_timed(game, input_path, fixed_clock))
        baseline_times.append(run_timed(baseline, input_path, fixed_clock))
    return min(game_times), min(baseline_times)


def startup(runs, game, first_screen, empty_path):
    """The total time of many runs of each side with no input."""
    game_total = baseline_total = 0.0
    for _ in range(runs):
        game_total += run_timed(game, empty_path)
        baseline_total += run_timed(first_screen, empty_path)
    return game_total / runs, baseline_total / runs


def peak_memory_kib(peak_memory, game, input_path, runs=5):
    """The least peak of several runs: where the loader places the libraries
    moves the peak by a few hundred KiB from one run to the next."""
    peaks = []
    for _ in range(runs):
        with open(input_path, "rb") as stdin, open(os.devnull, "wb") as stdout:
            result = subprocess.run([peak_memory] + game, stdin=stdin, stdout=stdout, stderr=subprocess.PIPE,
                                    check=True)
        peaks.append(int(result.stderr.split()[-1]))
    return min(peaks)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default="build", help="the build folder (default: build)")
    parser.add_argument("--repeats", type=int, default=5)
    parser.add_argument("--startup-runs", type=int, default=300)
    options = parser.parse_args()
    if not shutil.which("faketime"):
        sys.exit("the benchmark needs faketime (apt-get install faketime)")

    build = os.path.abspath(options.build)
    game = [os.path.join(build, "coingame")]
    baseline = [os.path.join(build, "bench", "stdio_baseline")]
    first_screen = [os.path.join(build, "bench", "first_screen")]
    peak_memory = os.path.join(build, "bench", "peak_memory")

    with tempfile.TemporaryDirectory() as folder:
        inputs = {}
        for name, data in (("menu", menu_passes(1_000_000)), ("menu x10", menu_passes(10_000_000)),
                           ("guess", binary_search_games(100_000)), ("empty", b"")):
            inputs[name] = os.path.join(folder, name)
            with open(inputs[name], "wb") as file:
                file.write(data)

        for name, other, fixed_clock in (("menu", baseline, False), ("guess", baseline, True),
                                         ("empty", first_screen, False)):
            if output_digest(game, inputs[name], fixed_clock) != output_digest(other, inputs[name], fixed_clock):
                sys.exit(f"the game and {other[0]} write different bytes for the {name} input")

        rows = []
        for label, name, fixed_clock in (("(a) 1,000,000 menu passes", "menu", False),
                                         ("(b) 100,000 number-guessing games", "guess", True)):
            game_time, baseline_time = best_of(options.repeats, game, baseline, inputs[name], fixed_clock)
            rows.append((label, game_time, baseline_time, 1.2))
        game_time, baseline_time = startup(options.startup_runs, game, first_screen, inputs["empty"])
        rows.append(("(c) start-up to the first menu", game_time, baseline_time, 1.5))

        print(f"{'':36} {'game':>10} {'baseline':>10} {'ratio':>6} {'target':>7}")
        for label, game_time, baseline_time, target in rows:
            ratio = game_time / baseline_time
            print(f"{label:36} {game_time * 1000:8.1f}ms {baseline_time * 1000:8.1f}ms {ratio:6.2f} {target:>6.1f}x")

        short = peak_memory_kib(peak_memory, game, inputs["menu"])
        long = peak_memory_kib(peak_memory, game, inputs["menu x10"])
        print(f"peak memory of (a): {short} KiB; with ten times the input: {long} KiB ({long - short:+d} KiB)")


if __name__ == "__main__":
    main()
