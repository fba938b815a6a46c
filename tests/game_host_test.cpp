/*
 * Runs whole sessions of the host from scripted input and compares what reaches the console with
 * text assembled from the same few pieces. Each test passes its script to run, which drives a host
 * over a console harness with a generator in a fixed state and returns the output and the
 * requested pauses as a Session. Because the drawn targets are known in advance, a script can hit
 * or miss them on purpose and so steer the balance to an exact value.
 */
#include "ConsoleHarness.hpp"
#include "shell/GameHost.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string MenuText = cp932(
    "どれにしますか？\n"
    "ダブルアップゲーム・・・・・・１を入力\n"
    "数当てゲーム・・・・・・・・・２を入力\n"
    "ダブルアップゲームの説明・・・３を入力\n"
    "数当てゲームの説明・・・・・・４を入力\n"
    "終了・・・・・・・・・・・・・５を入力\n");
// Expected once a number has been read at the menu or in a rules screen. When the input ends there
// instead, it is missing, as the last test shows.
const std::string LineFeed = "\r\n";
const std::string GameOver = cp932("\nコインがなくなってしまった！\nゲームオーバー！\n");
const std::string Farewell = cp932("\n終了します。\n\n");
const std::string GuessPrompt = cp932("いくつだと思いますか？ ");
const std::string Hit = cp932("当たり！\n");

std::string menu(int balance) {
    return cp932("コインの枚数 " + std::to_string(balance) + " 枚") + MenuText;
}

struct Session {
    std::string output;
    std::vector<std::uint32_t> pauses;
};

// A whole run with the clock at a second that seeds alike in every time zone:
// the first number-guessing target is 92, the next 96.
Session run(std::string_view input) {
    ConsoleHarness harness(input);
    RandomSource generator = generatorAt(SecondAfter1970InEveryZone);
    // The output and pauses are read only after the host has returned, so they cover the session
    // up to its farewell.
    GameHost(harness.console(), generator).run();
    return {harness.output(), harness.pauses};
}

TEST(GameHost, QuitSaysFarewellAndPausesTwoSeconds) {
    const Session session = run("5\n");
    EXPECT_EQ(session.output, menu(20) + LineFeed + Farewell);
    EXPECT_EQ(session.pauses, std::vector<std::uint32_t>{2000});
}

// Four refused numbers and the final 5 make five menus, all with the balance still at 20.
TEST(GameHost, NumbersWithoutAnEntryShowTheMenuAgain) {
    const Session session = run("0\n6\n-1\n100\n5\n");
    std::string expected;
    for (int i = 0; i < 5; ++i) {
        expected += menu(20) + LineFeed;
    }
    EXPECT_EQ(session.output, expected + Farewell);
}

// The script opens the double-up rules with 3 and closes them with 5, opens the other rules with 4
// and closes them with 2, then quits with the last 5. Had the first 5 counted as a menu choice,
// the session would have ended before the second screen.
TEST(GameHost, RulesScreensChangeNothingAndTheirNumberIsNoMenuChoice) {
    const Session session = run("3\n5\n4\n2\n5\n");
    EXPECT_EQ(session.output, menu(20) + LineFeed + DoubleUpRulesText + LineFeed + menu(20) + LineFeed +
                                  NumberGuessRulesText + LineFeed + menu(20) + LineFeed + Farewell);
    EXPECT_EQ(session.pauses, std::vector<std::uint32_t>{2000});
}

// Two hits at once pay 8 each, so the menus show 20, 28 and 36. If the host seeded again between
// games, the second target would be 92 once more and the guess of 96 would miss.
TEST(GameHost, GamesChangeTheBalanceShownNextAndContinueOneSequence) {
    const Session session = run("2\n92\n2\n96\n5\n");
    const std::string coinGain = cp932("\nコインの増減：+8 枚\n\n");
    EXPECT_EQ(session.output, menu(20) + LineFeed + GuessPrompt + Hit + coinGain + menu(28) + LineFeed + GuessPrompt +
                                  Hit + coinGain + menu(36) + LineFeed + Farewell);
}

// The prize of 8 less 28 misses is -20, which takes the starting 20 to exactly 0.
TEST(GameHost, ABalanceOfZeroAfterAGameIsGameOver) {
    std::string input = "2\n";
    std::string guesses;
    for (int i = 0; i < 28; ++i) {
        input += "0\n";
        guesses += GuessPrompt + cp932("もっと大きい\n");
    }
    // The final 5 stays unread: no menu follows the game, yet the farewell and its pause still
    // come.
    const Session session = run(input + "92\n5\n");
    EXPECT_EQ(session.output,
        menu(20) + LineFeed + guesses + GuessPrompt + Hit + cp932("\nコインの増減：-20 枚\n\n") + GameOver + Farewell);
    EXPECT_EQ(session.pauses, std::vector<std::uint32_t>{2000});
}

// One miss fewer than in the test above: 8 - 27 is -19, which leaves 1 coin and brings the menu
// back.
TEST(GameHost, ABalanceOfOneGoesOn) {
    std::string input = "2\n";
    for (int i = 0; i < 27; ++i) {
        input += "0\n";
    }
    const Session session = run(input + "92\n5\n");
    const std::string tail = menu(1) + LineFeed + Farewell;
    // Only the end of the output is compared. If the output were shorter than the tail, the
    // unsigned subtraction would wrap and substr would throw, which also fails the test.
    EXPECT_EQ(session.output.substr(session.output.size() - tail.size()), tail);
}

TEST(GameHost, EndOfInputSaysOnlyFarewellWithoutPausing) {
    struct Case {
        const char* name;
        const char* input;
        std::string output;
    };
    // The lone sign is no number, so it acts like an empty input. The 7 counts as a guess although
    // no line break follows it, and gets its hint before the input runs out at the next prompt.
    const Case cases[] = {
        {"at the menu", "", menu(20) + Farewell},
        {"after a lone sign", "-", menu(20) + Farewell},
        {"inside a rules screen", "3\n", menu(20) + LineFeed + DoubleUpRulesText + Farewell},
        {"inside a game", "2\n7", menu(20) + LineFeed + GuessPrompt + cp932("もっと大きい\n") + GuessPrompt + Farewell},
    };
    for (const Case& c : cases) {
        const Session session = run(c.input);
        EXPECT_EQ(session.output, c.output) << c.name;
        EXPECT_TRUE(session.pauses.empty()) << c.name;
    }
}

}  // namespace
