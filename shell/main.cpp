/*
 * Reads the command line, answers help, version and refusals directly, and otherwise checks the
 * output's character set before a GameHost plays. The exit status is 0 after a game or an
 * information text, 1 when the texts cannot be converted and 2 for a refused command line.
 */
#include "chance/RandomSource.hpp"
#include "console/Console.hpp"
#include "console/Text.hpp"
#include "shell/CommandLine.hpp"
#include "shell/GameHost.hpp"

#include <cstdio>

namespace {

constexpr int CannotWriteText = 1;
constexpr int UsageError = 2;

}  // namespace

int main(int argc, char* argv[]) {
    const CommandLine commandLine = CommandLine::parse(argc, argv);
    switch (commandLine.action) {
    case CommandLine::Action::ShowHelp:
        std::fputs(usageText().c_str(), stdout);
        return 0;
    case CommandLine::Action::ShowVersion:
        std::fputs(versionText().c_str(), stdout);
        return 0;
    case CommandLine::Action::Refuse:
        std::fprintf(stderr, "%s\n", commandLine.problem.c_str());
        return UsageError;
    case CommandLine::Action::Play:
        break;
    }
    // The console comes first because it settles the encoding that the check needs.
    Console console = Console::forStandardStreams(commandLine.encoding);
    // A system without the converter to the output's character set (a libc
    // installed without its conversion modules) cannot write a single text.
    if (!Text::allHeldBy(console.encoding())) {
        std::fprintf(stderr, "coingame: this system cannot convert text to %s\n", console.encoding().charset().c_str());
        return CannotWriteText;
    }
    // Declared before the host, which refers to it, and so destroyed after it.
    RandomSource generator;
    GameHost host(console, generator, commandLine.seed);
    host.run();
    return 0;
}
