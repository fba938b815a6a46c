#pragma once

#include "shell/MenuChoice.hpp"

class Console;

// Explains one game and waits for any number, so the text stays in view.
class RulesScreen {
public:
    // rules is DoubleUpRules or NumberGuessRules.
    static void show(Console& console, MenuChoice rules);
};
