#pragma once

#include "console/Text.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The system's side of the console, one source file per system: POSIX,
// Windows, and the web page that the WebAssembly build runs in.
// Reads and writes retry what was only interrupted or not ready yet, so a
// result of 0 or less always means the stream is over.
namespace console_system {

// Done once before the standard streams are used; on a Windows console
// whose font has no Japanese, switches it to one that has.
void prepareStandardStreams();

// Done once the game is over, its farewell's pause included: gives a
// Windows console back the font it had before.
void releaseStandardStreams();

bool isTerminal(int fd);

// The encoding to write to the terminal or console on fd; Cp932 to files and
// pipes.
TextEncoding terminalEncoding(int fd);

// True when fd shows Unicode text only, whatever encoding the player asked
// for: a Windows console, written through its wide-character output, and the
// web page. The texts go to it in UTF-8.
bool takesOnlyUtf8(int fd);

// Bytes read (more than 0), or 0 at the end of the input or on an error.
long readSome(int fd, char* buffer, std::size_t size);

// Bytes written (more than 0), or 0 or less once the output cannot be written.
long writeSome(int fd, const char* bytes, std::size_t size);

void sleepMilliseconds(std::uint32_t milliseconds);

// The system's own converter between two character sets, named as iconv
// names them; nothing when a character has no code in the second set or the
// system cannot convert between the two.
std::optional<std::string> convert(std::string_view text, const std::string& from, const std::string& to);

}  // namespace console_system
