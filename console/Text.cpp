#include "console/Text.hpp"

#include "console/ConsoleSystem.hpp"

#include <cstdio>
#include <cstdlib>

namespace {

// The texts are constants of the program, so a platform without a CP932
// converter cannot run it at all.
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

Text::Text(std::string_view utf8) : cp932_(withCrLf(toCp932(utf8))), utf8_(withCrLf(utf8)) {}

std::string_view Text::bytes(TextEncoding encoding) const {
    return encoding == TextEncoding::Utf8 ? utf8_ : cp932_;
}
