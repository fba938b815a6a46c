#include "console/Console.hpp"

#include <cerrno>
#include <charconv>
#include <cstring>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <clocale>
#include <csignal>
#include <ctime>
#include <langinfo.h>
#include <strings.h>
#include <unistd.h>
#endif

namespace {

constexpr std::size_t BufferSize = 64 * 1024;
constexpr char CarriageReturn = '\r';
// A Ctrl+Z in the input ends it, as on the Windows console.
constexpr char EndOfFileMark = 0x1A;

bool isWhiteSpace(int byte) {
    return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\v' || byte == '\f' || byte == '\r';
}

bool isDigit(int byte) {
    return byte >= '0' && byte <= '9';
}

#ifdef _WIN32
long readSome(int fd, char* buffer, std::size_t size) {
    return _read(fd, buffer, static_cast<unsigned>(size));
}

long writeSome(int fd, const char* bytes, std::size_t size) {
    return _write(fd, bytes, static_cast<unsigned>(size));
}

bool isTerminal(int fd) {
    return _isatty(fd) != 0;
}

void sleepMilliseconds(std::uint32_t milliseconds) {
    Sleep(milliseconds);
}

// The C runtime must translate nothing: Console writes the CR of each line
// end itself and drops every CR that it reads.
void prepareStandardStreams() {
    _setmode(0, _O_BINARY);
    _setmode(1, _O_BINARY);
}

bool outputExpectsUtf8() {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) && GetConsoleOutputCP() == CP_UTF8;
}
#else
long readSome(int fd, char* buffer, std::size_t size) {
    return ::read(fd, buffer, size);
}

long writeSome(int fd, const char* bytes, std::size_t size) {
    return ::write(fd, bytes, size);
}

bool isTerminal(int fd) {
    return ::isatty(fd) != 0;
}

void sleepMilliseconds(std::uint32_t milliseconds) {
    timespec remaining{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
    while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
    }
}

// A reader that has gone away must not kill the game: the bytes are lost
// and the run goes on.
void prepareStandardStreams() {
    std::signal(SIGPIPE, SIG_IGN);
}

// Systems spell the character set "UTF-8" or "utf8".
bool outputExpectsUtf8() {
    if (!isTerminal(1) || std::setlocale(LC_CTYPE, "") == nullptr) {
        return false;
    }
    std::string_view codeset = nl_langinfo(CODESET);
    std::string letters;
    for (char c : codeset) {
        if (c != '-') {
            letters += c;
        }
    }
    return strcasecmp(letters.c_str(), "utf8") == 0;
}
#endif

}  // namespace

Console::Console(int inputFd, int outputFd, Sleep sleep, TextEncoding encoding)
    : inputFd_(inputFd),
      outputFd_(outputFd),
      sleep_(std::move(sleep)),
      encoding_(encoding),
      outputIsTerminal_(isTerminal(outputFd)),
      input_(BufferSize),
      output_(BufferSize) {}

Console::~Console() {
    flush();
}

Console Console::forStandardStreams() {
    prepareStandardStreams();
    return Console(0, 1, sleepMilliseconds, outputExpectsUtf8() ? TextEncoding::Utf8 : TextEncoding::Cp932);
}

void Console::write(const Text& text) {
    append(text.bytes(encoding_));
    if (outputIsTerminal_) {
        flush();
    }
}

void Console::writeFormatted(const Text& text, std::int32_t value) {
    const std::string_view bytes = text.bytes(encoding_);
    const std::size_t placeholder = bytes.find("%d");
    char digits[16];
    const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    append(bytes.substr(0, placeholder));
    append(std::string_view(digits, static_cast<std::size_t>(end - digits)));
    append(bytes.substr(placeholder + 2));
    if (outputIsTerminal_) {
        flush();
    }
}

std::optional<std::int32_t> Console::readNumber() {
    for (;;) {
        int byte = peekByte();
        while (isWhiteSpace(byte)) {
            skipByte();
            byte = peekByte();
        }
        bool negative = false;
        if (byte == '+' || byte == '-') {
            negative = byte == '-';
            skipByte();
            byte = peekByte();
        }
        if (byte == EndOfInput) {
            inputEnded_ = true;
            return std::nullopt;
        }
        if (!isDigit(byte)) {
            dropRestOfLine();
            continue;
        }
        // Unsigned arithmetic wraps modulo 2^32 however many digits come.
        std::uint32_t value = 0;
        while (isDigit(byte)) {
            value = value * 10U + static_cast<std::uint32_t>(byte - '0');
            skipByte();
            byte = peekByte();
        }
        if (negative) {
            value = 0U - value;
        }
        return static_cast<std::int32_t>(value);
    }
}

bool Console::inputEnded() const {
    return inputEnded_;
}

void Console::pause(std::uint32_t milliseconds) {
    flush();
    sleep_(milliseconds);
}

// The byte at the read position, or EndOfInput. Carriage returns are taken
// out here, so no reader ever sees one.
int Console::peekByte() {
    for (;;) {
        if (inputPosition_ == inputEnd_ && !fillInput()) {
            return EndOfInput;
        }
        const char byte = input_[inputPosition_];
        if (byte == EndOfFileMark) {
            inputExhausted_ = true;
            return EndOfInput;
        }
        if (byte != CarriageReturn) {
            return static_cast<unsigned char>(byte);
        }
        ++inputPosition_;
    }
}

void Console::skipByte() {
    ++inputPosition_;
}

// Everything written so far is out before the program can block on input.
bool Console::fillInput() {
    if (inputExhausted_) {
        return false;
    }
    flush();
    long count = 0;
    do {
        count = readSome(inputFd_, input_.data(), input_.size());
    } while (count < 0 && errno == EINTR);
    if (count <= 0) {
        inputExhausted_ = true;
        return false;
    }
    inputPosition_ = 0;
    inputEnd_ = static_cast<std::size_t>(count);
    return true;
}

void Console::dropRestOfLine() {
    for (int byte = peekByte(); byte != EndOfInput; byte = peekByte()) {
        skipByte();
        if (byte == '\n') {
            return;
        }
    }
}

void Console::append(std::string_view bytes) {
    if (bytes.size() > output_.size() - outputSize_) {
        flush();
    }
    if (bytes.size() > output_.size()) {
        output_.resize(bytes.size());
    }
    std::memcpy(output_.data() + outputSize_, bytes.data(), bytes.size());
    outputSize_ += bytes.size();
}

// A closed or broken output loses the bytes silently; the game goes on.
void Console::flush() {
    std::size_t written = 0;
    while (written < outputSize_ && !outputLost_) {
        const long count = writeSome(outputFd_, output_.data() + written, outputSize_ - written);
        if (count > 0) {
            written += static_cast<std::size_t>(count);
        } else if (count < 0 && errno == EINTR) {
            continue;
        } else {
            outputLost_ = true;
        }
    }
    outputSize_ = 0;
}
