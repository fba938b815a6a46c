"""End-to-end tests: run the built program with piped standard input and
compare its whole standard output byte for byte."""

import argparse
import os
import select
import shlex
import shutil
import signal
import subprocess
import sys
import threading
import time
import unittest

PROGRAM = []  # the command that starts the program, emulator first
# A UTF-8 locale, so that the tests prove a pipe gets code page 932 whatever
# locale the machine runs in.
PIPE_ENV = dict(os.environ, LC_ALL="C.UTF-8")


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


def run(stdin_bytes, clock=None, arguments=(), **options):
    """Runs the program to its end; with a clock, at that fixed second."""
    command = PROGRAM + list(arguments)
    env = dict(PIPE_ENV)
    if clock is not None:
        # The wall clock stands still at that second; the monotonic clock,
        # which Wine waits on, runs on.
        command = ["faketime", "-f", f"{clock}"] + command
        env.update(FAKETIME_FMT="%s", FAKETIME_DONT_FAKE_MONOTONIC="1", TZ=options.pop("tz", "UTC"))
    return subprocess.run(command, input=stdin_bytes, stdout=subprocess.PIPE, env=env, timeout=60, **options)


def needs_faketime(test):
    return unittest.skipUnless(shutil.which("faketime"), "the faketime package is not installed")(test)


class MenuTest(unittest.TestCase):
    def test_quit_says_farewell_after_the_menu(self):
        result = run(b"5\n")
        self.assertEqual(result.stdout, menu(20) + LF + FAREWELL)
        self.assertEqual(result.returncode, 0)

    def test_numbers_without_an_entry_and_garbage_show_the_menu_again(self):
        result = run(b"0\r\n6 -1\nabc 1\n\x82\x50\n100")
        self.assertEqual(result.stdout, (menu(20) + LF) * 4 + menu(20) + FAREWELL)
        self.assertEqual(result.returncode, 0)

    def test_rules_screens_wait_for_any_number(self):
        result = run(b"3\n5\n4\n1\n")
        self.assertEqual(result.stdout, menu(20) + LF + DOUBLE_UP_RULES + LF + menu(20) + LF +
                         NUMBER_GUESS_RULES + LF + menu(20) + FAREWELL)


class EndOfInputTest(unittest.TestCase):
    def test_empty_and_closed_input_say_only_farewell(self):
        for name, stdin in (("empty", subprocess.DEVNULL), ("closed", None)):
            with self.subTest(name):
                command = PROGRAM if stdin is not None else ["sh", "-c", 'exec "$@" <&-', "sh"] + PROGRAM
                result = subprocess.run(command, stdin=stdin, stdout=subprocess.PIPE, env=PIPE_ENV, timeout=10)
                self.assertEqual(result.stdout, menu(20) + FAREWELL)
                self.assertEqual(result.returncode, 0)

    def test_ctrl_z_ends_the_input_mid_line(self):
        result = run(b"3\x1a5\n")
        self.assertEqual(result.stdout, menu(20) + LF + DOUBLE_UP_RULES + FAREWELL)

    def test_stake_refusal_is_out_before_its_pause_and_the_run_ends_at_the_next_prompt(self):
        result = run(b"1\n0\n")
        self.assertEqual(result.stdout, menu(20) + LF + STAKE_PROMPT + cp932("少なすぎます！\a\n") +
                         STAKE_PROMPT + FAREWELL)


@needs_faketime
class SeededGameTest(unittest.TestCase):
    """At second 1 of 1970 the generator is seeded with 1: the double-up
    game draws 1, 3, 1, 7, 8 and the first number-guessing target is 31."""

    def test_double_up_worked_example_ends_six_coins_up(self):
        result = run(b"1\n2\n2\n1\n1\n2\n", clock=1)
        self.assertEqual(result.stdout, menu(20) + LF + STAKE_PROMPT + question(1) + drawn(3) + WIN +
                         RIDE_QUESTION + question(3) + drawn(1) + WIN + RIDE_QUESTION + LF + menu(26) + FAREWELL)

    def test_number_guess_finds_thirty_one(self):
        result = run(b"2\n50\n20\n31\n", clock=1)
        self.assertEqual(result.stdout, menu(20) + LF + GUESS_PROMPT + TARGET_IS_SMALLER + GUESS_PROMPT +
                         TARGET_IS_LARGER + GUESS_PROMPT + WIN + coin_change("+6") + menu(26) + FAREWELL)

    def test_losing_every_coin_is_game_over(self):
        result = run(b"2\n" + b"0\n" * 28 + b"31\n5\n", clock=1)
        self.assertEqual(result.stdout, menu(20) + LF + (GUESS_PROMPT + TARGET_IS_LARGER) * 28 + GUESS_PROMPT +
                         WIN + coin_change("-20") + GAME_OVER + FAREWELL)
        self.assertEqual(result.returncode, 0)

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
                    self.assertEqual(result.stdout, expected)
                    self.assertEqual(result.returncode, 0)

    def test_a_clock_past_31_bits_or_before_1970_locally_seeds_with_all_bits_set(self):
        # seed(4294967295) gives 561 first, so the target is 62.
        for clock, tz in ((2147483648, "UTC"), (0, "EST5")):
            with self.subTest(clock=clock, tz=tz):
                result = run(b"2\n62\n", clock=clock, tz=tz)
                self.assertEqual(result.stdout, menu(20) + LF + GUESS_PROMPT + WIN + coin_change("+8") +
                                 menu(28) + FAREWELL)


class CommandLineTest(unittest.TestCase):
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
                    self.assertEqual(result.stdout, expected)
                    self.assertEqual(result.returncode, 0)

    def test_a_negative_seed_is_taken_modulo_two_to_the_32(self):
        # seed(4294967295) gives 561 first, so the target is 62.
        for seed in ("4294967295", "-1"):
            with self.subTest(seed=seed):
                result = run(b"2\n62\n", arguments=[f"--seed={seed}"])
                self.assertEqual(result.stdout, menu(20) + LF + GUESS_PROMPT + WIN + coin_change("+8") +
                                 menu(28) + FAREWELL)

    def test_encoding_utf8_writes_utf8_to_a_pipe(self):
        result = run(b"", arguments=["--encoding=utf-8"])
        self.assertEqual(result.stdout, (f"コインの枚数 20 枚" + MENU.decode("cp932") + FAREWELL.decode("cp932"))
                         .encode("utf-8"))

    def test_help_and_version_answer_without_a_game(self):
        for argument, start in (("--help", b"Usage: coingame [--seed=N]"), ("--version", b"coingame ")):
            with self.subTest(argument):
                result = run(b"5\n", arguments=[argument], stderr=subprocess.PIPE)
                self.assertTrue(result.stdout.startswith(start), result.stdout)
                self.assertNotIn(MENU, result.stdout)
                self.assertEqual(result.stderr, b"")
                self.assertEqual(result.returncode, 0)

    def test_a_bad_command_line_is_one_line_on_standard_error_and_status_2(self):
        for arguments, problem in ((["--colour"], b"unknown option '--colour'"),
                                   (["--seed=4294967296"], b"not '4294967296'"),
                                   (["now"], b"unexpected argument 'now'")):
            with self.subTest(arguments):
                result = run(b"5\n", arguments=arguments, stderr=subprocess.PIPE)
                self.assertEqual(result.stdout, b"")
                self.assertIn(problem, result.stderr)
                # One line, ended as the platform ends text lines.
                self.assertEqual(len(result.stderr.splitlines()), 1, result.stderr)
                self.assertTrue(result.stderr.rstrip(b"\r\n").endswith(b" (see coingame --help)"), result.stderr)
                self.assertEqual(result.returncode, 2)


class PipeTest(unittest.TestCase):
    def read_until(self, stream, expected, timeout=10):
        received = b""
        deadline = time.monotonic() + timeout
        while not received.endswith(expected):
            remaining = deadline - time.monotonic()
            ready, _, _ = select.select([stream], [], [], max(remaining, 0))
            if not ready:
                self.fail(f"the program waits with {received[-60:]!r} on the pipe, not {expected[-20:]!r}")
            chunk = os.read(stream.fileno(), 65536)
            if not chunk:
                self.fail("the program closed its output early")
            received += chunk
        return received

    def test_each_prompt_is_out_before_the_program_waits(self):
        game = subprocess.Popen(PROGRAM, stdin=subprocess.PIPE, stdout=subprocess.PIPE, env=PIPE_ENV)
        try:
            self.assertEqual(self.read_until(game.stdout, MENU), menu(20))
            game.stdin.write(b"4\n")
            game.stdin.flush()
            self.assertEqual(self.read_until(game.stdout, NUMBER_GUESS_RULES), LF + NUMBER_GUESS_RULES)
            game.stdin.write(b"1\n")
            game.stdin.flush()
            self.assertEqual(self.read_until(game.stdout, MENU), LF + menu(20))
            game.stdin.close()
            self.assertEqual(game.stdout.read(), FAREWELL)
            self.assertEqual(game.wait(timeout=10), 0)
        finally:
            game.kill()
            game.wait()
            game.stdout.close()

    def test_a_reader_that_goes_away_does_not_kill_the_run(self):
        game = subprocess.Popen(PROGRAM, stdin=subprocess.PIPE, stdout=subprocess.PIPE, env=PIPE_ENV)
        game.stdout.close()
        game.stdin.write(b"0\n" * 20000 + b"3\n4\n")
        game.stdin.close()
        self.assertEqual(game.wait(timeout=20), 0)

    def test_a_closed_output_loses_the_bytes_and_the_run_goes_on(self):
        result = subprocess.run(["sh", "-c", 'exec "$@" >&-', "sh"] + PROGRAM, input=b"3\n4\n7\n",
                                env=PIPE_ENV, timeout=10)
        self.assertEqual(result.returncode, 0)


class NonBlockingTest(unittest.TestCase):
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
        game = subprocess.Popen(PROGRAM, stdin=input_read, stdout=output_write, env=PIPE_ENV)
        os.close(input_read)
        os.close(output_write)
        received = []
        reader = threading.Thread(target=lambda: (time.sleep(1), received.append(read_all(output_read))))
        reader.start()
        try:
            os.write(input_write, b"3\n")
            time.sleep(0.5)
            with open(input_write, "wb") as stream:
                stream.write(b"1\n" + b"0\n" * self.MENU_PASSES)
            reader.join(timeout=60)
            self.assertEqual(game.wait(timeout=60), 0)
        finally:
            game.kill()
            game.wait()
        return received[0]

    def expected(self):
        return (menu(20) + LF + DOUBLE_UP_RULES + LF + (menu(20) + LF) * self.MENU_PASSES + menu(20) +
                FAREWELL)

    def test_every_byte_arrives_in_order_whichever_stream_is_non_blocking(self):
        for nonblocking_input, nonblocking_output in ((False, True), (True, False), (True, True)):
            with self.subTest(input=nonblocking_input, output=nonblocking_output):
                self.assertEqual(self.play(nonblocking_input, nonblocking_output), self.expected())

    def test_the_streams_stay_non_blocking(self):
        input_read, input_write = os.pipe()
        output_read, output_write = os.pipe()
        for fd in (input_read, output_write):
            os.set_blocking(fd, False)
        os.close(input_write)
        subprocess.run(PROGRAM, stdin=input_read, stdout=output_write, env=PIPE_ENV, timeout=10)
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
    options, rest = parser.parse_known_args()
    PROGRAM.extend(shlex.split(options.emulator.replace(";", " ")) + [options.program])
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
