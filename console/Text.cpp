#include "console/Text.hpp"

#include "console/ConsoleSystem.hpp"

#include <cstdio>
#include <cstdlib>

namespace {

// The texts are constants of the program: one that does not convert is a
// fault of the build, and no game can go on without its text.
std::string toCp932(std::string_view utf8) {
    std::optional<std::string> bytes = console_system::toCp932(utf8);
    if (!bytes) {
        std::fputs("coingame: this system cannot convert text to code page 932\n", stderr);
        std::abort();
    }
    return *std::move(bytes);
}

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

Text::Text(std::string_view utf8) : utf8_(withCrLf(utf8)) {}

std::string_view Text::bytes(TextEncoding encoding) const {
    if (encoding == TextEncoding::Utf8) {
        return utf8_;
    }
    if (!cp932_) {
        cp932_ = toCp932(utf8_);
    }
    return *cp932_;
}
