#include "console/ConsoleSystem.hpp"

#include "console/ConsoleFont.hpp"

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <fcntl.h>
#include <io.h>
#include <iterator>
#include <optional>
#include <string>
#include <vector>
#include <windows.h>

namespace console_system {

namespace {

constexpr UINT JapaneseCodePage = 932;

// The console behind fd, or nothing when fd is a file, a pipe or closed.
HANDLE consoleOf(int fd) {
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the C runtime gives the handle as an integer.
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) ? handle : nullptr;
}

// The console shows UTF-16 the same at every code page, so the texts go
// out through the wide-character output and never depend on chcp.
long writeToConsole(HANDLE console, const char* utf8, std::size_t size) {
    const int length = static_cast<int>(size);
    std::wstring wide(size, L'\0');
    wide.resize(static_cast<std::size_t>(
        MultiByteToWideChar(CP_UTF8, 0, utf8, length, wide.data(), static_cast<int>(wide.size()))));
    DWORD written = 0;
    for (std::size_t done = 0; done < wide.size(); done += written) {
        if (!WriteConsoleW(console, wide.data() + done, static_cast<DWORD>(wide.size() - done), &written, nullptr) ||
            written == 0) {
            return -1;
        }
    }
    return length;
}

// Typed text arrives as UTF-16 and becomes CP932 without best-fit
// substitutes, so a full-width digit stays a full-width digit at any code
// page and never turns into an ASCII one.
long readFromConsole(HANDLE console, char* buffer, std::size_t size) {
    // A character of CP932 takes at most two bytes.
    std::wstring wide(size / 2, L'\0');
    DWORD count = 0;
    if (!ReadConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &count, nullptr) || count == 0) {
        return 0;
    }
    return WideCharToMultiByte(JapaneseCodePage, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(count), buffer,
        static_cast<int>(size), nullptr, nullptr);
}

// Characters of the menu that a font must draw for the game to read right.
constexpr wchar_t JapaneseSample[] = L"ダブルアップゲーム数当て説明終了入力枚";

// Whether the face is installed and draws every sample character, as GDI
// finds it: a face that is not installed would come back as another one.
bool faceShowsJapanese(const wchar_t* face) {
    HDC screen = GetDC(nullptr);
    if (screen == nullptr) {
        return false;
    }
    HFONT font = CreateFontW(-16, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH, face);
    HGDIOBJ previous = SelectObject(screen, font);
    wchar_t realized[LF_FACESIZE] = {};
    GetTextFaceW(screen, LF_FACESIZE, realized);
    constexpr int SampleLength = static_cast<int>(std::size(JapaneseSample) - 1);
    WORD glyphs[SampleLength] = {};
    bool shows = _wcsicmp(realized, face) == 0 && GetGlyphIndicesW(screen, JapaneseSample, SampleLength, glyphs,
                                                      GGI_MARK_NONEXISTING_GLYPHS) == static_cast<DWORD>(SampleLength);
    for (WORD glyph : glyphs) {
        shows = shows && glyph != 0xFFFF;
    }
    SelectObject(screen, previous);
    DeleteObject(font);
    ReleaseDC(nullptr, screen);
    return shows;
}

int CALLBACK addJapaneseFixedFace(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM faces) {
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the list comes through the callback's LPARAM.
    auto& list = *reinterpret_cast<std::vector<std::wstring>*>(faces);
    // A face named with @ is the same font set vertically.
    if ((font->lfPitchAndFamily & 0x3) == FIXED_PITCH && font->lfFaceName[0] != L'@' &&
        std::find(list.begin(), list.end(), font->lfFaceName) == list.end()) {
        list.emplace_back(font->lfFaceName);
    }
    return 1;
}

// The fixed-pitch faces with Japanese characters, in the order the system
// lists them.
std::vector<std::wstring> japaneseFixedFaces() {
    std::vector<std::wstring> faces;
    HDC screen = GetDC(nullptr);
    if (screen != nullptr) {
        LOGFONTW wanted = {};
        wanted.lfCharSet = SHIFTJIS_CHARSET;
        EnumFontFamiliesExW(screen, &wanted, addJapaneseFixedFace, reinterpret_cast<LPARAM>(&faces), 0);
        ReleaseDC(nullptr, screen);
    }
    return faces;
}

// The console's font before the game switched it, to be given back.
struct FormerFont {
    HANDLE console;
    CONSOLE_FONT_INFOEX font;
};
std::optional<FormerFont> formerFont;

void restoreFont() {
    if (formerFont) {
        SetCurrentConsoleFontEx(formerFont->console, FALSE, &formerFont->font);
        formerFont.reset();
    }
}

// Ctrl+C and Ctrl+Break still end the game at once, by the next handler, the
// system's own; the console only gets its font back first.
BOOL WINAPI restoreFontOnInterrupt(DWORD event) {
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
        restoreFont();
    }
    return FALSE;
}

bool currentFont(HANDLE console, CONSOLE_FONT_INFOEX& font) {
    font = {};
    font.cbSize = sizeof font;
    return GetCurrentConsoleFontEx(console, FALSE, &font) != FALSE;
}

// A classic console window draws with its one font and no fallback, so a
// font without Japanese shows boxes: switch to one with Japanese for the
// run. A console with no window in sight (Windows Terminal's pseudo
// console) draws with its terminal's fonts and is left alone.
void showJapanese(HANDLE console) {
    HWND window = GetConsoleWindow();
    CONSOLE_FONT_INFOEX former;
    if (window == nullptr || !IsWindowVisible(window) || !currentFont(console, former) ||
        faceShowsJapanese(former.FaceName)) {
        return;
    }
    if (const auto face = japaneseConsoleFace(false, japaneseFixedFaces())) {
        CONSOLE_FONT_INFOEX wanted = former;
        wcsncpy(wanted.FaceName, face->c_str(), LF_FACESIZE - 1);
        wanted.FaceName[LF_FACESIZE - 1] = L'\0';
        CONSOLE_FONT_INFOEX now;
        // The console may take the call and change nothing: read it back.
        if (SetCurrentConsoleFontEx(console, FALSE, &wanted) && currentFont(console, now) &&
            _wcsicmp(now.FaceName, wanted.FaceName) == 0 && faceShowsJapanese(now.FaceName)) {
            formerFont = FormerFont{console, former};
            SetConsoleCtrlHandler(restoreFontOnInterrupt, TRUE);
            return;
        }
        SetCurrentConsoleFontEx(console, FALSE, &former);
    }
    // In whole words on the lines of an 80-column console, the default width.
    const std::string hint = wrappedAtSpaces(
        "coingame: this console's font cannot show Japanese; choose MS Gothic in the console window's "
        "Properties (Font tab), or play in Windows Terminal.",
        80);
    std::fputs((hint + "\n").c_str(), stderr);
}

}  // namespace

// The C runtime must translate nothing: Console writes the CR of each line
// end itself and drops every CR that it reads.
void prepareStandardStreams() {
    _setmode(0, _O_BINARY);
    _setmode(1, _O_BINARY);
    if (HANDLE console = consoleOf(1)) {
        showJapanese(console);
    }
}

void releaseStandardStreams() {
    restoreFont();
}

bool isTerminal(int fd) {
    return _isatty(fd) != 0;
}

TextEncoding terminalEncoding(int fd) {
    return takesOnlyUtf8(fd) ? TextEncoding::Utf8 : TextEncoding::Cp932;
}

bool takesOnlyUtf8(int fd) {
    return consoleOf(fd) != nullptr;
}

long readSome(int fd, char* buffer, std::size_t size) {
    if (HANDLE console = consoleOf(fd)) {
        return readFromConsole(console, buffer, size);
    }
    const int count = _read(fd, buffer, static_cast<unsigned>(size));
    return count > 0 ? count : 0;
}

long writeSome(int fd, const char* bytes, std::size_t size) {
    if (HANDLE console = consoleOf(fd)) {
        return writeToConsole(console, bytes, size);
    }
    return _write(fd, bytes, static_cast<unsigned>(size));
}

void sleepMilliseconds(std::uint32_t milliseconds) {
    Sleep(milliseconds);
}

// Only the texts' own UTF-8 to code page 932 is ever asked for here: the
// console itself takes UTF-16, and files and pipes code page 932.
std::optional<std::string> convert(std::string_view text, const std::string& from, const std::string& to) {
    if (from != "UTF-8" || to != "CP932") {
        return std::nullopt;
    }
    if (text.empty()) {
        return std::string();
    }
    // Neither UTF-16 nor CP932 takes more units than UTF-8 for a character.
    const int size = static_cast<int>(text.size());
    std::wstring wide(text.size(), L'\0');
    // NOLINTNEXTLINE(bugprone-suspicious-stringview-data-usage): its count, size, goes with it.
    const int wideSize = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(), size);
    if (wideSize <= 0) {
        return std::nullopt;
    }
    std::string result(text.size(), '\0');
    BOOL lossy = FALSE;
    const int resultSize =
        WideCharToMultiByte(JapaneseCodePage, 0, wide.data(), wideSize, result.data(), size, nullptr, &lossy);
    if (resultSize <= 0 || lossy) {
        return std::nullopt;
    }
    result.resize(static_cast<std::size_t>(resultSize));
    return result;
}

}  // namespace console_system
