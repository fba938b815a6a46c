#pragma once

#include <cstdint>
#include <optional>

class Console;
class RandomSource;

// One run of the program: the balance, the main menu and its dispatch, the
// game-over test and the farewell.
class GameHost {
public:
    // Without a seed the generator is seeded from the clock.
    GameHost(Console& console, RandomSource& generator, std::optional<std::uint32_t> seed = std::nullopt);

    void run();

private:
    static constexpr std::int32_t StartingBalance = 20;
    static constexpr std::uint32_t FarewellPause = 2000;

    // Plays the chosen entry; false once the run should end.
    bool dispatch(std::int32_t choice);

    std::int32_t balance = StartingBalance;
    Console& console;
    RandomSource& generator;
    std::optional<std::uint32_t> seed;
};
