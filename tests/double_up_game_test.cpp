/*
 * Plays rounds of DoubleUpGame from scripted input and compares the exact output, the final
 * balance and the pauses. A round takes the stake from the balance at once, shows a number, draws
 * another and judges the player's prediction; a win doubles the stake, which is then collected or
 * ridden. Expected output is put together from the text pieces below in the order the player sees
 * them. Later tests check how many draws are used, where the input may end and how counts stop at
 * INT32_MAX.
 */
#include "ConsoleHarness.hpp"
#include "games/DoubleUpGame.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

const std::string StakePrompt = cp932("かけ金を設定してください（１～５） ");
const std::string TooSmall = cp932("少なすぎます！\a\n");
const std::string TooLarge = cp932("大きすぎます！\a\n");
const std::string Win = cp932("当たり！\n");
const std::string Lose = cp932("ハズレ！\n\n");
const std::string Tie = cp932("再勝負！\n");
const std::string RideQuestion = cp932("\n勝ったコインをさらに賭けますか？\nはい　　→　１を入力\nいいえ　→　２を入力 ");
const std::string Collected = "\r\n";

std::string question(int shown) {
    return cp932("\nＡはＢより大きいか小さいか？\nＡ ＝ " + std::to_string(shown) +
                 "\n小さいと思うなら１を入力\n大きいと思うなら２を入力 ");
}

std::string drawn(int number) {
    return cp932("Ｂ ＝ " + std::to_string(number) + "\n");
}

struct Played {
    std::string output;
    std::int32_t balance;
    std::vector<std::uint32_t> pauses;
};

// The balance is a copy that the game changes and Played hands back. The generator is a reference,
// so a test can check afterwards how many draws were used.
Played play(std::string_view input, RandomSource& generator, std::int32_t balance = 20) {
    ConsoleHarness harness(input);
    DoubleUpGame{}.play(balance, harness.console(), generator);
    return {harness.output(), balance, harness.pauses};
}

// Seed 1 draws 1, 3 and 1. The stake of 2 leaves 18, grows to 4 and then 8 over the two wins, and
// collecting gives 18 + 8 = 26.
TEST(DoubleUpGame, WorkedExampleRidesTwoWinsAndCollectsEight) {
    RandomSource generator;
    generator.seed(1);
    const Played game = play("2\n2\n1\n1\n2\n", generator);
    EXPECT_EQ(game.output, StakePrompt + question(1) + drawn(3) + Win + RideQuestion + question(3) + drawn(1) + Win +
                               RideQuestion + Collected);
    EXPECT_EQ(game.balance, 26);
}

struct TurnCase {
    const char* name;
    std::int32_t shown;
    std::int32_t drawnNumber;
    const char* prediction;
    bool wins;
};

class OneTurn : public testing::TestWithParam<TurnCase> {};

// A stake of 3, one turn, and Collect after a win.
TEST_P(OneTurn, ComparesTheDrawnNumberWithTheShownOne) {
    const TurnCase& turn = GetParam();
    RandomSource generator = generatorDrawing(10, {turn.shown, turn.drawnNumber});
    const Played game = play(std::string("3\n") + turn.prediction + "\n2\n", generator);
    const std::string start = StakePrompt + question(turn.shown) + drawn(turn.drawnNumber);
    // The 3 leaves the balance first: a win pays 6, for 23, and a loss stays at 17. After a loss
    // there is no ride question for the trailing 2 to answer.
    if (turn.wins) {
        EXPECT_EQ(game.output, start + Win + RideQuestion + Collected);
        EXPECT_EQ(game.balance, 23);
    } else {
        EXPECT_EQ(game.output, start + Lose);
        EXPECT_EQ(game.balance, 17);
    }
}

// Just 1 predicts smaller; 0, 3 and -1 count as larger like 2. So -1 loses when 4 is drawn after a
// shown 7.
INSTANTIATE_TEST_SUITE_P(Predictions, OneTurn,
    testing::Values(TurnCase{"LargerWinsWhenBIsLarger", 4, 7, "2", true},
        TurnCase{"SmallerLosesWhenBIsLarger", 4, 7, "1", false}, TurnCase{"SmallerWinsWhenBIsSmaller", 7, 4, "1", true},
        TurnCase{"LargerLosesWhenBIsSmaller", 7, 4, "2", false}, TurnCase{"ZeroCountsAsLarger", 4, 7, "0", true},
        TurnCase{"ThreeCountsAsLarger", 4, 7, "3", true}, TurnCase{"MinusOneCountsAsLarger", 7, 4, "-1", false},
        TurnCase{"ShownTenCannotBeBeatenByLarger", 10, 9, "2", false},
        TurnCase{"ShownOneCannotBeBeatenBySmaller", 1, 2, "1", false},
        TurnCase{"ShownOneLosesNothingOnLarger", 1, 10, "2", true}),
    [](const testing::TestParamInfo<TurnCase>& info) { return info.param.name; });

// The 1 given before the tie is spent; the repeated question takes a new prediction, and 2 wins
// against the 8.
TEST(DoubleUpGame, ATieAsksAgainWithTheSameShownNumberAndANewDraw) {
    RandomSource generator = generatorDrawing(10, {5, 5, 8});
    const Played game = play("3\n1\n2\n2\n", generator);
    EXPECT_EQ(game.output,
        StakePrompt + question(5) + drawn(5) + Tie + question(5) + drawn(8) + Win + RideQuestion + Collected);
    EXPECT_EQ(game.balance, 23);
}

// 0 and 6 lie one outside the accepted 1 to 5. Four refusals give four pauses and cost nothing, so
// the balance is 20 - 3 + 6 = 23.
TEST(DoubleUpGame, RefusedStakesPauseAndLeaveTheBalanceAlone) {
    RandomSource generator = generatorDrawing(10, {4, 7});
    const Played game = play("0\n9\n-3\n6\n3\n2\n2\n", generator);
    EXPECT_EQ(game.output, StakePrompt + TooSmall + StakePrompt + TooLarge + StakePrompt + TooSmall + StakePrompt +
                               TooLarge + StakePrompt + question(4) + drawn(7) + Win + RideQuestion + Collected);
    EXPECT_EQ(game.pauses, (std::vector<std::uint32_t>{1000, 1000, 1000, 1000}));
    EXPECT_EQ(game.balance, 23);
}

TEST(DoubleUpGame, StakesOneAndFiveAreAccepted) {
    for (const char* stake : {"1\n", "5\n"}) {
        RandomSource generator = generatorDrawing(10, {4, 7});
        const Played game = play(std::string(stake) + "1\n", generator);
        EXPECT_EQ(game.output, StakePrompt + question(4) + drawn(7) + Lose) << stake;
        EXPECT_TRUE(game.pauses.empty());
    }
}

// The stake is not held against the balance: 1 - 5 = -4 on a loss, and -4 + 10 = 6 on a win.
TEST(DoubleUpGame, ABalanceOfOneStillTakesAStakeOfFive) {
    RandomSource losing = generatorDrawing(10, {4, 7});
    EXPECT_EQ(play("5\n1\n", losing, 1).balance, -4);
    RandomSource winning = generatorDrawing(10, {4, 7});
    EXPECT_EQ(play("5\n2\n2\n", winning, 1).balance, 6);
}

// The stake of 3 doubles to 6 and then 12, which joins the 17 left after staking.
TEST(DoubleUpGame, RidingShowsTheLastDrawnNumberAndDoublesAgain) {
    RandomSource generator = generatorDrawing(10, {4, 7, 2});
    const Played game = play("3\n2\n1\n1\n2\n", generator);
    EXPECT_EQ(game.output, StakePrompt + question(4) + drawn(7) + Win + RideQuestion + question(7) + drawn(2) + Win +
                               RideQuestion + Collected);
    EXPECT_EQ(game.balance, 29);
}

TEST(DoubleUpGame, ALossAfterRidingLosesOnlyThePlacedStake) {
    RandomSource generator = generatorDrawing(10, {4, 7, 9});
    const Played game = play("3\n2\n1\n1\n", generator);
    EXPECT_EQ(game.output, StakePrompt + question(4) + drawn(7) + Win + RideQuestion + question(7) + drawn(9) + Lose);
    EXPECT_EQ(game.balance, 17);
}

// An answer other than 1 or 2 forfeits the won coins and the stake with them, so the balance stays
// at 17. The question is not repeated for the 9 that follows.
TEST(DoubleUpGame, AnyOtherRideAnswerEndsTheGameUnpaid) {
    for (const char* answer : {"0\n", "3\n"}) {
        RandomSource generator = generatorDrawing(10, {4, 7});
        const Played game = play(std::string("3\n2\n") + answer + "9\n", generator);
        EXPECT_EQ(game.output, StakePrompt + question(4) + drawn(7) + Win + RideQuestion) << answer;
        EXPECT_EQ(game.balance, 17);
    }
}

TEST(DoubleUpGame, DrawsTheShownNumberThenOneNumberPerTurn) {
    RandomSource generator = generatorDrawing(10, {5, 5, 8, 9});
    RandomSource twin = generator;
    // Four draws: the shown 5, the tying 5, the winning 8 and the losing 9. The twin, copied
    // before play, skips as many, so equal next values mean the game drew exactly four.
    for (int i = 0; i < 4; ++i) {
        twin.next();
    }
    play("3\n2\n2\n1\n1\n", generator);  // tie, win and ride, loss
    EXPECT_EQ(generator.next(), twin.next());
}

TEST(DoubleUpGame, RefusedStakesDrawNothing) {
    RandomSource generator;
    generator.seed(1);
    play("0\n7\n", generator);
    // 1 is the first draw after seed 1, as in the worked example, so not even the shown number is
    // drawn before a stake is accepted.
    EXPECT_EQ(generator.draw(10), 1);
}

TEST(DoubleUpGame, EndOfInputEndsTheGameWhereverItIs) {
    struct Case {
        const char* input;
        std::string output;
        std::int32_t balance;
    };
    // From the third case on the balance is 17: the stake is gone once accepted, and the end of
    // the input does not bring it back.
    const Case cases[] = {
        {"", StakePrompt, 20},
        {"0\n", StakePrompt + TooSmall + StakePrompt, 20},
        {"3\n", StakePrompt + question(4), 17},
        {"3\n2\n", StakePrompt + question(4) + drawn(7) + Win + RideQuestion, 17},
        {"3\n2\n1\n", StakePrompt + question(4) + drawn(7) + Win + RideQuestion + question(7), 17},
    };
    for (const Case& c : cases) {
        RandomSource generator = generatorDrawing(10, {4, 7});
        const Played game = play(c.input, generator);
        EXPECT_EQ(game.output, c.output) << c.input;
        EXPECT_EQ(game.balance, c.balance) << c.input;
    }
}

// Plays every turn right, knowing the draws from a twin generator, and rides
// until the given number of wins before collecting.
std::string perfectPlay(RandomSource twin, std::int32_t stake, int wins) {
    // The generator arrives as a copy, so looking ahead here does not use up the caller's draws.
    std::string input = std::to_string(stake) + "\n";
    std::int32_t shown = twin.draw(10);
    for (int won = 0; won < wins;) {
        const std::int32_t next = twin.draw(10);
        if (next == shown) {
            // A tie uses up one prediction, whichever it is; the shown number and the win count
            // stay.
            input += "2\n";
            continue;
        }
        input += next < shown ? "1\n" : "2\n";
        // The count goes up before the comparison, so the last win is answered with 2 to collect
        // and the earlier ones with 1 to ride.
        input += ++won < wins ? "1\n" : "2\n";
        shown = next;
    }
    return input;
}

TEST(DoubleUpGame, TheStakeStopsDoublingAtTheLargestCount) {
    RandomSource generator;
    generator.seed(99);
    const Played game = play(perfectPlay(generator, 5, 31), generator, 1);
    // 5 doubled 28 times is 1342177280 and still fits; the 29th doubling would pass INT32_MAX, so
    // the stake is held there through the 31st win. Staking left 1 - 5 = -4, hence INT32_MAX - 4.
    EXPECT_EQ(game.balance, INT32_MAX - 4);
}

TEST(DoubleUpGame, ACollectedStakeStopsTheBalanceAtTheLargestCount) {
    RandomSource generator;
    generator.seed(7);
    const Played game = play(perfectPlay(generator, 5, 1), generator, INT32_MAX);
    // INT32_MAX - 5 + 10 would be 5 past the largest count.
    EXPECT_EQ(game.balance, INT32_MAX);
}

}  // namespace
