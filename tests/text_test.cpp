#include "console/Text.hpp"
#include "console/ConsoleSystem.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string cp932Of(std::string_view utf8) {
    // The bytes are copied into a string of their own, so the result does not depend on the Text,
    // which is gone when the function returns.
    return std::string(Text(utf8).bytes(TextEncoding::Cp932));
}

struct SymbolCase {
    const char* symbol;
    // Ends at the first zero byte, which none of the codes listed here contains.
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

// The tilde between the digits must become 81 60. Code page 932 has it as the full-width form,
// U+FF5E, and not as the wave dash that looks like it.
TEST(Text, TheStakeRangeIsWrittenWithTheFullWidthTilde) {
    EXPECT_EQ(cp932Of("（１～５） "), "\x81\x69\x82\x50\x81\x60\x82\x54\x81\x6A ");
}

// The bell stays a single 07, and only the line feed grows to 0D 0A.
TEST(Text, LineFeedsLeaveAsCrLfAfterTheBell) {
    EXPECT_EQ(cp932Of("少なすぎます！\a\n"), "\x8F\xAD\x82\xC8\x82\xB7\x82\xAC\x82\xDC\x82\xB7\x81\x49\x07\x0D\x0A");
}

// The %d passes through as it stands: a Text converts characters and does not fill in numbers.
TEST(Text, KanaKanjiAndAsciiKeepTheirCodes) {
    EXPECT_EQ(cp932Of("コインの枚数 %d 枚"), "\x83\x52\x83\x43\x83\x93\x82\xCC\x96\x87\x90\x94 %d \x96\x87");
}

// EF BD 9E is U+FF5E, so the tilde is not exchanged for the wave dash in this form.
TEST(Text, Utf8FormKeepsTheCharactersWithCrLf) {
    EXPECT_EQ(Text("１～５\n").bytes(TextEncoding::Utf8), "\xEF\xBC\x91\xEF\xBD\x9E\xEF\xBC\x95\r\n");
}

// A character that code page 932 lacks refuses the whole text rather than
// cutting it short where the character stands.
TEST(Cp932Converter, RefusesATextWithACharacterItLacks) {
    EXPECT_EQ(console_system::convert("１€５", "UTF-8", "CP932"), std::nullopt);
    EXPECT_EQ(console_system::convert("１５", "UTF-8", "CP932"), std::optional<std::string>("\x82\x50\x82\x54"));
}

// Windows converts only to code page 932 (its console takes UTF-16): the
// other character sets' cases are for the systems whose terminals use them.
#ifndef _WIN32
struct CharsetCase {
    const char* name;
    const char* charset;
    const char* bytes;  // of "（１～５）\n"
};

class OtherCharset : public testing::TestWithParam<CharsetCase> {
protected:
    void SetUp() override {
        // Converting a plain letter is enough to learn whether the system knows the set. A skip in
        // SetUp also keeps the test body from running.
        if (!console_system::convert("a", "UTF-8", GetParam().charset)) {
            GTEST_SKIP() << "this system has no converter to " << GetParam().charset;
        }
    }
};

// Japanese character sets take the texts code for code, as Shift_JIS reads
// code page 932: ～ is the wave dash there.
TEST_P(OtherCharset, HoldsTheTextsCodeForCode) {
    const TextEncoding encoding = TextEncoding::named(GetParam().charset);
    EXPECT_EQ(Text("（１～５）\n").bytes(encoding), GetParam().bytes);
    EXPECT_TRUE(Text::allHeldBy(encoding));
}

// The Shift_JIS bytes equal those of code page 932. In GB18030 the tilde takes the four bytes 81
// 39 A4 31, while the characters around it take two each.
INSTANTIATE_TEST_SUITE_P(Terminals, OtherCharset,
    testing::Values(CharsetCase{"ShiftJisIsCodePage932", "SHIFT_JIS", "\x81\x69\x82\x50\x81\x60\x82\x54\x81\x6A\r\n"},
        CharsetCase{"EucJp", "EUC-JP", "\xA1\xCA\xA3\xB1\xA1\xC1\xA3\xB5\xA1\xCB\r\n"},
        CharsetCase{"Gb18030", "GB18030", "\xA3\xA8\xA3\xB1\x81\x39\xA4\x31\xA3\xB5\xA3\xA9\r\n"}),
    [](const testing::TestParamInfo<CharsetCase>& info) { return std::string(info.param.name); });

TEST(OtherCharsetText, IsKeptForTheLastSetAskedFor) {
    if (!console_system::convert("a", "UTF-8", "EUC-JP")) {
        GTEST_SKIP() << "this system has no converter to EUC-JP";
    }
    const Text text("１\n");
    EXPECT_EQ(text.bytes(TextEncoding::named("EUC-JP")), "\xA3\xB1\r\n");
    EXPECT_EQ(text.bytes(TextEncoding::named("UTF-8")), "\xEF\xBC\x91\r\n");
    EXPECT_EQ(text.bytes(TextEncoding::Cp932), "\x82\x50\r\n");
    EXPECT_EQ(text.bytes(TextEncoding::named("EUC-JP")), "\xA3\xB1\r\n");
}

#endif

// Latin-1 has no kana; UTF-16 writes even ASCII in two bytes; a name no
// converter knows holds nothing.
TEST(OtherCharsetText, ASetThatCannotHoldTheTextsIsRefused) {
    for (const char* charset : {"ISO-8859-1", "ANSI_X3.4-1968", "UTF-16LE", "NO-SUCH-CHARSET"}) {
        EXPECT_FALSE(Text::allHeldBy(TextEncoding::named(charset))) << charset;
    }
    EXPECT_TRUE(Text::allHeldBy(TextEncoding::Utf8));
    EXPECT_TRUE(Text::allHeldBy(TextEncoding::Cp932));
}

#ifndef _WIN32
TEST(OtherCharsetText, OneTextThatASetLacksRefusesTheSet) {
    if (!console_system::convert("a", "UTF-8", "EUC-JP")) {
        GTEST_SKIP() << "this system has no converter to EUC-JP";
    }
    const TextEncoding eucJp = TextEncoding::named("EUC-JP");
    ASSERT_TRUE(Text::allHeldBy(eucJp));
    {
        const Text euro("€\n");
        EXPECT_FALSE(Text::allHeldBy(eucJp));
    }
    EXPECT_TRUE(Text::allHeldBy(eucJp));
}
#endif

}  // namespace
