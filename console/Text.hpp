#pragma once

#include <string>
#include <string_view>

enum class TextEncoding { Cp932, Utf8 };

// A message of the game. It is written in the source as UTF-8 and kept ready,
// with CR LF line ends, in both encodings the console can write, so that no
// text is converted more than once.
class Text {
public:
    explicit Text(std::string_view utf8);

    std::string_view bytes(TextEncoding encoding) const;

private:
    std::string cp932_;
    std::string utf8_;
};

inline const Text LineFeed{"\n"};
