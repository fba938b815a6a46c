#include "ConsoleHarness.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

// What a read gives once the input is over, kept apart from the number 0.
constexpr std::optional<std::int32_t> Ended = std::nullopt;

// Reads as many numbers as expected and compares the whole sequence.
std::vector<std::optional<std::int32_t>> readAll(std::string_view input, std::size_t count) {
    ConsoleHarness harness(input);
    std::vector<std::optional<std::int32_t>> numbers;
    for (std::size_t i = 0; i < count; ++i) {
        numbers.push_back(harness.console().readNumber());
    }
    return numbers;
}

struct ReadCase {
    const char* name;
    // Raw bytes. A literal is split after a hex escape where a digit follows, because the escape
    // would take in that digit too.
    std::string input;
    std::vector<std::optional<std::int32_t>> numbers;
};

class ReadNumber : public testing::TestWithParam<ReadCase> {};

// One read is made per expected entry, so a trailing Ended checks that nothing more comes, and a
// second one that the end stays.
TEST_P(ReadNumber, GivesTheNumbersOfTheInputInOrder) {
    EXPECT_EQ(readAll(GetParam().input, GetParam().numbers.size()), GetParam().numbers);
}

// Text that is no number costs the rest of its line: 3.7 gives 3, then .7 is dropped up to the
// line feed. Carriage returns vanish before parsing, so a 1 and a 2 with one between them read as
// 12, and 0x1A ends the input even inside a line. Values wrap modulo 2 to the 32 into the signed
// range: 4294967297 gives 1, and -2147483649 gives 2147483647. Longer digit strings follow the
// same rule: 18446744073709551617 is 2 to the 64 plus 1 and gives 1.
INSTANTIATE_TEST_SUITE_P(Rules, ReadNumber,
    testing::Values(ReadCase{"BlanksBeforeASignedNumber", "  -3\n", {-3, Ended}},
        ReadCase{"PlusSign", "+7\n", {7, Ended}}, ReadCase{"LeadingZeros", "007\n", {7, Ended}},
        ReadCase{"MinusZero", "-0\n", {0, Ended}},
        ReadCase{"EmptyLinesAndAllWhiteSpaceArePassedOver", "\n  \n\t\v\f\r\n 42\n", {42, Ended}},
        ReadCase{"BlankSeparatesTwoNumbers", "1 3\n", {1, 3, Ended}},
        ReadCase{"TabSeparatesTwoNumbers", "1\t3\n", {1, 3, Ended}},
        ReadCase{"VerticalTabSeparatesTwoNumbers", "1\v3\n", {1, 3, Ended}},
        ReadCase{"FormFeedSeparatesTwoNumbers", "1\f3\n", {1, 3, Ended}},
        ReadCase{"LineFeedSeparatesTwoNumbers", "1\n3\n", {1, 3, Ended}},
        ReadCase{"LettersAfterDigitsStayForTheNextRead", "12abc\n5\n", {12, 5, Ended}},
        ReadCase{"ADecimalPointStopsTheNumber", "3.7\n9\n", {3, 9, Ended}},
        ReadCase{"ACommaStopsTheNumber", "12,5\n", {12, Ended}},
        ReadCase{"HexIsZeroThenGarbage", "0x10\n8\n", {0, 8, Ended}},
        ReadCase{"GarbageDropsTheRestOfItsLineOnly", "abc 4 5\n6\n", {6, Ended}},
        ReadCase{"SignBeforeABlankIsNoNumber", "- 4\n2\n", {2, Ended}},
        ReadCase{"TwoSignsAreNoNumber", "--4\n+-4\n3\n", {3, Ended}},
        ReadCase{"SignBeforeALineFeedIsNoNumber", "-\n2\n", {2, Ended}},
        ReadCase{"FullWidthDigitsAreNoNumber", "\x82\x50\x82\x51\n7\n", {7, Ended}},
        ReadCase{"IdeographicSpaceIsNotWhiteSpace",
            "\x81\x40"
            "12\n7\n",
            {7, Ended}},
        ReadCase{"HighBytesAreNoNumber", "\xFF\x80\n1\n", {1, Ended}},
        ReadCase{"CarriageReturnsAreTakenOut", "1\r2\r\n3\r\n", {12, 3, Ended}},
        ReadCase{"DigitsThenEndGiveANumberAndTheNextReadMeetsTheEnd", "12", {12, Ended, Ended}},
        ReadCase{"EmptyInputEndsAtOnce", "", {Ended, Ended}}, ReadCase{"WhiteSpaceThenEnd", " \n\n ", {Ended}},
        ReadCase{"LoneSignThenEnd", "-", {Ended, Ended}}, ReadCase{"GarbageThenEnd", "abc", {Ended}},
        ReadCase{"CtrlZEndsTheInputMidLine",
            "4\x1A"
            "5\n6\n",
            {4, Ended, Ended}},
        ReadCase{"CtrlZBeforeAnyDigit",
            "\x1A"
            "5\n",
            {Ended}},
        ReadCase{"CtrlZInsideGarbageEndsTheInput", "ab\x1A\n5\n", {Ended}},
        ReadCase{"LargestValue", "2147483647\n", {INT32_MAX}},
        ReadCase{"OnePastTheLargestWraps", "2147483648\n", {INT32_MIN}},
        ReadCase{"AllBitsSetIsMinusOne", "4294967295\n", {-1}}, ReadCase{"PastTwoToThe32Wraps", "4294967297\n", {1}},
        ReadCase{"NegatedWrapsToo", "-2147483649\n", {INT32_MAX}},
        ReadCase{"SmallestValue", "-2147483648\n", {INT32_MIN}},
        ReadCase{"NineteenDigits", "9999999999999999999\n",
            {static_cast<std::int32_t>(9999999999999999999ULL % 4294967296ULL)}},
        ReadCase{"TwentyDigitsKeepWrapping", "18446744073709551617\n", {1}},
        ReadCase{"ManyDigitsKeepWrapping", std::string(200, '0') + "4294967299\n", {3}}),
    [](const testing::TestParamInfo<ReadCase>& info) { return info.param.name; });

// After 65534 blanks, 12 fills the last two bytes of the first 64 KiB and 345 starts the next, so
// a number cut at that point must still come out whole.
TEST(ReadNumber, ReadsAcrossTheBufferBoundary) {
    std::string input(64 * 1024 - 2, ' ');
    input += "12345\n";
    EXPECT_EQ(readAll(input, 2), (std::vector<std::optional<std::int32_t>>{12345, Ended}));
}

// No line feed follows the 7, so its digits run up to the end of the input. That read still gives
// a number, and the flag waits for the next one.
TEST(ReadNumber, InputEndedIsSetOnlyOnceAReadMeetsTheEnd) {
    ConsoleHarness harness("7");
    EXPECT_EQ(harness.console().readNumber(), 7);
    EXPECT_FALSE(harness.console().inputEnded());
    EXPECT_EQ(harness.console().readNumber(), Ended);
    EXPECT_TRUE(harness.console().inputEnded());
}

// On a terminal more can be typed after an end of file; the game must not
// wait for it, nor need a second Ctrl+D.
TEST(ReadNumber, TheEndOfTheInputIsNeverAskedAgain) {
    // The end is met after digits, inside garbage, after a lone sign and straight away.
    for (const char* input : {"12", "abc", "-", ""}) {
        ConsoleHarness harness(input);
        while (harness.console().readNumber()) {
        }
        harness.appendInput("5\n");
        EXPECT_EQ(harness.console().readNumber(), Ended) << input;
    }
}

TEST(ReadNumber, AClosedInputEndsAtOnce) {
    Console closed(-1, -1, [](std::uint32_t) {});
    EXPECT_EQ(closed.readNumber(), Ended);
    EXPECT_TRUE(closed.inputEnded());
}

struct FormatCase {
    const char* text;
    std::int32_t value;
    std::string bytes;
};

class WriteFormatted : public testing::TestWithParam<FormatCase> {};

TEST_P(WriteFormatted, PutsTheAsciiDecimalInPlaceOfPercentD) {
    ConsoleHarness harness("");
    harness.console().writeFormatted(Text(GetParam().text), GetParam().value);
    EXPECT_EQ(harness.output(), GetParam().bytes);
}

// The number goes in as ASCII digits between the encoded halves. INT32_MIN is included because its
// magnitude does not fit in an int32_t.
INSTANTIATE_TEST_SUITE_P(Values, WriteFormatted,
    testing::Values(FormatCase{"コインの枚数 %d 枚", 20, cp932("コインの枚数 ") + "20" + cp932(" 枚")},
        FormatCase{"コインの枚数 %d 枚", -3, cp932("コインの枚数 ") + "-3" + cp932(" 枚")},
        FormatCase{
            "\nコインの増減：±%d 枚\n\n", 0, "\r\n" + cp932("コインの増減：±") + "0" + cp932(" 枚") + "\r\n\r\n"},
        FormatCase{"[%d]", INT32_MIN, "[-2147483648]"}, FormatCase{"[%d]", INT32_MAX, "[2147483647]"},
        FormatCase{"+%d\n", 8, "+8\r\n"}));

TEST(Write, WritesTheTextsInOrderWithCrLf) {
    ConsoleHarness harness("");
    harness.console().write(Text("少なすぎます！\a\n"));
    harness.console().write(Text("１～５ "));
    EXPECT_EQ(harness.output(), cp932("少なすぎます！") + "\x07\r\n" + "\x82\x50\x81\x60\x82\x54 ");
}

TEST(Write, Utf8ConsoleWritesTheSameCharactersInUtf8) {
    ConsoleHarness harness("", TextEncoding::Utf8);
    harness.console().writeFormatted(Text("Ａ ＝ %d\n"), 7);
    EXPECT_EQ(harness.output(), "Ａ ＝ 7\r\n");
}

TEST(Write, OutputLargerThanTheBufferArrivesWhole) {
    ConsoleHarness harness("");
    const Text line("0123456789abcdef");
    for (int i = 0; i < 10000; ++i) {
        harness.console().write(line);
    }
    std::string expected;
    for (int i = 0; i < 10000; ++i) {
        expected += "0123456789abcdef";
    }
    EXPECT_EQ(harness.output(), expected);
}

TEST(Write, AClosedOutputLosesTheBytesAndTheRunGoesOn) {
    std::FILE* input = std::tmpfile();
    std::fputs("5\n", input);
    std::rewind(input);
    std::vector<std::uint32_t> pauses;
    {
        const EndOfInputWatch watch(fileno(input));
        Console console(fileno(input), -1, [&](std::uint32_t milliseconds) { pauses.push_back(milliseconds); });
        console.write(Text("lost\n"));
        console.pause(1000);
        console.writeFormatted(Text("lost %d\n"), 7);
        EXPECT_EQ(console.readNumber(), 5);
        EXPECT_EQ(console.readNumber(), Ended);
    }
    std::fclose(input);
    EXPECT_EQ(pauses, std::vector<std::uint32_t>{1000});
}

TEST(Pause, SleepsAfterEverythingWrittenIsOut) {
    std::FILE* output = std::tmpfile();
    std::vector<long> sizesAtPause;
    {
        Console console(-1, fileno(output), [&](std::uint32_t) {
            // Seeking to the end measures what has reached the file at the moment of the sleep,
            // leaving out what Console may still hold.
            std::fseek(output, 0, SEEK_END);
            sizesAtPause.push_back(std::ftell(output));
        });
        console.write(Text("少なすぎます！\a\n"));
        console.pause(1000);
    }
    std::fclose(output);
    // Seven two-byte characters, the bell and CR LF: 14 + 1 + 2 = 17.
    EXPECT_EQ(sizesAtPause, std::vector<long>{17});
}

TEST(Pause, PassesTheMillisecondsToTheSleep) {
    ConsoleHarness harness("");
    harness.console().pause(1000);
    harness.console().pause(2000);
    EXPECT_EQ(harness.pauses, (std::vector<std::uint32_t>{1000, 2000}));
}

}  // namespace
