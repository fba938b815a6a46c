#pragma once

#include <cstdint>

class Console;
class RandomSource;

// Guess a secret number from 1 to 100 with hints; each miss costs a coin and
// the hit wins 8, 20 for a repdigit, 100 for 77.
class NumberGuessGame {
public:
    // Plays one whole game; the balance changes once, by the coin change
    // shown at the hit.
    void play(std::int32_t& balance, Console& console, RandomSource& generator);

private:
    std::int32_t prize(Console& console) const;
    void writeCoinChange(Console& console) const;

    std::int32_t target = 0;
    std::int32_t guess = 0;
    std::int32_t coinChange = 0;
};
