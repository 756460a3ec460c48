// The game's debug print: messages written as character and attribute cells
// onto an 80x25 text page, the monochrome text screen or, while the debug
// monitor is set up, the monitor's off-screen page that its console window
// shows. Nothing is printed or touched while the debug flag is 0.
#pragma once

#include <cstdint>

#include "game/binding/game_function.h"

// Non-zero turns the debug print on; 0 at load.
inline constexpr std::uint32_t kDebugFlag = 0x5896AC;

// The message buffer; the cursor bytes follow it.
inline constexpr std::uint32_t kDebugMessageBuffer = 0x60FA5C;
inline constexpr std::uint32_t kDebugMessageBufferBytes = 256;
inline constexpr std::uint32_t kDebugCursorColumn = 0x60FB5C;
inline constexpr std::uint32_t kDebugCursorRow = 0x60FB5D;
// The attribute byte of every cell the print writes.
inline constexpr std::uint32_t kDebugAttribute = 0x5032B8;

// The monitor's off-screen page and its console window, 0 while the monitor
// is not set up.
inline constexpr std::uint32_t kDebugPageOverride = 0x60FC60;
inline constexpr std::uint32_t kDebugConsoleWindow = 0x60FC5C;

// A text page: 25 rows of 80 cells, each a character and an attribute byte.
inline constexpr std::uint32_t kMonochromeTextPage = 0xB0000;
inline constexpr std::uint32_t kTextColumns = 80;
inline constexpr std::uint32_t kTextRows = 25;
inline constexpr std::uint32_t kTextCellBytes = 2;
inline constexpr std::uint32_t kTextRowBytes = kTextColumns * kTextCellBytes;
inline constexpr std::uint32_t kTextPageBytes = kTextRows * kTextRowBytes;

// Game functions (arguments and results as the guest sees them).
void debug_printf(std::uint32_t format, GuestVarArgs arguments);
std::uint32_t debug_console_newline();
void debug_console_scroll();
void debug_set_cursor(std::uint32_t column, std::uint32_t row);
void debug_set_attribute(std::uint32_t attribute);
void debug_screen_clear();
