#include "ConsoleHarness.hpp"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

std::string withCrLf(std::string_view text) {
    std::string result;
    for (char byte : text) {
        if (byte == '\n') {
            result += '\r';
        }
        result += byte;
    }
    return result;
}

#ifdef _WIN32
std::string systemCp932(std::string_view utf8) {
    // Each UTF-8 byte yields at most one UTF-16 unit, and each unit at most two bytes in code page
    // 932, so both buffers are large enough before they are cut to the returned lengths.
    std::wstring wide(utf8.size(), L'\0');
    wide.resize(static_cast<std::size_t>(MultiByteToWideChar(
        CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), static_cast<int>(wide.size()))));
    std::string bytes(wide.size() * 2, '\0');
    bytes.resize(static_cast<std::size_t>(WideCharToMultiByte(932, 0, wide.data(), static_cast<int>(wide.size()),
        bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr)));
    return bytes;
}
#else
std::string systemCp932(std::string_view utf8) {
    iconv_t converter = iconv_open("CP932", "UTF-8");
    std::string input(utf8);
    // Code page 932 needs no more bytes than UTF-8 for the same text. "はい" takes 6 bytes in and 4
    // out, so outLeft ends at 2 and the resize below keeps 4.
    std::string bytes(utf8.size(), '\0');
    char* in = input.data();
    std::size_t inLeft = input.size();
    char* out = bytes.data();
    std::size_t outLeft = bytes.size();
    const std::size_t converted = iconv(converter, &in, &inLeft, &out, &outLeft);
    // Closed before the result is tested, so the throw does not leak the converter.
    iconv_close(converter);
    if (converted == static_cast<std::size_t>(-1)) {
        throw std::runtime_error("the test's text is not convertible to CP932");
    }
    bytes.resize(bytes.size() - outLeft);
    return bytes;
}
#endif

}  // namespace

std::string cp932(std::string_view utf8) {
    // Adding CR after the conversion is sound because a line feed byte is never the second half of
    // a two-byte character in code page 932.
    return withCrLf(systemCp932(utf8));
}

const std::string DoubleUpRulesText = cp932(
    "１～１０までの数でダブルアップゲームします。\n"
    "最初は、５枚までしか賭けられませんが、\n"
    "勝てば、勝ちコインをさらに賭けることも出来ます\n"
    "\n"
    "説明を終わるには、何か数字を入力してください。 ");

const std::string NumberGuessRulesText = cp932(
    "ランダムな１～１００までの数を当てるゲームです。\n"
    "数字を聞かれますので、当ててください。\n"
    "外れると、コインが１枚減ります。\n"
    "その数より大きいか小さいかを教えてくれるので\n"
    "もう一度入力してください\n"
    "特定の数だった場合、通常よりも多くのコインをもらえます。\n"
    "\n"
    "通常の数　　　８枚ゲット！\n"
    "ゾロ目　　　２０枚ゲット！！\n"
    "？？？　　１００枚ゲット！！！\n"
    "\n"
    "説明を終わるには、何か数字を入力してください。 ");

namespace {

constexpr auto LookInterval = std::chrono::milliseconds(10);
// Far more than the one read that meets the end, or any reads of the
// system's own (a converter's files) in the meantime.
constexpr long ReadsAfterTheEnd = 100000;

}  // namespace

EndOfInputWatch::EndOfInputWatch(int inputFd) : inputFd_(inputFd) {
#ifndef _WIN32
    readCount_ = ::open("/proc/thread-self/io", O_RDONLY | O_CLOEXEC);
    if (readCount_ >= 0) {
        thread_ = std::thread([this] { watch(); });
    }
#endif
}

EndOfInputWatch::~EndOfInputWatch() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    woken_.notify_one();
    if (thread_.joinable()) {
        thread_.join();
    }
#ifndef _WIN32
    if (readCount_ >= 0) {
        ::close(readCount_);
    }
#endif
}

void EndOfInputWatch::watch() {
    constexpr long NotAtTheEnd = -1;
    long readsAtTheEnd = NotAtTheEnd;
    std::unique_lock<std::mutex> lock(mutex_);
    while (!woken_.wait_for(lock, LookInterval, [this] { return stopping_; })) {
        const long reads = readsSoFar();
        if (!inputUsedUp() || reads < 0) {
            readsAtTheEnd = NotAtTheEnd;
        } else if (readsAtTheEnd == NotAtTheEnd) {
            readsAtTheEnd = reads;
        } else if (reads - readsAtTheEnd > ReadsAfterTheEnd) {
            std::fprintf(stderr,
                "\nThe console read its input %ld times more after it had read all of it: it does not keep the "
                "end of the input, and this test would never end.\n",
                reads - readsAtTheEnd);
            std::fflush(stderr);
            std::_Exit(EXIT_FAILURE);
        }
    }
}

bool EndOfInputWatch::inputUsedUp() const {
#ifdef _WIN32
    return false;
#else
    struct stat file {};
    const off_t position = ::lseek(inputFd_, 0, SEEK_CUR);
    return ::fstat(inputFd_, &file) == 0 && position >= file.st_size;
#endif
}

// The thread's reads, each counted as it returns; -1 where unknown.
long EndOfInputWatch::readsSoFar() const {
#ifdef _WIN32
    return -1;
#else
    char record[512];
    const ssize_t size = ::pread(readCount_, record, sizeof record - 1, 0);
    if (size <= 0) {
        return -1;
    }
    record[size] = '\0';
    constexpr std::string_view Field = "syscr: ";
    const char* field = std::strstr(record, Field.data());
    return field == nullptr ? -1 : std::strtol(field + Field.size(), nullptr, 10);
#endif
}

ConsoleHarness::ConsoleHarness(std::string_view input, TextEncoding encoding, Watch watch)
    : inputFile_(std::tmpfile()), outputFile_(std::tmpfile()) {
    if (inputFile_ == nullptr || outputFile_ == nullptr) {
        throw std::runtime_error("cannot make a temporary file");
    }
    std::fwrite(input.data(), 1, input.size(), inputFile_);
    std::fflush(inputFile_);
    std::rewind(inputFile_);
    console_.emplace(
        fileno(inputFile_), fileno(outputFile_), [this](std::uint32_t milliseconds) { pauses.push_back(milliseconds); },
        std::move(encoding));
    if (watch == Watch::EndOfInput) {
        watch_ = std::make_unique<EndOfInputWatch>(fileno(inputFile_));
    }
}

ConsoleHarness::~ConsoleHarness() {
    watch_.reset();
    console_.reset();
    std::fclose(inputFile_);
    std::fclose(outputFile_);
}

Console& ConsoleHarness::console() {
    return *console_;
}

void ConsoleHarness::appendInput(std::string_view bytes) {
    // Writing at the end moves the position that the stream shares with its descriptor, so it is
    // saved here and restored after the flush.
    const long readPosition = std::ftell(inputFile_);
    std::fseek(inputFile_, 0, SEEK_END);
    std::fwrite(bytes.data(), 1, bytes.size(), inputFile_);
    std::fflush(inputFile_);
    std::fseek(inputFile_, readPosition, SEEK_SET);
}

std::string ConsoleHarness::output() {
    // After this there is no console left: console() must not be called again, though output() can
    // be.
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
    // The second is captured by value, so the clock outlives this call.
    return RandomSource([second] { return second; });
}

RandomSource generatorDrawing(std::int32_t n, const std::vector<std::int32_t>& draws) {
    constexpr std::uint32_t SeedsTried = 1U << 24;
    for (std::uint32_t seed = 0; seed < SeedsTried; ++seed) {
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
            // The trial has already used up the wanted draws, so a new generator starts again from
            // the same seed. An empty list matches seed 0 at once.
            RandomSource generator;
            generator.seed(seed);
            return generator;
        }
    }
    throw std::runtime_error("no seed gives the wanted draws; is draw(n) broken?");
}
