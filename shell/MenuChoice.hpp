#pragma once

#include <cstdint>

// The numbers of the main menu. Any other number selects nothing.
enum class MenuChoice : std::int32_t {
    DoubleUp = 1,
    NumberGuess = 2,
    DoubleUpRules = 3,
    NumberGuessRules = 4,
    Quit = 5,
};
