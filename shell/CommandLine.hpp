#pragma once

#include "console/Text.hpp"

#include <cstdint>
#include <optional>
#include <string>

// What the player asked for on the command line.
struct CommandLine {
    enum class Action { Play, ShowHelp, ShowVersion, Refuse };

    Action action = Action::Play;
    // Draws from this seed instead of the clock's.
    std::optional<std::uint32_t> seed;
    // Writes this encoding instead of the one the output expects.
    std::optional<TextEncoding> encoding;
    // For Refuse: the one line that names the problem.
    std::string problem;

    static CommandLine parse(int argc, char* argv[]);
};

// The text of --help and of --version.
std::string usageText();
std::string versionText();
