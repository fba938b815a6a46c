#include "ConsoleHarness.hpp"

#include <stdexcept>

std::string cp932(std::string_view utf8) {
    return std::string(Text(utf8).bytes(TextEncoding::Cp932));
}

ConsoleHarness::ConsoleHarness(std::string_view input, TextEncoding encoding)
    : inputFile_(std::tmpfile()), outputFile_(std::tmpfile()) {
    if (inputFile_ == nullptr || outputFile_ == nullptr) {
        throw std::runtime_error("cannot make a temporary file");
    }
    std::fwrite(input.data(), 1, input.size(), inputFile_);
    std::fflush(inputFile_);
    std::rewind(inputFile_);
    console_.emplace(
        fileno(inputFile_), fileno(outputFile_), [this](std::uint32_t milliseconds) { pauses.push_back(milliseconds); },
        encoding);
}

ConsoleHarness::~ConsoleHarness() {
    console_.reset();
    std::fclose(inputFile_);
    std::fclose(outputFile_);
}

Console& ConsoleHarness::console() {
    return *console_;
}

std::string ConsoleHarness::output() {
    console_.reset();
    std::rewind(outputFile_);
    std::string bytes;
    char chunk[4096];
    for (std::size_t count; (count = std::fread(chunk, 1, sizeof chunk, outputFile_)) > 0;) {
        bytes.append(chunk, count);
    }
    return bytes;
}

RandomSource generatorAt(std::time_t second) {
    return RandomSource([second] { return second; });
}

RandomSource generatorDrawing(std::int32_t n, const std::vector<std::int32_t>& draws) {
    for (std::uint32_t seed = 0;; ++seed) {
        RandomSource trial;
        trial.seed(seed);
        bool matches = true;
        for (std::int32_t wanted : draws) {
            if (trial.draw(n) != wanted) {
                matches = false;
                break;
            }
        }
        if (matches) {
            RandomSource generator;
            generator.seed(seed);
            return generator;
        }
    }
}
