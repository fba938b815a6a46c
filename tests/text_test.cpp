#include "console/Text.hpp"
#include "console/ConsoleSystem.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string cp932Of(std::string_view utf8) {
    return std::string(Text(utf8).bytes(TextEncoding::Cp932));
}

struct SymbolCase {
    const char* symbol;
    const char* bytes;
};

class Cp932Symbols : public testing::TestWithParam<SymbolCase> {};

TEST_P(Cp932Symbols, BecomeTheirCodePage932Bytes) {
    EXPECT_EQ(cp932Of(GetParam().symbol), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(CodeTable, Cp932Symbols,
    testing::Values(SymbolCase{"　", "\x81\x40"}, SymbolCase{"、", "\x81\x41"}, SymbolCase{"。", "\x81\x42"},
        SymbolCase{"・", "\x81\x45"}, SymbolCase{"：", "\x81\x46"}, SymbolCase{"？", "\x81\x48"},
        SymbolCase{"！", "\x81\x49"}, SymbolCase{"ー", "\x81\x5B"}, SymbolCase{"～", "\x81\x60"},
        SymbolCase{"（", "\x81\x69"}, SymbolCase{"）", "\x81\x6A"}, SymbolCase{"±", "\x81\x7D"},
        SymbolCase{"＝", "\x81\x81"}, SymbolCase{"→", "\x81\xA8"}, SymbolCase{"０", "\x82\x4F"},
        SymbolCase{"１", "\x82\x50"}, SymbolCase{"５", "\x82\x54"}, SymbolCase{"８", "\x82\x57"},
        SymbolCase{"Ａ", "\x82\x60"}, SymbolCase{"Ｂ", "\x82\x61"}));

TEST(Text, TheStakeRangeIsWrittenWithTheFullWidthTilde) {
    EXPECT_EQ(cp932Of("（１～５） "), "\x81\x69\x82\x50\x81\x60\x82\x54\x81\x6A ");
}

TEST(Text, LineFeedsLeaveAsCrLfAfterTheBell) {
    EXPECT_EQ(cp932Of("少なすぎます！\a\n"), "\x8F\xAD\x82\xC8\x82\xB7\x82\xAC\x82\xDC\x82\xB7\x81\x49\x07\x0D\x0A");
}

TEST(Text, KanaKanjiAndAsciiKeepTheirCodes) {
    EXPECT_EQ(cp932Of("コインの枚数 %d 枚"), "\x83\x52\x83\x43\x83\x93\x82\xCC\x96\x87\x90\x94 %d \x96\x87");
}

TEST(Text, Utf8FormKeepsTheCharactersWithCrLf) {
    EXPECT_EQ(Text("１～５\n").bytes(TextEncoding::Utf8), "\xEF\xBC\x91\xEF\xBD\x9E\xEF\xBC\x95\r\n");
}

// A character that code page 932 lacks refuses the whole text rather than
// cutting it short where the character stands.
TEST(Cp932Converter, RefusesATextWithACharacterItLacks) {
    EXPECT_EQ(console_system::toCp932("１€５"), std::nullopt);
    EXPECT_EQ(console_system::toCp932("１５"), std::optional<std::string>("\x82\x50\x82\x54"));
}

}  // namespace
