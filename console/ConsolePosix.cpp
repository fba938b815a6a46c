#include "console/ConsoleSystem.hpp"

#include <cctype>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <ctime>
#include <iconv.h>
#include <langinfo.h>
#include <poll.h>
#include <string>
#include <string_view>
#include <unistd.h>

namespace console_system {

namespace {

// A stream that a parent left non-blocking says "not yet" with EAGAIN; wait
// until it is ready instead of taking that for its end.
bool waitUntilReady(int fd, short events) {
    pollfd stream{fd, events, 0};
    int ready = 0;
    do {
        ready = ::poll(&stream, 1, -1);
    } while (ready < 0 && errno == EINTR);
    return ready > 0;
}

bool notReadyYet() {
    return errno == EAGAIN || errno == EWOULDBLOCK;
}

// Repeats a read or write that was interrupted or not ready yet; gives its
// count, or -1 for any other failure.
template <typename Transfer>
long untilDone(int fd, short events, Transfer transfer) {
    for (;;) {
        const long count = transfer();
        if (count >= 0 || !(errno == EINTR || (notReadyYet() && waitUntilReady(fd, events)))) {
            return count;
        }
    }
}

}  // namespace

// A reader that has gone away must not kill the game: the bytes are lost
// and the run goes on.
void prepareStandardStreams() {
    std::signal(SIGPIPE, SIG_IGN);
}

void releaseStandardStreams() {}

bool isTerminal(int fd) {
    return ::isatty(fd) != 0;
}

// A terminal shows the character set of its locale. The game checks that
// the set holds its texts before it writes in it.
TextEncoding terminalEncoding(int fd) {
    if (!isTerminal(fd)) {
        return TextEncoding::Cp932;
    }
    std::setlocale(LC_CTYPE, "");
    const std::string_view charset = nl_langinfo(CODESET);
    // Systems spell UTF-8 with and without the hyphen, in either case.
    std::string letters;
    for (char c : charset) {
        if (c != '-' && c != '_') {
            letters += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
    }
    return letters == "UTF8" ? TextEncoding::Utf8 : TextEncoding::named(charset);
}

bool takesOnlyUtf8(int) {
    return false;
}

long readSome(int fd, char* buffer, std::size_t size) {
    const long count = untilDone(fd, POLLIN, [&] { return static_cast<long>(::read(fd, buffer, size)); });
    return count > 0 ? count : 0;
}

long writeSome(int fd, const char* bytes, std::size_t size) {
    return untilDone(fd, POLLOUT, [&] { return static_cast<long>(::write(fd, bytes, size)); });
}

void sleepMilliseconds(std::uint32_t milliseconds) {
    timespec remaining{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
    while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
    }
}

std::optional<std::string> convert(std::string_view text, const std::string& from, const std::string& to) {
    iconv_t converter = iconv_open(to.c_str(), from.c_str());
    // NOLINTNEXTLINE(performance-no-int-to-ptr): iconv_open's failure is (iconv_t)-1.
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        return std::nullopt;
    }
    // No character set that a locale may name takes more than four bytes
    // for a character; some take one where the input takes one.
    std::string input(text);
    std::string result(4 * input.size() + 16, '\0');
    char* in = input.data();
    std::size_t inLeft = input.size();
    char* out = result.data();
    std::size_t outLeft = result.size();
    // The second call ends a stateful output in its initial state.
    const bool converted =
        iconv(converter, &in, &inLeft, &out, &outLeft) == 0 && iconv(converter, nullptr, nullptr, &out, &outLeft) == 0;
    iconv_close(converter);
    if (!converted) {
        return std::nullopt;
    }
    result.resize(result.size() - outLeft);
    return result;
}

}  // namespace console_system
