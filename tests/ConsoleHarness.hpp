#pragma once

#include "chance/RandomSource.hpp"
#include "console/Console.hpp"

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// The CP932 bytes, with CR LF line ends, of a text written here in UTF-8.
// Converted by the system's own converter, not by the game's Text class, so
// an expectation never depends on the code under test.
std::string cp932(std::string_view utf8);

// The two rules screens' texts, which the host tests expect too.
extern const std::string DoubleUpRulesText;
extern const std::string NumberGuessRulesText;

// Watches, from a thread of its own, how often the thread that made it has
// read since the read position of the input file inputFd reached its end.
// More reads than a console that keeps the end of its input ever makes there
// end the process with a message, as the test could never end by itself.
class EndOfInputWatch {
public:
    explicit EndOfInputWatch(int inputFd);
    ~EndOfInputWatch();
    EndOfInputWatch(const EndOfInputWatch&) = delete;
    EndOfInputWatch& operator=(const EndOfInputWatch&) = delete;

private:
    void watch();
    bool inputUsedUp() const;
    long readsSoFar() const;

    int inputFd_;
    int readCount_ = -1;
    std::mutex mutex_;
    std::condition_variable woken_;
    bool stopping_ = false;
    std::thread thread_;
};

// A real Console over a temporary input file holding the given bytes and a
// temporary output file, with a sleep that only records each pause. A
// console that reads on and on once it has read all of its input (where the
// system tells how often a thread reads: Linux) ends the tests at once and
// says so: such a read would wait for typing on a terminal, and spins here.
// The fuzzer leaves that out: libFuzzer's own time limit reports such an
// input, and a thread for each run would slow it down three times.
class ConsoleHarness {
public:
    enum class Watch { EndOfInput, None };

    explicit ConsoleHarness(
        std::string_view input, TextEncoding encoding = TextEncoding::Cp932, Watch watch = Watch::EndOfInput);
    ~ConsoleHarness();
    ConsoleHarness(const ConsoleHarness&) = delete;
    ConsoleHarness& operator=(const ConsoleHarness&) = delete;

    Console& console();
    // Everything written so far; the console is closed first so that all of
    // it is out.
    std::string output();
    // Adds bytes at the end of the input without moving the read position,
    // as a terminal does when more is typed after an end of file.
    void appendInput(std::string_view bytes);

    std::vector<std::uint32_t> pauses;

private:
    std::FILE* inputFile_;
    std::FILE* outputFile_;
    std::optional<Console> console_;
    std::unique_ptr<EndOfInputWatch> watch_;
};

// A generator whose clock always reads the given second.
RandomSource generatorAt(std::time_t second);

// 1970-01-02 00:00:00 UTC: a local date after 1970 in every time zone, so a
// generator seeded from a clock at this second draws as after seed(86400)
// wherever the tests run.
inline constexpr std::time_t SecondAfter1970InEveryZone = 86400;

// A generator freshly seeded so that its first draws of 1..n are the given
// numbers, found by trying seeds in turn; throws when no seed in the first
// 2^24 gives them, which only a broken draw can cause.
RandomSource generatorDrawing(std::int32_t n, const std::vector<std::int32_t>& draws);
