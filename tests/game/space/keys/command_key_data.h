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
// The keys file's name patterns, modes and messages, with the game's folder
// "C:\\" as the directory they are formed from.
void plant_keys_file_texts();

// The text at a guest address, "(none)" for 0.
std::string text_at(std::uint32_t address);
