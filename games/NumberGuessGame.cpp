/*
 * Runs a guessing game in which misses and the prize gather in coinChange, and the balance is
 * touched once, after the hit. If the input ends earlier, play returns with the balance as it was,
 * misses included. prize and writeCoinChange read the fields that play has set.
 */
#include "games/NumberGuessGame.hpp"

#include "chance/RandomSource.hpp"
#include "console/Console.hpp"
#include "games/Coins.hpp"

#include <optional>

namespace {

constexpr std::int32_t HighestTarget = 100;
constexpr std::int32_t MissPenalty = 1;
constexpr std::int32_t NormalPrize = 8;
constexpr std::int32_t RepdigitPrize = 20;
constexpr std::int32_t LuckySevenPrize = 100;
constexpr std::int32_t LuckyNumber = 77;
constexpr std::int32_t RepdigitStep = 11;

const Text GuessPrompt{"いくつだと思いますか？ "};
const Text TargetIsLarger{"もっと大きい\n"};
const Text TargetIsSmaller{"もっと小さい\n"};
const Text HitText{"当たり！\n"};
const Text LuckySevenBonus{"ラッキーセブンボーナス！\n"};
const Text RepdigitBonus{"ゾロ目ボーナス！\n"};
const Text CoinLossLine{"\nコインの増減：%d 枚\n\n"};
const Text CoinGainLine{"\nコインの増減：+%d 枚\n\n"};
const Text NoCoinChangeLine{"\nコインの増減：±%d 枚\n\n"};

}  // namespace

void NumberGuessGame::play(std::int32_t& balance, Console& console, RandomSource& generator) {
    coinChange = 0;
    target = generator.draw(HighestTarget);

    do {
        console.write(GuessPrompt);
        const std::optional<std::int32_t> entry = console.readNumber();
        if (!entry) {
            return;
        }
        guess = *entry;
        // At most one of the two hints applies to a guess. Numbers outside 1 to 100 are not
        // refused: they get a hint and cost a coin like other misses.
        if (target > guess) {
            console.write(TargetIsLarger);
            coinChange = addCoins(coinChange, -MissPenalty);
        }
        if (target < guess) {
            console.write(TargetIsSmaller);
            coinChange = addCoins(coinChange, -MissPenalty);
        }
    } while (target != guess);

    console.write(HitText);
    // Two misses and a target of 50 give -2 + 8 = 6; a target of 33 gives -2 + 20 = 18.
    coinChange = addCoins(coinChange, prize(console));
    writeCoinChange(console);
    balance = addCoins(balance, coinChange);
}

// The prize for the target, after writing its bonus line if it has one.
std::int32_t NumberGuessGame::prize(Console& console) const {
    // From 1 to 100 the multiples of 11 are exactly the repdigits 11 to 99. 77 is one of them, so
    // it is singled out before the common repdigit prize.
    if (target % RepdigitStep != 0) {
        return NormalPrize;
    }
    if (target == LuckyNumber) {
        console.write(LuckySevenBonus);
        return LuckySevenPrize;
    }
    console.write(RepdigitBonus);
    return RepdigitPrize;
}

// A negative number brings its own minus sign through %d, while the plus and ± are part of the
// texts. Zero comes up after eight misses and a normal prize.
void NumberGuessGame::writeCoinChange(Console& console) const {
    if (coinChange < 0) {
        console.writeFormatted(CoinLossLine, coinChange);
    } else if (coinChange > 0) {
        console.writeFormatted(CoinGainLine, coinChange);
    } else {
        console.writeFormatted(NoCoinChangeLine, coinChange);
    }
}
