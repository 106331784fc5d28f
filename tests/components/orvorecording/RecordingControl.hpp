#pragma once
// The orders the recording component takes, as messages of its own through Editor_WndProc
// (numbers far above those of the real interface); it does not log them.
#include <cstdint>

namespace orvo::test {

inline constexpr std::uint32_t firstControl = 90000;
// lParam: a std::string* that receives the log, a line per call, which is then emptied.
inline constexpr std::uint32_t takeLog = 90000;
// wParam: whether Editor_KeyDown reports its keys consumed from now on.
inline constexpr std::uint32_t consumeKeys = 90001;
// The next Editor_Paint raises std::runtime_error after it logged itself.
inline constexpr std::uint32_t failNextPaint = 90002;
// wParam: the component takes (1) or releases (0) the mouse capture through entry 27.
inline constexpr std::uint32_t capture = 90003;

}  // namespace orvo::test
