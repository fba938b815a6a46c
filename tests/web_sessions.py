"""Prints, as JSON, the sessions that the browser test plays on the page
with ?seed=1: each step is a line to type and what the game writes after
reading it, taken from the native end-to-end tests' own expected texts and
decoded from code page 932."""

import json
import sys

# Leaves no bytecode cache of program_test in the source tree.
sys.dont_write_bytecode = True
from program_test import (FAREWELL, GAME_OVER, GUESS_PROMPT, LF, NUMBER_GUESS_RULES, RIDE_QUESTION, STAKE_PROMPT,
                          TARGET_IS_LARGER, TARGET_IS_SMALLER, WIN, SeededGameTest, coin_change, cp932, drawn, menu,
                          question)


def text(cp932_bytes):
    return cp932_bytes.decode("cp932")


def steps(answers_and_outputs):
    return [[answer.decode("ascii") if answer is not None else None, text(output)]
            for answer, output in answers_and_outputs]


SESSIONS = {
    # The menu, both rules screens, the worked double-up example and a
    # number-guessing game, then quit.
    "tour": steps(SeededGameTest.SESSION + ((b"5", LF + FAREWELL),)),
    "number_guess_example": steps(((None, menu(20)), (b"2", LF + GUESS_PROMPT), (b"50", TARGET_IS_SMALLER + GUESS_PROMPT),
                                   (b"20", TARGET_IS_LARGER + GUESS_PROMPT),
                                   (b"31", WIN + coin_change("+6") + menu(26)))),
    "refused_stake": steps(((None, menu(20)), (b"1", LF + STAKE_PROMPT),
                            (b"0", cp932("少なすぎます！\a\n") + STAKE_PROMPT))),
    "game_over": steps(((None, menu(20)), (b"2", LF + GUESS_PROMPT)) +
                       ((b"0", TARGET_IS_LARGER + GUESS_PROMPT),) * 28 +
                       ((b"31", WIN + coin_change("-20") + GAME_OVER + FAREWELL),)),
    "number_guess_rules": steps(((None, menu(20)), (b"4", LF + NUMBER_GUESS_RULES))),
    "quit": steps(((None, menu(20)), (b"5", LF + FAREWELL))),
    # Two lines typed during the refusal's pause: a stake and a guess.
    "typed_ahead": steps(((None, menu(20)), (b"1", LF + STAKE_PROMPT),
                          (b"0", cp932("少なすぎます！\a\n") + STAKE_PROMPT), (b"2", question(1)),
                          (b"2", drawn(3) + WIN + RIDE_QUESTION))),
    # A number that selects nothing shows the menu again.
    "no_choice": steps(((None, menu(20)), (b"12", LF + menu(20)))),
    # Target 31 found at once, then quit.
    "guess_at_once": steps(((None, menu(20)), (b"2", LF + GUESS_PROMPT), (b"31", WIN + coin_change("+8") + menu(28)),
                            (b"5", LF + FAREWELL))),
    # A negative miss, then the hit, as a phone player taps them.
    "negative_miss": steps(((None, menu(20)), (b"2", LF + GUESS_PROMPT), (b"-7", TARGET_IS_LARGER + GUESS_PROMPT),
                            (b"31", WIN + coin_change("+7") + menu(27)), (b"5", LF + FAREWELL))),
}

if __name__ == "__main__":
    print(json.dumps(SESSIONS, ensure_ascii=False))
