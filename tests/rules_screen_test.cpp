/*
 * Shows one rules screen on scripted input and checks that its text appears once, that whichever
 * number is entered ends it, and that the closing line feed comes only after a number and not at
 * the end of the input.
 */
#include "ConsoleHarness.hpp"
#include "shell/RulesScreen.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string show(MenuChoice rules, std::string_view input) {
    ConsoleHarness harness(input);
    RulesScreen::show(harness.console(), rules);
    return harness.output();
}

TEST(RulesScreen, ShowsTheDoubleUpRulesAndEndsOnAnyNumber) {
    for (const char* entry : {"5\n", "1\n", "0\n", "-7\n", "99\n"}) {
        // The entry is added to a failure message, since the expected output is the same for each.
        EXPECT_EQ(show(MenuChoice::DoubleUpRules, entry), DoubleUpRulesText + "\r\n") << entry;
    }
}

TEST(RulesScreen, ShowsTheNumberGuessRulesAndEndsOnAnyNumber) {
    EXPECT_EQ(show(MenuChoice::NumberGuessRules, "2\n"), NumberGuessRulesText + "\r\n");
}

TEST(RulesScreen, EndOfInputEndsTheScreenWithoutTheLineFeed) {
    EXPECT_EQ(show(MenuChoice::DoubleUpRules, ""), DoubleUpRulesText);
}

}  // namespace
