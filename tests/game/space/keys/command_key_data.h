// The game's data that the command keys read, planted by a test: 74 bindable
// keys with scan codes 2 to 75 (F1 among them, Esc not), named "K2" to "K75",
// and sixteen commands named "command 0" to "command 15".
#pragma once

#include <cstdint>
#include <string>

// The key code of bindable key `index`, and its name.
inline constexpr std::uint32_t bindable_code(std::uint32_t index) { return (index + 2) << 8; }
std::string bindable_name(std::uint32_t index);

void plant_command_keys();

// The text at a guest address, "(none)" for 0.
std::string text_at(std::uint32_t address);
