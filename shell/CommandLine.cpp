/*
 * Turns the program's arguments into a CommandLine, which tells main whether to play, print a text
 * or refuse. parse lets getopt_long split the arguments, has parseSeed and parseEncoding check the
 * values, and stops at the first problem with the result of refuse. Nothing is printed here; the
 * texts go back to the caller.
 */
#include "shell/CommandLine.hpp"

#include <charconv>
#include <cstring>
#include <getopt.h>
#include <string_view>

namespace {

// Options without a short letter start at 256, above every character code, so they cannot collide
// with 's' or with getopt_long's answers '?' and ':'.
enum LongOnly { EncodingOption = 256, HelpOption, VersionOption };

const option Options[] = {
    {"seed", required_argument, nullptr, 's'},
    {"encoding", required_argument, nullptr, EncodingOption},
    {"help", no_argument, nullptr, HelpOption},
    {"version", no_argument, nullptr, VersionOption},
    {nullptr, 0, nullptr, 0},
};

// A decimal number from -2^31 to 2^32 - 1, taken modulo 2^32 as the
// generator takes its seed.
std::optional<std::uint32_t> parseSeed(std::string_view text) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars takes no leading space or plus sign, and the test of end rejects trailing
    // characters, as in "12x". The wider 64-bit value lets both ends of the range be compared
    // before narrowing.
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() || value < INT32_MIN ||
        value > static_cast<std::int64_t>(UINT32_MAX)) {
        return std::nullopt;
    }
    // The conversion wraps modulo 2^32, so -1 and 4294967295 are the same seed.
    return static_cast<std::uint32_t>(value);
}

// The outer optional is empty for an unknown name; the inner one is empty for auto, which leaves
// the choice of encoding to the console.
std::optional<std::optional<TextEncoding>> parseEncoding(std::string_view text) {
    if (text == "auto") {
        // The inner type is spelled out so that the outer optional holds a value; std::nullopt
        // here would mean an unknown name.
        return std::optional<TextEncoding>{};
    }
    if (text == "cp932") {
        return TextEncoding::Cp932;
    }
    if (text == "utf-8") {
        return TextEncoding::Utf8;
    }
    return std::nullopt;
}

// Starts from a new CommandLine, so options read before the problem are dropped. The line has no
// line end; main adds it.
CommandLine refuse(const std::string& problem) {
    CommandLine refused;
    refused.action = CommandLine::Action::Refuse;
    refused.problem = "coingame: " + problem + " (see coingame --help)";
    return refused;
}

// Names what is wrong with the option just read. For a value given to an
// option that takes none, glibc answers '?' with optopt set and MinGW-w64
// answers ':'; an unknown long option has optopt 0.
std::string optionProblem(int answer, const std::string& given) {
    const bool isLong = given.rfind("--", 0) == 0;
    if (isLong && given.find('=') != std::string::npos && (answer == ':' || optopt != 0)) {
        return "option '" + given.substr(0, given.find('=')) + "' takes no value";
    }
    if (answer == ':') {
        return "option '" + given + "' needs a value";
    }
    // A short option is named from optopt, since several short options can share one argument.
    const std::string name = isLong ? given : std::string{'-', static_cast<char>(optopt)};
    return "unknown option '" + name + "'";
}

}  // namespace

CommandLine CommandLine::parse(int argc, char* argv[]) {
    CommandLine line;
    bool help = false;
    bool version = false;
    // getopt_long keeps its place in globals: start afresh and report
    // problems here, in one line, instead of its own messages.
    optind = 0;
    opterr = 0;
    // The leading colon makes getopt_long answer ':' instead of '?' when a value is missing; "s:"
    // gives -s a required value.
    for (int option; (option = getopt_long(argc, argv, ":s:", Options, nullptr)) != -1;) {
        const std::string given = argv[optind - 1];
        switch (option) {
        case 's':
            line.seed = parseSeed(optarg);
            if (line.seed) {
                break;
            }
            return refuse(
                "the seed must be a whole number from -2147483648 to 4294967295, not '" + std::string(optarg) + "'");
        case EncodingOption:
            if (const auto encoding = parseEncoding(optarg)) {
                // The last --encoding counts, and a later auto clears an earlier choice.
                line.encoding = *encoding;
                break;
            }
            return refuse("the encoding must be auto, cp932 or utf-8, not '" + std::string(optarg) + "'");
        case HelpOption:
            help = true;
            break;
        case VersionOption:
            version = true;
            break;
        default:
            return refuse(optionProblem(option, given));
        }
    }
    // What remains from optind on is not an option, and the program takes no other arguments.
    if (optind < argc) {
        return refuse("unexpected argument '" + std::string(argv[optind]) + "'");
    }
    // Decided after the whole line has been read, so a bad option is refused even beside --help.
    // Help wins over version.
    if (help) {
        line.action = Action::ShowHelp;
    } else if (version) {
        line.action = Action::ShowVersion;
    }
    return line;
}

std::string usageText() {
    return "Usage: coingame [--seed=N] [--encoding=auto|cp932|utf-8]\n"
           "A game of chance for coins, in Japanese, played by typing numbers.\n"
           "\n"
           "  -s, --seed=N        draw from seed N (-2147483648 to 4294967295) instead of\n"
           "                      the clock: the same seed and input replay a game\n"
           "      --encoding=E    write the text in cp932 or utf-8 whatever the output\n"
           "                      is; auto (the default) writes code page 932 to files\n"
           "                      and pipes, to a terminal its locale's character set\n"
           "                      if that holds Japanese (UTF-8, Shift_JIS, EUC-JP,\n"
           "                      GB18030...), else UTF-8\n"
           "      --help          show this help and exit\n"
           "      --version       show the version and exit\n";
}

// The literals are joined at compile time, so COINGAME_VERSION must be defined as a string
// literal.
std::string versionText() {
    return "coingame " COINGAME_VERSION "\n";
}
