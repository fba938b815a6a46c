/*
 * Checks how CommandLine::parse turns program arguments into an action, an optional seed, an
 * optional encoding and a problem text. Two tables drive it: accepted lines compare the four
 * results, refused lines compare the complete message. Both go through a local parse() that builds
 * an argv in the shape main() receives. A last test compares versionText() with the version found
 * in the build's project file at run time.
 */
#include "shell/CommandLine.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Action = CommandLine::Action;

// Puts the program name first, then the arguments, then a null pointer that argc does not count.
// The list is taken by value because argv needs writable characters. These strings end with the
// call, so the returned CommandLine must not point into them.
CommandLine parse(std::vector<std::string> arguments) {
    // The name goes in before any pointer is taken; inserting later could move the strings and
    // leave argv dangling.
    arguments.insert(arguments.begin(), "coingame");
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    return CommandLine::parse(static_cast<int>(arguments.size()), argv.data());
}

struct AcceptedCase {
    const char* name;
    std::vector<std::string> arguments;
    Action action;
    std::optional<std::uint32_t> seed;
    std::optional<TextEncoding> encoding;
};

class AcceptedCommandLine : public testing::TestWithParam<AcceptedCase> {};

TEST_P(AcceptedCommandLine, GivesItsActionSeedAndEncoding) {
    const CommandLine line = parse(GetParam().arguments);
    EXPECT_EQ(line.action, GetParam().action);
    EXPECT_EQ(line.seed, GetParam().seed);
    EXPECT_EQ(line.encoding, GetParam().encoding);
    EXPECT_EQ(line.problem, "");
}

// A seed is taken modulo 2 to the 32, so -1 becomes 4294967295 and -2147483648 becomes 2147483648.
// A repeated option replaces the earlier value: --seed=3 followed by -s 4 gives 4, and
// --encoding=auto after utf-8 returns to no encoding. Help beats version even when it comes
// second.
INSTANTIATE_TEST_SUITE_P(Options, AcceptedCommandLine,
    testing::Values(AcceptedCase{"NoArgumentsPlaysFromTheClock", {}, Action::Play, {}, {}},
        AcceptedCase{"SeedWithEquals", {"--seed=1"}, Action::Play, 1U, {}},
        AcceptedCase{"SeedAsNextArgument", {"--seed", "77"}, Action::Play, 77U, {}},
        AcceptedCase{"ShortSeed", {"-s", "12"}, Action::Play, 12U, {}},
        AcceptedCase{"ShortSeedJoined", {"-s12"}, Action::Play, 12U, {}},
        AcceptedCase{"LargestSeed", {"--seed=4294967295"}, Action::Play, 4294967295U, {}},
        AcceptedCase{"NegativeSeedWrapsModulo2To32", {"-s", "-1"}, Action::Play, 4294967295U, {}},
        AcceptedCase{"SmallestSeed", {"--seed=-2147483648"}, Action::Play, 2147483648U, {}},
        AcceptedCase{"ZeroSeed", {"--seed=0"}, Action::Play, 0U, {}},
        AcceptedCase{"LastSeedWins", {"--seed=3", "-s", "4"}, Action::Play, 4U, {}},
        AcceptedCase{"Cp932", {"--encoding=cp932"}, Action::Play, {}, TextEncoding::Cp932},
        AcceptedCase{"Utf8", {"--encoding", "utf-8"}, Action::Play, {}, TextEncoding::Utf8},
        AcceptedCase{"AutoIsNoEncoding", {"--encoding=utf-8", "--encoding=auto"}, Action::Play, {}, {}},
        AcceptedCase{"SeedAndEncoding", {"--encoding=utf-8", "--seed=5"}, Action::Play, 5U, TextEncoding::Utf8},
        AcceptedCase{"Help", {"--help"}, Action::ShowHelp, {}, {}},
        AcceptedCase{"Version", {"--version"}, Action::ShowVersion, {}, {}},
        AcceptedCase{"HelpWinsOverVersion", {"--version", "--help"}, Action::ShowHelp, {}, {}}),
    [](const testing::TestParamInfo<AcceptedCase>& info) { return info.param.name; });

struct RefusedCase {
    const char* name;
    std::vector<std::string> arguments;
    std::string problem;
};

class RefusedCommandLine : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedCommandLine, NamesTheProblemAndPointsAtHelp) {
    const CommandLine line = parse(GetParam().arguments);
    EXPECT_EQ(line.action, Action::Refuse);
    EXPECT_EQ(line.problem, "coingame: " + GetParam().problem + " (see coingame --help)");
}

// Stops before the quoted value, so a case appends the rejected text as typed, down to '' for an
// empty one.
const std::string BadSeed = "the seed must be a whole number from -2147483648 to 4294967295, not ";

// 4294967296 and -2147483649 lie one past either end of the range. A plus sign and a leading blank
// are refused too, although C conversions such as strtol accept both. An unknown long option is
// quoted with its value, while --help=yes is named without it. For -qs2 the message names just the
// unknown letter.
INSTANTIATE_TEST_SUITE_P(Problems, RefusedCommandLine,
    testing::Values(RefusedCase{"UnknownLongOption", {"--colour"}, "unknown option '--colour'"},
        RefusedCase{"UnknownShortOption", {"-x"}, "unknown option '-x'"},
        RefusedCase{"StrayArgument", {"5"}, "unexpected argument '5'"},
        RefusedCase{"StrayArgumentAfterAnOption", {"--seed=1", "extra"}, "unexpected argument 'extra'"},
        RefusedCase{"SeedWithoutValue", {"--seed"}, "option '--seed' needs a value"},
        RefusedCase{"ShortSeedWithoutValue", {"-s"}, "option '-s' needs a value"},
        RefusedCase{"EmptySeed", {"--seed="}, BadSeed + "''"},
        RefusedCase{"SeedPastTheTop", {"--seed=4294967296"}, BadSeed + "'4294967296'"},
        RefusedCase{"SeedPastTheBottom", {"--seed=-2147483649"}, BadSeed + "'-2147483649'"},
        RefusedCase{"SeedWithLetters", {"--seed=12a"}, BadSeed + "'12a'"},
        RefusedCase{"SeedWithPlus", {"--seed=+1"}, BadSeed + "'+1'"},
        RefusedCase{"SeedWithBlank", {"--seed= 1"}, BadSeed + "' 1'"},
        RefusedCase{"HugeSeed", {"--seed=99999999999999999999999"}, BadSeed + "'99999999999999999999999'"},
        RefusedCase{
            "UnknownEncoding", {"--encoding=latin1"}, "the encoding must be auto, cp932 or utf-8, not 'latin1'"},
        RefusedCase{"HelpWithAStrayArgument", {"--help", "now"}, "unexpected argument 'now'"},
        RefusedCase{"HelpTakesNoValue", {"--help=yes"}, "option '--help' takes no value"},
        RefusedCase{"UnknownOptionWithAValue", {"--colour=red"}, "unknown option '--colour=red'"},
        RefusedCase{"UnknownShortOptionInACluster", {"-s1", "-qs2"}, "unknown option '-q'"}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return info.param.name; });

// The version as the project() line of the build records it.
std::string recordedVersion() {
    std::ifstream projectFile(COINGAME_PROJECT_FILE);
    const std::string text{std::istreambuf_iterator<char>(projectFile), std::istreambuf_iterator<char>()};
    const std::string_view line = "project(coingame VERSION ";
    const std::size_t start = text.find(line);
    if (start == std::string::npos) {
        // A file that cannot be opened reads as empty text and ends up here as well. ADD_FAILURE
        // marks the test failed without leaving the function, hence the return.
        ADD_FAILURE() << "no project() line with a version in " COINGAME_PROJECT_FILE;
        return "";
    }
    const std::size_t versionStart = start + line.size();
    // The version ends at the first blank or closing parenthesis: "VERSION 1.2.3 LANGUAGES CXX)"
    // gives 1.2.3.
    return text.substr(versionStart, text.find_first_of(" )", versionStart) - versionStart);
}

TEST(CommandLineTexts, VersionNamesTheProgramAndItsVersion) {
    EXPECT_EQ(versionText(), "coingame " + recordedVersion() + "\n");
}

}  // namespace
