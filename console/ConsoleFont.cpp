/*
 * Picks a console typeface that can show Japanese and breaks a paragraph into lines at its spaces,
 * both as pure functions that make no system calls.
 */
#include "console/ConsoleFont.hpp"

#include <algorithm>

namespace {

const std::wstring PreferredFace = L"MS Gothic";

}  // namespace

std::optional<std::wstring> japaneseConsoleFace(
    bool currentShowsJapanese, const std::vector<std::wstring>& japaneseFixedFaces) {
    // The empty check also protects the front() below.
    if (currentShowsJapanese || japaneseFixedFaces.empty()) {
        return std::nullopt;
    }
    // The match is exact, case included.
    if (std::find(japaneseFixedFaces.begin(), japaneseFixedFaces.end(), PreferredFace) != japaneseFixedFaces.end()) {
        return PreferredFace;
    }
    return japaneseFixedFaces.front();
}

std::string wrappedAtSpaces(std::string_view paragraph, std::size_t width) {
    std::string wrapped;
    std::size_t lineStart = 0;
    while (paragraph.size() - lineStart >= width) {
        // The last space that leaves the line shorter than the width, else
        // the first one after the word that is too long.
        std::size_t space = paragraph.rfind(' ', lineStart + width - 1);
        // A space at or before lineStart would give an empty line or go backwards, so it counts as
        // none.
        if (space == std::string_view::npos || space <= lineStart) {
            space = paragraph.find(' ', lineStart + 1);
            if (space == std::string_view::npos) {
                break;
            }
        }
        wrapped.append(paragraph.substr(lineStart, space - lineStart)).push_back('\n');
        // With width 5, "abcd efgh" breaks at index 4; the 4 characters left are under the width
        // and end the loop.
        lineStart = space + 1;
    }
    return wrapped.append(paragraph.substr(lineStart));
}
