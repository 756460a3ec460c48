// The host keys that the PC keyboard model has: each SDL scancode's set-1
// make code and the characters the keyboard BIOS gives for it.
#pragma once

#include <cstdint>

struct KeyMapEntry {
  std::uint32_t sdl_scancode;
  std::uint8_t make_code;
  std::uint8_t character;  // 0 for keys without one
  std::uint8_t shifted;    // the character with either Shift key held
};

// The first entry for the scancode, or null for a key the model leaves out
// (keypad digits and arithmetic, the lock keys, Print Screen, Pause, the
// system keys).
const KeyMapEntry* find_key_map_entry(std::uint32_t sdl_scancode);

// The first entry that gives the set-1 make code, or null for a code that no
// key of the model gives.
const KeyMapEntry* find_key_map_entry_by_make_code(std::uint8_t make_code);
