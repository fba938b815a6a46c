// Plays the Windows game in a console window, as a player at that console
// would, and reads the console's font at each step. Started in the console
// (wineconsole), it starts the game there with the game's standard error in
// a file, reads the font, waits for the menu on the screen, reads the font,
// types 5, waits for the game to end and reads the font again. Writes to
// the report file "before: FACE", "at the menu: FACE", "game ended" and
// "after: FACE", a line each, as far as it got; exits with 1 when a step
// does not come.
//
//   console_font_driver.exe REPORT STDERR GAME.EXE [ARGUMENTS]

// windows.h first, in a block of its own: tlhelp32.h uses its types.
#include <windows.h>

#include <tlhelp32.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

// Only a hang takes this long, also on a machine loaded many times over.
constexpr DWORD StepTimeout = 600000;

std::wstring face(HANDLE output) {
    CONSOLE_FONT_INFOEX font = {};
    font.cbSize = sizeof font;
    return GetCurrentConsoleFontEx(output, FALSE, &font) ? font.FaceName : L"(unknown)";
}

bool screenShows(HANDLE output, const wchar_t* text) {
    CONSOLE_SCREEN_BUFFER_INFO info = {};
    if (!GetConsoleScreenBufferInfo(output, &info)) {
        return false;
    }
    std::wstring screen(static_cast<std::size_t>(info.dwSize.X) * static_cast<std::size_t>(info.dwSize.Y), L' ');
    DWORD read = 0;
    ReadConsoleOutputCharacterW(output, screen.data(), static_cast<DWORD>(screen.size()), COORD{0, 0}, &read);
    return screen.find(text) != std::wstring::npos;
}

bool waitForScreen(HANDLE output, const wchar_t* text) {
    for (DWORD waited = 0; waited < StepTimeout; waited += 100) {
        if (screenShows(output, text)) {
            return true;
        }
        Sleep(100);
    }
    return false;
}

void type(HANDLE input, const std::wstring& line) {
    std::vector<INPUT_RECORD> keys;
    for (wchar_t character : line + L"\r") {
        INPUT_RECORD key = {};
        key.EventType = KEY_EVENT;
        key.Event.KeyEvent.wRepeatCount = 1;
        key.Event.KeyEvent.uChar.UnicodeChar = character;
        key.Event.KeyEvent.wVirtualKeyCode = character == L'\r' ? VK_RETURN : 0;
        key.Event.KeyEvent.bKeyDown = TRUE;
        keys.push_back(key);
        key.Event.KeyEvent.bKeyDown = FALSE;
        keys.push_back(key);
    }
    DWORD written = 0;
    WriteConsoleInputW(input, keys.data(), static_cast<DWORD>(keys.size()), &written);
}

HANDLE openConsole(const wchar_t* name) {
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
    return CreateFileW(
        name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited, OPEN_EXISTING, 0, nullptr);
}

}  // namespace

int wmain(int argc, wchar_t* argv[]) {
    if (argc < 4) {
        std::fputs("usage: console_font_driver.exe REPORT STDERR GAME.EXE [ARGUMENTS]\n", stderr);
        return 2;
    }
    std::wstring command;
    for (int i = 3; i < argc; ++i) {
        command += (i > 3 ? L" \"" : L"\"") + std::wstring(argv[i]) + L"\"";
    }
    HANDLE output = openConsole(L"CONOUT$");
    HANDLE input = openConsole(L"CONIN$");
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
    HANDLE errors = CreateFileW(argv[2], GENERIC_WRITE, FILE_SHARE_READ, &inherited, CREATE_ALWAYS, 0, nullptr);

    std::vector<std::wstring> report{L"before: " + face(output)};
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = output;
    startup.hStdError = errors;
    PROCESS_INFORMATION game = {};
    int status = 1;
    if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &game)) {
        if (waitForScreen(output, L"５を入力")) {
            report.push_back(L"at the menu: " + face(output));
            type(input, L"5");
            if (WaitForSingleObject(game.hProcess, StepTimeout) == WAIT_OBJECT_0) {
                report.push_back(L"game ended");
                report.push_back(L"after: " + face(output));
                status = 0;
            }
        }
        TerminateProcess(game.hProcess, 1);
    }
    CloseHandle(errors);
    if (FILE* file = _wfopen(argv[1], L"w")) {
        for (const std::wstring& line : report) {
            std::fprintf(file, "%ls\n", line.c_str());
        }
        std::fclose(file);
    }
    return status;
}
