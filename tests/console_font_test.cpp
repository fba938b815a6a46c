/*
 * Runs two table-driven checks on the console font helpers: which face to switch to so that
 * Japanese shows, and where a text breaks to fit a width. The rows of a table share one test, so a
 * failing row prints its name, or its paragraph and width.
 */
#include "console/ConsoleFont.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace {

TEST(JapaneseConsoleFace, ChoosesMsGothicElseTheFirstListedFaceOnlyWhenTheCurrentFontLacksJapanese) {
    struct Case {
        const char* name;
        bool currentShowsJapanese;
        std::vector<std::wstring> faces;
        std::optional<std::wstring> chosen;
    };
    // Names are compared whole, so MS Gothic UI gets no preference and is chosen there just for
    // being listed first.
    const Case cases[] = {
        {"the current font shows Japanese", true, {L"MS Gothic", L"IPAGothic"}, std::nullopt},
        {"MS Gothic, listed after another face", false, {L"IPAGothic", L"MS Gothic", L"Osaka"}, L"MS Gothic"},
        {"MS Gothic alone", false, {L"MS Gothic"}, L"MS Gothic"},
        {"no MS Gothic: the first face listed", false, {L"IPAGothic", L"Noto Sans Mono CJK JP"}, L"IPAGothic"},
        {"a name only like MS Gothic is another face", false, {L"MS Gothic UI", L"IPAGothic"}, L"MS Gothic UI"},
        {"no fixed-pitch face with Japanese", false, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(japaneseConsoleFace(c.currentShowsJapanese, c.faces), c.chosen) << c.name;
    }
}

TEST(WrappedAtSpaces, BreaksOnlyBetweenWordsIntoLinesShorterThanTheWidth) {
    struct Case {
        const char* paragraph;
        std::size_t width;
        const char* wrapped;
    };
    // A line must stay shorter than the width: "aaaa bbbb" has 9 characters, fits in 10 and breaks
    // in 9. A word longer than the width is kept whole on a line of its own.
    const Case cases[] = {
        {"coingame: a short hint", 80, "coingame: a short hint"},
        {"aaaa bbbb", 10, "aaaa bbbb"},
        {"aaaa bbbb", 9, "aaaa\nbbbb"},
        {"one two three four five", 10, "one two\nthree\nfour five"},
        {"a bbbbbbbbbb c", 5, "a\nbbbbbbbbbb\nc"},
        {"bbbbbbbbbb a", 5, "bbbbbbbbbb\na"},
        {"a bbbbbbbbbb", 5, "a\nbbbbbbbbbb"},
        {"", 80, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(wrappedAtSpaces(c.paragraph, c.width), c.wrapped) << c.paragraph << " in " << c.width;
    }
}

}  // namespace
