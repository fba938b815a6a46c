/*
 * Plays one betting game, from placing the stake to collecting or losing it. play takes the stake
 * out of the balance first and holds it in the stake field while turns repeat, so a game that ends
 * without collecting pays nothing back. outcome judges a turn from shownNumber and drawnNumber, so
 * play sets both before calling it.
 */
#include "games/DoubleUpGame.hpp"

#include "chance/RandomSource.hpp"
#include "console/Console.hpp"
#include "games/Coins.hpp"

namespace {

constexpr std::int32_t MinStake = 1;
constexpr std::int32_t MaxStake = 5;
constexpr std::int32_t HighestNumber = 10;
constexpr std::uint32_t RefusalPause = 1000;
constexpr std::int32_t SmallerEntry = 1;
constexpr std::int32_t RideAgain = 1;
constexpr std::int32_t Collect = 2;

// These stand at namespace scope so that they are in Text's list when main checks the character
// set; a Text made during a game would miss that check.
const Text StakePrompt{"かけ金を設定してください（１～５） "};
const Text StakeTooSmall{"少なすぎます！\a\n"};
const Text StakeTooLarge{"大きすぎます！\a\n"};
const Text Question{"\nＡはＢより大きいか小さいか？\nＡ ＝ %d\n小さいと思うなら１を入力\n大きいと思うなら２を入力 "};
const Text DrawnLine{"Ｂ ＝ %d\n"};
const Text WinText{"当たり！\n"};
const Text LoseText{"ハズレ！\n\n"};
const Text TieText{"再勝負！\n"};
const Text RideQuestion{"\n勝ったコインをさらに賭けますか？\nはい　　→　１を入力\nいいえ　→　２を入力 "};

}  // namespace

void DoubleUpGame::play(std::int32_t& balance, Console& console, RandomSource& generator) {
    const std::optional<std::int32_t> placed = readStake(console);
    if (!placed) {
        return;
    }
    stake = *placed;
    // With 20 coins and a stake of 3 the balance drops to 17 here; one hit makes the stake 6, and
    // collecting it gives 23.
    balance = addCoins(balance, -stake);
    shownNumber = generator.draw(HighestNumber);

    for (;;) {
        console.writeFormatted(Question, shownNumber);
        // B is drawn before the prediction is read, as the game always has.
        drawnNumber = generator.draw(HighestNumber);
        const std::optional<std::int32_t> entry = console.readNumber();
        if (!entry) {
            return;
        }
        // Any number other than 1 counts as a prediction of larger.
        const Prediction prediction = *entry == SmallerEntry ? Prediction::Smaller : Prediction::Larger;
        console.writeFormatted(DrawnLine, drawnNumber);

        switch (outcome(prediction)) {
        case TurnOutcome::Tie:
            console.write(TieText);
            // A tie keeps the stake and A; the next turn draws only a new B.
            continue;
        case TurnOutcome::Lose:
            stake = 0;
            console.write(LoseText);
            return;
        case TurnOutcome::Win:
            stake = addCoins(stake, stake);
            console.write(WinText);
            break;
        }

        console.write(RideQuestion);
        const std::optional<std::int32_t> answer = console.readNumber();
        if (!answer) {
            return;
        }
        if (*answer == RideAgain) {
            // The B just revealed becomes the next turn's A.
            shownNumber = drawnNumber;
            continue;
        }
        if (*answer == Collect) {
            balance = addCoins(balance, stake);
            console.write(LineFeed);
        }
        return;
    }
}

// Asks until a stake from 1 to 5 is entered; refusals cost nothing.
std::optional<std::int32_t> DoubleUpGame::readStake(Console& console) {
    for (;;) {
        console.write(StakePrompt);
        const std::optional<std::int32_t> entry = console.readNumber();
        if (!entry) {
            return std::nullopt;
        }
        if (*entry >= MinStake && *entry <= MaxStake) {
            return entry;
        }
        console.write(*entry < MinStake ? StakeTooSmall : StakeTooLarge);
        console.pause(RefusalPause);
    }
}

DoubleUpGame::TurnOutcome DoubleUpGame::outcome(Prediction prediction) const {
    // Equality has to be ruled out first: below, an equal number would count as not smaller and so
    // win for Larger. With A = 7 and B = 4, Smaller wins and Larger loses.
    if (drawnNumber == shownNumber) {
        return TurnOutcome::Tie;
    }
    const bool drawnIsSmaller = drawnNumber < shownNumber;
    return drawnIsSmaller == (prediction == Prediction::Smaller) ? TurnOutcome::Win : TurnOutcome::Lose;
}
