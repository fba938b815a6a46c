/*
 * Plays single rounds of the number guessing game against a chosen target and checks the hints,
 * the coin change line and the resulting balance. Most tests go through play, which prepares a
 * generator and a console harness and returns both results as Played; two others seed a real
 * generator to tie the game to the random sequence. Throughout, the change is the prize of the
 * target less one coin per miss, so each expected number follows from the length of the script.
 */
#include "ConsoleHarness.hpp"
#include "games/NumberGuessGame.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

const std::string Prompt = cp932("いくつだと思いますか？ ");
const std::string Larger = cp932("もっと大きい\n");
const std::string Smaller = cp932("もっと小さい\n");
const std::string Hit = cp932("当たり！\n");
const std::string LuckySeven = cp932("ラッキーセブンボーナス！\n");
const std::string Repdigit = cp932("ゾロ目ボーナス！\n");

// The sign is part of the argument, since a change of zero is written with ±, which std::to_string
// could not supply.
std::string coinChangeLine(const std::string& signedValue) {
    return cp932("\nコインの増減：" + signedValue + " 枚\n\n");
}

struct Played {
    std::string output;
    std::int32_t balance;
};

// The balance is this function's own copy. The game changes it in place, and the caller sees the
// new value only through the returned Played.
Played play(std::int32_t target, std::string_view input, std::int32_t balance = 20) {
    // The generator is set up so that its draw from 1 to 100 yields the target.
    RandomSource generator = generatorDrawing(100, {target});
    ConsoleHarness harness(input);
    NumberGuessGame{}.play(balance, harness.console(), generator);
    return {harness.output(), balance};
}

// Builds the input of count wrong guesses, one per line. The guess must differ from the target, or
// the round would end early.
std::string misses(int count, const char* guess) {
    std::string input;
    for (int i = 0; i < count; ++i) {
        input += guess;
        input += "\n";
    }
    return input;
}

std::string repeated(int count, const std::string& text) {
    std::string result;
    for (int i = 0; i < count; ++i) {
        result += text;
    }
    return result;
}

// One round that ends in a hit, starting from 20 coins.
struct HitCase {
    // Becomes the last part of the test's name, so it must be unique in the suite and hold only
    // letters and digits.
    const char* name;
    std::int32_t target;
    int missCount;
    // The line expected between the hit and the coin change, empty for a normal target.
    std::string bonus;
    // The change as printed, sign included; balanceChange holds the same amount as a number.
    const char* change;
    std::int32_t balanceChange;
};

class TheHit : public testing::TestWithParam<HitCase> {};

// Misses are all guesses of 0, each answered with the larger hint.
TEST_P(TheHit, PaysThePrizeOfTheTargetLessOneCoinPerMiss) {
    const HitCase& hit = GetParam();
    const Played game = play(hit.target, misses(hit.missCount, "0") + std::to_string(hit.target) + "\n");
    EXPECT_EQ(
        game.output, repeated(hit.missCount, Prompt + Larger) + Prompt + Hit + hit.bonus + coinChangeLine(hit.change));
    EXPECT_EQ(game.balance, 20 + hit.balanceChange);
}

// The prizes are 8 for a normal target, 20 for a repdigit and 100 for 77, which gets its own bonus
// line and not the repdigit one. The miss counts sit around the break-even points: 8 - 8 is 0 and
// 8 - 9 is -1, just as 100 - 100 is 0 and 100 - 101 is -1. The target 100 is no repdigit and pays
// 8.
INSTANTIATE_TEST_SUITE_P(Prizes, TheHit,
    testing::Values(HitCase{"NormalAtOnce", 31, 0, "", "+8", 8}, HitCase{"HundredIsNormal", 100, 0, "", "+8", 8},
        HitCase{"EightMissesBreakEven", 31, 8, "", "±0", 0}, HitCase{"NineMissesLoseOne", 31, 9, "", "-1", -1},
        HitCase{"RepdigitAtOnce", 11, 0, Repdigit, "+20", 20},
        HitCase{"RepdigitNinetyNine", 99, 2, Repdigit, "+18", 18},
        HitCase{"LuckySevenAfterThreeMisses", 77, 3, LuckySeven, "+97", 97},
        HitCase{"LuckySevenAfterAHundredMisses", 77, 100, LuckySeven, "±0", 0},
        HitCase{"LuckySevenAfterAHundredAndOneMisses", 77, 101, LuckySeven, "-1", -1}),
    [](const testing::TestParamInfo<HitCase>& info) { return info.param.name; });

// Guesses outside 1 to 100 get a hint and cost a coin like others. Five misses leave 8 - 5 = 3,
// and the second 31 is never answered because the first one ends the round.
TEST(NumberGuessGame, HintsCompareAnyNumberWithTheTarget) {
    const Played game = play(31, "0\n-5\n150\n30\n32\n31\n31\n");
    EXPECT_EQ(game.output, Prompt + Larger + Prompt + Larger + Prompt + Smaller + Prompt + Larger + Prompt + Smaller +
                               Prompt + Hit + coinChangeLine("+3"));
    EXPECT_EQ(game.balance, 23);
}

// Nine misses turn the prize of 8 into -1, which uses up the single coin.
TEST(NumberGuessGame, ALossCanLeaveTheBalanceAtZero) {
    EXPECT_EQ(play(31, misses(9, "50") + "31\n", 1).balance, 0);
}

// The first value after seed 1 is 130, and 130 % 100 + 1 is 31.
TEST(NumberGuessGame, SeedOneHidesThirtyOne) {
    RandomSource generator;
    generator.seed(1);
    ConsoleHarness harness("31\n");
    std::int32_t balance = 20;
    NumberGuessGame{}.play(balance, harness.console(), generator);
    EXPECT_EQ(harness.output(), Prompt + Hit + coinChangeLine("+8"));
}

TEST(NumberGuessGame, DrawsOnceWhateverTheNumberOfGuesses) {
    RandomSource generator;
    generator.seed(1);
    ConsoleHarness harness("1\n2\n3\n31\n");
    std::int32_t balance = 20;
    NumberGuessGame{}.play(balance, harness.console(), generator);
    // With seed 1 the draws from 100 begin 31, 83, 91. Getting 83 here shows that the round took
    // only the first, despite three misses.
    EXPECT_EQ(generator.draw(100), 83);
}

// A hit after 12 misses would have cost 4 coins. Without the hit nothing is settled, and no coin
// change line appears.
TEST(NumberGuessGame, EndOfInputEndsTheGameWithTheBalanceUnchanged) {
    const Played game = play(31, misses(12, "0"));
    EXPECT_EQ(game.output, repeated(12, Prompt + Larger) + Prompt);
    EXPECT_EQ(game.balance, 20);
}

// The prize of 8 would pass the limit by 5, so the balance is held at INT32_MAX instead of
// overflowing.
TEST(NumberGuessGame, TheBalanceStopsAtTheLargestCount) {
    EXPECT_EQ(play(31, "31\n", INT32_MAX - 3).balance, INT32_MAX);
}

// Ten misses and a hit lose 2 coins, one more than the balance can lose.
TEST(NumberGuessGame, TheBalanceStopsAtTheSmallestCount) {
    EXPECT_EQ(play(31, misses(10, "0") + "31\n", INT32_MIN + 1).balance, INT32_MIN);
}

}  // namespace
