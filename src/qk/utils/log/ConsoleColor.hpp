#pragma once
// Console text colours in the Win32 attribute encoding (foreground blue 0x1, green 0x2, red
// 0x4, intensity 0x8; background the same shifted by 4).
//
// The call belongs to the platform layer's console functions. Until that layer provides it,
// the framework's own stand-in is installed: on a terminal it writes the ANSI colour sequence
// to the stream; on anything else (a file, a pipe) it writes nothing, so redirected logs hold
// no escape codes. The layer replaces it with setConsoleTextAttributeFn at start-up.
#include <cstdint>
#include <optional>
#include <string>

#include "qk/core/Output.hpp"

namespace qk {

using ConsoleTextAttributeFn = bool (*)(OutputStream& console, std::uint16_t attribute);

// Sets the text attribute of the console behind the stream; false when nothing was set.
bool setConsoleTextAttribute(OutputStream& console, std::uint16_t attribute);
void setConsoleTextAttributeFn(ConsoleTextAttributeFn fn) noexcept;

// The stand-in and its parts.
bool ansiConsoleTextAttribute(OutputStream& console, std::uint16_t attribute);
std::string ansiSequence(std::uint16_t attribute);
// The three colour bits of an attribute (blue 1, green 2, red 4) as an ANSI colour number
// (red 1, green 2, blue 4).
int ansiColour(unsigned bits) noexcept;
// Whether the stream is a terminal; tests force the answer (nullopt: ask the system).
bool isTerminal(const OutputStream& stream);
void forceTerminal(std::optional<bool> answer) noexcept;

}  // namespace qk
