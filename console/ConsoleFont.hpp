#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Which font a console switches to for the game's Japanese when its own font
// has no glyphs for it: MS Gothic, in every Windows 10 and 11 whatever its
// language, else the first fixed-pitch face with Japanese that the system
// lists; nothing when the current font shows Japanese or no face does.
std::optional<std::wstring> japaneseConsoleFace(
    bool currentShowsJapanese, const std::vector<std::wstring>& japaneseFixedFaces);

// A paragraph of ASCII text broken at its spaces into lines shorter than the
// given width, so that a console of that width breaks none of them mid-word;
// a word too long for a line stands on a line of its own.
std::string wrappedAtSpaces(std::string_view paragraph, std::size_t width);
