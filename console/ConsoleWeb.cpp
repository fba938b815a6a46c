#include "console/ConsoleSystem.hpp"

#include <emscripten.h>

// The page (web/page.js) hands each game an object as Module.page:
// write(bytes) shows UTF-8 bytes, read(size) resolves to at most size bytes
// of the lines entered, or to none once the player has ended the input, and
// pauses() says whether the game's pauses are waited: not in a game that the
// page brings back after a reload, which waited them before.
// The bodies are JavaScript, which the C++ formatter would mangle.
// clang-format off

EM_JS(void, pageWrite, (const char* bytes, std::size_t size), {
    Module.page.write(HEAPU8.subarray(bytes, bytes + size));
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

EM_JS(bool, pagePauses, (), {
    return Module.page.pauses();
});

// clang-format on

namespace console_system {

void prepareStandardStreams() {}

void releaseStandardStreams() {}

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
    if (pagePauses()) {
        emscripten_sleep(milliseconds);
    }
}

// The page shows Unicode only, so no text is ever asked for in another set.
std::optional<std::string> convert(std::string_view, const std::string&, const std::string&) {
    return std::nullopt;
}

}  // namespace console_system
