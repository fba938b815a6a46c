#include "console/Text.hpp"

#include "console/ConsoleSystem.hpp"

#include <cstdio>
#include <cstdlib>

namespace {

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

// What the game writes around its texts: numbers, signs and line ends.
constexpr std::string_view AsciiAroundTexts = "0123456789+- \r\n\a";

// A text in a character set other than code page 932 and UTF-8. Japanese
// character sets follow JIS X 0208, as Shift_JIS tables do, so the text goes
// code for code from its code page 932 bytes read as Shift_JIS: ～ becomes
// the wave dash that a Japanese EUC terminal draws. A set without such a
// character takes it as code page 932 reads it.
std::optional<std::string> inOtherCharset(const std::string& utf8, const std::string& charset) {
    if (const auto cp932 = console_system::convert(utf8, "UTF-8", "CP932")) {
        if (auto jis = console_system::convert(*cp932, "SHIFT_JIS", charset)) {
            return jis;
        }
    }
    return console_system::convert(utf8, "UTF-8", charset);
}

}  // namespace

Text::Text(std::string_view utf8) : utf8_(withCrLf(utf8)), next_(first_) {
    if (next_ != nullptr) {
        next_->previous_ = this;
    }
    first_ = this;
}

Text::~Text() {
    (previous_ != nullptr ? previous_->next_ : first_) = next_;
    if (next_ != nullptr) {
        next_->previous_ = previous_;
    }
}

std::string_view Text::bytes(const TextEncoding& encoding) const {
    if (encoding.kind() == TextEncoding::Kind::Utf8) {
        return utf8_;
    }
    // The form that files and pipes take, on every write of a long session.
    if (encoding.kind() == TextEncoding::Kind::Cp932 && cp932_) {
        return *cp932_;
    }
    const std::optional<std::string>& form = formIn(encoding);
    // The texts are constants of the program, and the console writes only in
    // a character set that holds them all: a text that does not convert is a
    // fault of the build, and no game can go on without it.
    if (!form) {
        std::fprintf(stderr, "coingame: this system cannot convert text to %s\n", encoding.charset().c_str());
        std::abort();
    }
    return *form;
}

bool Text::allHeldBy(const TextEncoding& encoding) {
    // The texts are written in UTF-8.
    if (encoding.kind() == TextEncoding::Kind::Utf8) {
        return true;
    }
    // They are made of code page 932's characters: only the system's
    // converter can be missing, and one text shows whether it is there.
    if (encoding.kind() == TextEncoding::Kind::Cp932) {
        return first_ == nullptr || first_->formIn(encoding).has_value();
    }
    if (console_system::convert(std::string(AsciiAroundTexts), "UTF-8", encoding.charset()) != AsciiAroundTexts) {
        return false;
    }
    for (const Text* text = first_; text != nullptr; text = text->next_) {
        if (!text->formIn(encoding)) {
            return false;
        }
    }
    return true;
}

const std::optional<std::string>& Text::formIn(const TextEncoding& encoding) const {
    if (encoding.kind() == TextEncoding::Kind::Cp932) {
        if (!cp932_) {
            cp932_ = console_system::convert(utf8_, "UTF-8", "CP932");
        }
        return cp932_;
    }
    if (otherCharset_ != encoding.charset()) {
        otherCharset_ = encoding.charset();
        other_ = inOtherCharset(utf8_, otherCharset_);
    }
    return other_;
}
