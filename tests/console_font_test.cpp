#include "console/ConsoleFont.hpp"

#include <gtest/gtest.h>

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

}  // namespace
