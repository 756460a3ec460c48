// A monochrome display adapter beside the VGA, present while the variable
// MX_MONOCHROME is set (the game's debug monitor shows itself on one). Its
// CRT controller keeps the registers written through its index port 3B4h
// and data port 3B5h and answers them back on 3B5h, which is how a program
// finds the adapter; its text screen is the 80 x 25 cells of character and
// attribute at guest 0xB0000. Without it both ports read as all ones, as for
// any port the machine does not model.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

inline constexpr std::uint16_t kMonochromeCrtIndex = 0x3B4;
inline constexpr std::uint16_t kMonochromeCrtData = 0x3B5;

bool monochrome_adapter_present();

// The answer of a port of the adapter; nothing when the adapter is absent or
// the port answers nothing (its index port is write-only).
std::optional<std::uint8_t> monochrome_adapter_read(std::uint16_t port);

// Takes a byte written to a port of the adapter: false when the adapter is
// absent or the port is none of its own.
bool monochrome_adapter_write(std::uint16_t port, std::uint8_t value);

// The text screen as text: 25 lines of characters, an empty line, 25 lines of
// attributes. Characters from ' ' to '~' show as themselves but for the four
// that stand for others: '`' is character 0, '%' the light shade 177, '@' the
// full block 219 and '?' any other character. An attribute shows as 'n'
// (0x07, normal), 'r' (0x70, reverse) or '?' (any other).
std::string monochrome_screen_text();
