// The world module's small text functions: a signed decimal number, a class
// code (a class letter and a digit), a value in tenths, the name of a kind
// code and the label of an index, all made from texts of the game's data; and
// the choosers of a world record's name.
#pragma once

#include <cstdint>
#include <string>

// Where the formatters leave their text (104 bytes); each call overwrites
// the text of the one before.
inline constexpr std::uint32_t kFormattedText = 0x610870;
inline constexpr std::uint32_t kFormattedTextBytes = 104;

// Game functions (arguments and results as the guest sees them).

// Appends the value to the text: the minus text for a negative value, then
// the digits of its magnitude.
void append_decimal(std::int32_t value, std::uint32_t text);
// The letter of the tens and the digit of the units; answers kFormattedText.
std::uint32_t format_class_code(std::int32_t value);
// "<tens>.<units>" with the minus text for a negative value (-32768 gives
// 3276 and 8 behind the minus); answers kFormattedText.
std::uint32_t format_tenths(std::int32_t value);
// The name of a kind code; an unknown code leaves the text of the call
// before. Answers kFormattedText.
std::uint32_t get_kind_name(std::uint32_t code);
// The one-character label of index 0 to 14, another one for any other
// index; answers kFormattedText.
std::uint32_t get_index_label(std::uint32_t index);
// The record's second name (at the offset in the function's name) when it
// has one, else its name (+28).
std::uint32_t get_field36_or_default(std::uint32_t record);
std::uint32_t get_field44_or_default(std::uint32_t record);
std::uint32_t get_field48_or_default(std::uint32_t record);

// What `append_decimal` appends for the value, through the function table.
std::string decimal_text(std::int32_t value);
