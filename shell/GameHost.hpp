#pragma once

#include <cstdint>

class Console;
class RandomSource;

// One run of the program: the balance, the main menu and its dispatch, the
// game-over test and the farewell.
class GameHost {
public:
    GameHost(Console& console, RandomSource& generator);

    void run();

private:
    static constexpr std::int32_t StartingBalance = 20;
    static constexpr std::uint32_t FarewellPause = 2000;

    // Plays the chosen entry; false once the run should end.
    bool dispatch(std::int32_t choice);

    std::int32_t balance = StartingBalance;
    Console& console;
    RandomSource& generator;
};
