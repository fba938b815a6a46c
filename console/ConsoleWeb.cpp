#include "console/ConsoleSystem.hpp"

#include <emscripten.h>

// The page (web/page.js) hands each game a terminal object as Module.page:
// write(bytes) shows UTF-8 bytes, read(size) resolves to at most size bytes
// of typed lines, or to none once the player has ended the input, and
// toCp932(text) converts with the browser's own Shift_JIS tables.

EM_JS(void, pageWrite, (const char* bytes, std::size_t size), {
    Module.page.write(HEAPU8.slice(bytes, bytes + size));
});

// The game goes on from a timer callback, as after emscripten_sleep, so that
// the runtime sees it return from main and the page hears of its end.
EM_JS(std::size_t, pageRead, (char* buffer, std::size_t size), {
    return Asyncify.handleSleep((wakeUp) => {
        Module.page.read(size).then((bytes) => {
            HEAPU8.set(bytes, buffer);
            safeSetTimeout(() => wakeUp(bytes.length), 0);
        });
    });
});

EM_JS(int, pageToCp932, (const char* utf8, std::size_t size, char* buffer), {
    const bytes = Module.page.toCp932(UTF8ToString(utf8, size));
    if (bytes === null) {
        return -1;
    }
    HEAPU8.set(bytes, buffer);
    return bytes.length;
});

namespace console_system {

void prepareStandardStreams() {}

// The page is a terminal: each text shows at once.
bool isTerminal(int) {
    return true;
}

TextEncoding terminalEncoding(int) {
    return TextEncoding::Utf8;
}

bool takesOnlyUtf8(int) {
    return true;
}

long readSome(int, char* buffer, std::size_t size) {
    return static_cast<long>(pageRead(buffer, size));
}

long writeSome(int, const char* bytes, std::size_t size) {
    pageWrite(bytes, size);
    return static_cast<long>(size);
}

// Gives the page back to the browser meanwhile, so it stays responsive.
void sleepMilliseconds(std::uint32_t milliseconds) {
    emscripten_sleep(milliseconds);
}

std::optional<std::string> toCp932(std::string_view utf8) {
    // Every character of CP932 takes at most as many bytes as in UTF-8.
    std::string result(utf8.size(), '\0');
    const int size = pageToCp932(utf8.data(), utf8.size(), result.data());
    if (size < 0) {
        return std::nullopt;
    }
    result.resize(static_cast<std::size_t>(size));
    return result;
}

}  // namespace console_system
