// The keys of the sixteen space commands: the defaults, the lookup from a key
// to its command and the names of the keys that may be bound.
#pragma once

#include <cstdint>

// Key codes as the key events deliver them (the scan code << 8) that the
// space screens test by value.
inline constexpr std::uint32_t kKeyEscape = 0x0100;
inline constexpr std::uint32_t kKeyTab = 0x0F00;
inline constexpr std::uint32_t kKeyEnter = 0x1C00;
inline constexpr std::uint32_t kKeyF1 = 0x3B00;
inline constexpr std::uint32_t kKeyCursorUp = 0x4800;
inline constexpr std::uint32_t kKeyCursorDown = 0x5000;

// Whether `key` is one of the keys that may be bound.
bool is_bindable_key(std::uint32_t key);

// Game functions (arguments and results as the guest sees them).

// Binds every command to its default key.
void space_keys_reset();
// The lowest command bound to `key`, or -1.
std::int32_t space_key_to_command(std::uint32_t key);
// The name text of `key` when it may be bound, else 0.
std::uint32_t space_key_name(std::uint32_t key);
