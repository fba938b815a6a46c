#pragma once

#include "console/Text.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

// The player's only channel: message texts out, numbers in, timed pauses.
// Its seams are the file descriptors it reads and writes and the sleep it
// pauses with, so tests run it over temporary files and a fake sleep.
class Console {
public:
    using Sleep = std::function<void(std::uint32_t milliseconds)>;

    Console(int inputFd, int outputFd, Sleep sleep, TextEncoding encoding = TextEncoding::Cp932);
    ~Console();
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    // The console of the process: standard input and output and the
    // platform's sleep. The texts go out in the given encoding, or without
    // one in what the terminal expects (CP932 to files and pipes).
    static Console forStandardStreams(std::optional<TextEncoding> encoding = std::nullopt);

    const TextEncoding& encoding() const {
        return encoding_;
    }

    void write(const Text& text);
    // Writes the text with the decimal form of value in place of its %d.
    void writeFormatted(const Text& text, std::int32_t value);

    // The next number of the input, or nothing once the input has ended.
    // A byte that cannot begin a number is dropped with the rest of its line.
    std::optional<std::int32_t> readNumber();
    // True from the first read that met the end of the input.
    bool inputEnded() const;

    void pause(std::uint32_t milliseconds);

private:
    static constexpr int EndOfInput = -1;

    Console(int inputFd, int outputFd, Sleep sleep, TextEncoding encoding, bool standardStreams);

    int peekByte();
    void skipByte();
    bool fillInput();
    void dropRestOfLine();

    void append(std::string_view bytes);
    void flush();

    int inputFd_;
    int outputFd_;
    Sleep sleep_;
    TextEncoding encoding_;
    bool outputIsTerminal_;
    // Made by forStandardStreams, which prepared them for the game.
    bool standardStreams_;

    // The read-ahead: bytes taken in and not yet used by a read.
    std::vector<char> input_;
    std::size_t inputPosition_ = 0;
    std::size_t inputEnd_ = 0;
    // No byte will come any more: end of file, a read error or a 0x1A.
    bool inputExhausted_ = false;
    // A read has met the end of the input.
    bool inputEnded_ = false;

    // Bytes written and not yet out; they go out before the program blocks.
    std::vector<char> output_;
    std::size_t outputSize_ = 0;
    // The output cannot be written any more; what follows is dropped.
    bool outputLost_ = false;
};
