// The keys file in the game directory: the commands' keys and the ship view's
// four settings, kept between runs as 22 little-endian words between two
// magic words.
#pragma once

#include <cstdint>

inline constexpr std::uint32_t kSpaceKeysMagic = 0x41322314;
inline constexpr std::uint32_t kSpaceKeysFileBytes = 88;

// Game functions (arguments and results as the guest sees them).

// Writes the file from the settings and the keys, under a temporary name that
// then takes the earlier file's place; a file that cannot be written gives a
// debug line and leaves the earlier file as it was.
void space_keys_save();
// Reads the file, when there is one, into the settings and the keys; a file
// with a wrong magic word ends the game. Then applies the settings to the
// space view and to every ship of the scene.
void space_keys_load();
