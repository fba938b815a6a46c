#include "console/ConsoleFont.hpp"

#include <algorithm>

namespace {

const std::wstring PreferredFace = L"MS Gothic";

}  // namespace

std::optional<std::wstring> japaneseConsoleFace(
    bool currentShowsJapanese, const std::vector<std::wstring>& japaneseFixedFaces) {
    if (currentShowsJapanese || japaneseFixedFaces.empty()) {
        return std::nullopt;
    }
    if (std::find(japaneseFixedFaces.begin(), japaneseFixedFaces.end(), PreferredFace) != japaneseFixedFaces.end()) {
        return PreferredFace;
    }
    return japaneseFixedFaces.front();
}
