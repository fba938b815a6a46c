#include "console/ConsoleSystem.hpp"

#include <fcntl.h>
#include <io.h>
#include <string>
#include <windows.h>

namespace console_system {

namespace {

constexpr UINT JapaneseCodePage = 932;

// The console behind fd, or nothing when fd is a file, a pipe or closed.
HANDLE consoleOf(int fd) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) ? handle : nullptr;
}

// The console shows UTF-16 the same at every code page, so the texts go
// out through the wide-character output and never depend on chcp.
long writeToConsole(HANDLE console, const char* utf8, std::size_t size) {
    const int length = static_cast<int>(size);
    std::wstring wide(size, L'\0');
    wide.resize(static_cast<std::size_t>(
        MultiByteToWideChar(CP_UTF8, 0, utf8, length, wide.data(), static_cast<int>(wide.size()))));
    DWORD written = 0;
    for (std::size_t done = 0; done < wide.size(); done += written) {
        if (!WriteConsoleW(console, wide.data() + done, static_cast<DWORD>(wide.size() - done), &written, nullptr) ||
            written == 0) {
            return -1;
        }
    }
    return length;
}

// Typed text arrives as UTF-16 and becomes CP932 without best-fit
// substitutes, so a full-width digit stays a full-width digit at any code
// page and never turns into an ASCII one.
long readFromConsole(HANDLE console, char* buffer, std::size_t size) {
    // A character of CP932 takes at most two bytes.
    std::wstring wide(size / 2, L'\0');
    DWORD count = 0;
    if (!ReadConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &count, nullptr) || count == 0) {
        return 0;
    }
    return WideCharToMultiByte(JapaneseCodePage, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(count), buffer,
        static_cast<int>(size), nullptr, nullptr);
}

}  // namespace

// The C runtime must translate nothing: Console writes the CR of each line
// end itself and drops every CR that it reads.
void prepareStandardStreams() {
    _setmode(0, _O_BINARY);
    _setmode(1, _O_BINARY);
}

bool isTerminal(int fd) {
    return _isatty(fd) != 0;
}

TextEncoding terminalEncoding(int fd) {
    return takesOnlyUtf8(fd) ? TextEncoding::Utf8 : TextEncoding::Cp932;
}

bool takesOnlyUtf8(int fd) {
    return consoleOf(fd) != nullptr;
}

long readSome(int fd, char* buffer, std::size_t size) {
    if (HANDLE console = consoleOf(fd)) {
        return readFromConsole(console, buffer, size);
    }
    const int count = _read(fd, buffer, static_cast<unsigned>(size));
    return count > 0 ? count : 0;
}

long writeSome(int fd, const char* bytes, std::size_t size) {
    if (HANDLE console = consoleOf(fd)) {
        return writeToConsole(console, bytes, size);
    }
    return _write(fd, bytes, static_cast<unsigned>(size));
}

void sleepMilliseconds(std::uint32_t milliseconds) {
    Sleep(milliseconds);
}

std::optional<std::string> toCp932(std::string_view utf8) {
    if (utf8.empty()) {
        return std::string();
    }
    // Neither UTF-16 nor CP932 takes more units than UTF-8 for a character.
    const int size = static_cast<int>(utf8.size());
    std::wstring wide(utf8.size(), L'\0');
    const int wideSize = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, wide.data(), size);
    if (wideSize <= 0) {
        return std::nullopt;
    }
    std::string result(utf8.size(), '\0');
    BOOL lossy = FALSE;
    const int resultSize =
        WideCharToMultiByte(JapaneseCodePage, 0, wide.data(), wideSize, result.data(), size, nullptr, &lossy);
    if (resultSize <= 0 || lossy) {
        return std::nullopt;
    }
    result.resize(static_cast<std::size_t>(resultSize));
    return result;
}

}  // namespace console_system
