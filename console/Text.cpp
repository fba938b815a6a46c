#include "console/Text.hpp"

#include <cstdio>
#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

namespace {

// The texts are constants of the program, so a platform without a CP932
// converter cannot run it at all.
[[noreturn]] void failConversion() {
    std::fputs("coingame: this system cannot convert text to code page 932\n", stderr);
    std::abort();
}

#ifdef _WIN32
constexpr unsigned WindowsJapaneseCodePage = 932;

std::string toCp932(std::string_view utf8) {
    if (utf8.empty()) {
        return {};
    }
    const int utf8Size = static_cast<int>(utf8.size());
    const int wideSize = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), utf8Size, nullptr, 0);
    if (wideSize <= 0) {
        failConversion();
    }
    std::wstring wide(static_cast<std::size_t>(wideSize), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), utf8Size, wide.data(), wideSize);
    BOOL lossy = FALSE;
    const int size = WideCharToMultiByte(WindowsJapaneseCodePage, 0, wide.data(), wideSize, nullptr, 0, nullptr, &lossy);
    if (size <= 0 || lossy) {
        failConversion();
    }
    std::string result(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(WindowsJapaneseCodePage, 0, wide.data(), wideSize, result.data(), size, nullptr, nullptr);
    return result;
}
#else
std::string toCp932(std::string_view utf8) {
    iconv_t converter = iconv_open("CP932", "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        failConversion();
    }
    // Every character of CP932 takes at most as many bytes as in UTF-8.
    std::string input(utf8);
    std::string result(utf8.size(), '\0');
    char* in = input.data();
    std::size_t inLeft = input.size();
    char* out = result.data();
    std::size_t outLeft = result.size();
    if (iconv(converter, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1)) {
        failConversion();
    }
    iconv_close(converter);
    result.resize(result.size() - outLeft);
    return result;
}
#endif

std::string withCrLf(std::string_view text) {
    std::string result;
    result.reserve(text.size() + 8);
    for (char byte : text) {
        if (byte == '\n') {
            result += '\r';
        }
        result += byte;
    }
    return result;
}

}  // namespace

Text::Text(std::string_view utf8) : cp932_(withCrLf(toCp932(utf8))), utf8_(withCrLf(utf8)) {}

std::string_view Text::bytes(TextEncoding encoding) const {
    return encoding == TextEncoding::Utf8 ? utf8_ : cp932_;
}
