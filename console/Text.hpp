#pragma once

#include <optional>
#include <string>
#include <string_view>

enum class TextEncoding { Cp932, Utf8 };

// A message of the game. It is written in the source as UTF-8 and kept with
// CR LF line ends; its code page 932 form is made the first time it is asked
// for, so a run that writes only UTF-8 never converts a text.
class Text {
public:
    explicit Text(std::string_view utf8);

    std::string_view bytes(TextEncoding encoding) const;

private:
    std::string utf8_;
    mutable std::optional<std::string> cp932_;
};

inline const Text LineFeed{"\n"};
