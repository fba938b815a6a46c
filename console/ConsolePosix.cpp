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

// Only a terminal whose locale names a Shift_JIS character set shows code
// page 932. Any other locale, C and POSIX included, cannot show Japanese in
// its own character set, and nearly every terminal behind one decodes UTF-8.
TextEncoding terminalEncoding(int fd) {
    if (!isTerminal(fd)) {
        return TextEncoding::Cp932;
    }
    std::setlocale(LC_CTYPE, "");
    // Systems spell the names with and without hyphens and underscores.
    std::string letters;
    for (char c : std::string_view(nl_langinfo(CODESET))) {
        if (c != '-' && c != '_') {
            letters += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
    }
    for (const char* shiftJis : {"SHIFTJIS", "SJIS", "CP932", "WINDOWS31J"}) {
        if (letters == shiftJis) {
            return TextEncoding::Cp932;
        }
    }
    return TextEncoding::Utf8;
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

std::optional<std::string> toCp932(std::string_view utf8) {
    iconv_t converter = iconv_open("CP932", "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        return std::nullopt;
    }
    // Every character of CP932 takes at most as many bytes as in UTF-8.
    std::string input(utf8);
    std::string result(utf8.size(), '\0');
    char* in = input.data();
    std::size_t inLeft = input.size();
    char* out = result.data();
    std::size_t outLeft = result.size();
    const std::size_t converted = iconv(converter, &in, &inLeft, &out, &outLeft);
    iconv_close(converter);
    if (converted != 0) {
        return std::nullopt;
    }
    result.resize(result.size() - outLeft);
    return result;
}

}  // namespace console_system
