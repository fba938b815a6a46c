#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

// The character set the texts go out in: UTF-8, in which they are written,
// code page 932, or another that the system's converter knows by name (a
// terminal's, as its locale names it).
class TextEncoding {
public:
    // The two sets of the game's own are told apart without comparing names.
    enum class Kind { Cp932, Utf8, Other };

    static const TextEncoding Cp932;
    static const TextEncoding Utf8;

    static TextEncoding named(std::string_view charset) {
        return TextEncoding(Kind::Other, std::string(charset));
    }

    Kind kind() const {
        return kind_;
    }

    const std::string& charset() const {
        return charset_;
    }

    friend bool operator==(const TextEncoding&, const TextEncoding&) = default;

private:
    TextEncoding(Kind kind, std::string charset) : kind_(kind), charset_(std::move(charset)) {}

    Kind kind_;
    std::string charset_;
};

inline const TextEncoding TextEncoding::Cp932{TextEncoding::Kind::Cp932, "CP932"};
inline const TextEncoding TextEncoding::Utf8{TextEncoding::Kind::Utf8, "UTF-8"};

// A message of the game. It is written in the source as UTF-8 and kept with
// CR LF line ends; its form in another character set is made the first time
// it is asked for, so a run that writes only UTF-8 never converts a text.
// Every text alive is known, so that a character set can be checked against
// all of the game's texts before the first is written.
class Text {
public:
    explicit Text(std::string_view utf8);
    ~Text();
    Text(const Text&) = delete;
    Text& operator=(const Text&) = delete;

    std::string_view bytes(const TextEncoding& encoding) const;

    // True when every text alive has a form in the encoding, and the ASCII
    // that numbers and line ends are written in keeps its bytes there; false
    // also where the system has no converter to it.
    static bool allHeldBy(const TextEncoding& encoding);

private:
    // The text in a character set other than UTF-8, or nothing when the set
    // lacks one of its characters.
    const std::optional<std::string>& formIn(const TextEncoding& encoding) const;

    std::string utf8_;
    mutable std::optional<std::string> cp932_;
    // The form in the one other character set asked for: a terminal's.
    mutable std::string otherCharset_;
    mutable std::optional<std::string> other_;

    // The texts alive, linked newest first: each made goes in at the front.
    static inline Text* first_ = nullptr;
    Text* previous_ = nullptr;
    Text* next_ = nullptr;
};

inline const Text LineFeed{"\n"};
