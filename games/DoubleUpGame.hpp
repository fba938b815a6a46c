#pragma once

#include <cstdint>
#include <optional>

class Console;
class RandomSource;

// Stake 1 to 5 coins, predict whether a drawn number is smaller or larger
// than a shown one, double the stake on each hit, ride it or collect it.
class DoubleUpGame {
public:
    // Plays one whole game. The stake leaves the balance when it is placed;
    // a collected stake comes back into it.
    void play(std::int32_t& balance, Console& console, RandomSource& generator);

private:
    enum class Prediction { Smaller, Larger };
    enum class TurnOutcome { Win, Lose, Tie };

    static std::optional<std::int32_t> readStake(Console& console);
    TurnOutcome outcome(Prediction prediction) const;

    std::int32_t stake = 0;
    std::int32_t shownNumber = 0;
    std::int32_t drawnNumber = 0;
};
