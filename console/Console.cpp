/*
 * Buffers encoded text on its way out and parses decimal numbers from bytes read ahead. Texts pass
 * through append into output_, and flush hands them to the system; readNumber looks at a byte with
 * peekByte and consumes it with skipByte, while fillInput refills input_ when it runs dry. The two
 * sides meet in fillInput, which flushes first so that a prompt is visible before the program
 * waits for its answer. Lost output and exhausted input are both remembered, so neither is tried
 * again.
 */
#include "console/Console.hpp"

#include "console/ConsoleSystem.hpp"

#include <charconv>
#include <cstring>
#include <utility>

namespace {

constexpr std::size_t BufferSize = std::size_t{64} * 1024;
constexpr char CarriageReturn = '\r';
// A Ctrl+Z in the input ends it, as on the Windows console.
constexpr char EndOfFileMark = 0x1A;

bool isWhiteSpace(int byte) {
    return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\v' || byte == '\f' || byte == '\r';
}

bool isDigit(int byte) {
    return byte >= '0' && byte <= '9';
}

}  // namespace

Console::Console(int inputFd, int outputFd, Sleep sleep, TextEncoding encoding)
    : Console(inputFd, outputFd, std::move(sleep), std::move(encoding), false) {}

Console::Console(int inputFd, int outputFd, Sleep sleep, TextEncoding encoding, bool standardStreams)
    : inputFd_(inputFd),
      outputFd_(outputFd),
      sleep_(std::move(sleep)),
      encoding_(std::move(encoding)),
      outputIsTerminal_(console_system::isTerminal(outputFd)),
      standardStreams_(standardStreams),
      input_(BufferSize),
      output_(BufferSize) {}

Console::~Console() {
    // The last texts must leave before the streams are released, since nothing flushes after this.
    flush();
    if (standardStreams_) {
        console_system::releaseStandardStreams();
    }
}

Console Console::forStandardStreams(std::optional<TextEncoding> encoding) {
    console_system::prepareStandardStreams();
    // The order matters: a stream that takes only UTF-8 overrides even an encoding the caller
    // asked for.
    if (!encoding || console_system::takesOnlyUtf8(1)) {
        encoding = console_system::terminalEncoding(1);
        // A locale whose character set cannot hold the texts (C, POSIX,
        // Latin-1) tells nothing of the terminal behind it, and nearly every
        // terminal today decodes UTF-8. Files and pipes keep code page 932.
        if (encoding->kind() == TextEncoding::Kind::Other && !Text::allHeldBy(*encoding)) {
            encoding = TextEncoding::Utf8;
        }
    }
    // Built directly in the caller's object, as the class cannot be copied, so the destructor
    // releases the streams once.
    return Console(0, 1, console_system::sleepMilliseconds, *std::move(encoding), true);
}

void Console::write(const Text& text) {
    append(text.bytes(encoding_));
    // Other outputs gather texts until the buffer fills, input is needed, a pause begins or the
    // console is destroyed.
    if (outputIsTerminal_) {
        flush();
    }
}

void Console::writeFormatted(const Text& text, std::int32_t value) {
    const std::string_view bytes = text.bytes(encoding_);
    // The text must contain %d, as both cuts are measured from it: "A %d B" with 20 goes out as "A
    // ", "20" and " B".
    const std::size_t placeholder = bytes.find("%d");
    // The longest value, -2147483648, takes 11 characters, so the conversion cannot run out of
    // room.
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
            // Set only when no digit was found: a number that ends right at the end of the input
            // is still returned, and the next call reports the end.
            inputEnded_ = true;
            return std::nullopt;
        }
        // A sign needs its digit right behind it: "- 5" lands here and loses the whole line, the 5
        // included. In "12abc" the 12 is returned first, and the next call drops "abc".
        if (!isDigit(byte)) {
            dropRestOfLine();
            continue;
        }
        // Unsigned arithmetic wraps modulo 2^32 however many digits come.
        std::uint32_t value = 0;
        while (isDigit(byte)) {
            // For example, 4294967298 comes out as 2.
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
            // The mark is not consumed, so later peeks stop at it again and bytes already buffered
            // behind it are never used.
            inputExhausted_ = true;
            return EndOfInput;
        }
        if (byte != CarriageReturn) {
            // Without the unsigned step, a byte 0xFF could become -1 where char is signed and pass
            // for EndOfInput.
            return static_cast<unsigned char>(byte);
        }
        ++inputPosition_;
    }
}

void Console::skipByte() {
    // Valid only after peekByte has returned a byte; nothing here checks against inputEnd_.
    ++inputPosition_;
}

// Everything written so far is out before the program can block on input.
bool Console::fillInput() {
    if (inputExhausted_) {
        return false;
    }
    flush();
    const long count = console_system::readSome(inputFd_, input_.data(), input_.size());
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
    // Still too big means the flush above has just emptied the buffer, so growing it to the size
    // of this text is enough.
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
        const long count = console_system::writeSome(outputFd_, output_.data() + written, outputSize_ - written);
        if (count > 0) {
            // A write may take only part of the bytes; the loop goes on from the first one left.
            written += static_cast<std::size_t>(count);
        } else {
            outputLost_ = true;
        }
    }
    // Reset even when the output is lost, so that append always finds room again.
    outputSize_ = 0;
}
