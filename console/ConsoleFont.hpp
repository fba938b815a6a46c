#pragma once

#include <optional>
#include <string>
#include <vector>

// Which font a console switches to for the game's Japanese when its own font
// has no glyphs for it: MS Gothic, in every Windows 10 and 11 whatever its
// language, else the first fixed-pitch face with Japanese that the system
// lists; nothing when the current font shows Japanese or no face does.
std::optional<std::wstring> japaneseConsoleFace(
    bool currentShowsJapanese, const std::vector<std::wstring>& japaneseFixedFaces);
