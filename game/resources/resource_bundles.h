// Bundles: one resource holding a numbered set of items behind an index (a
// 16-bit count, then one 32-bit offset per item from the data's start),
// loaded into a `ResourceBundle` record that the caller owns.
#pragma once

#include <cstdint>

// ResourceBundle: the item count and the offset table (the loaded data + 2;
// 0 when empty). The word at +8 is only cleared when the bundle is emptied.
inline constexpr std::uint32_t kBundleCount = 4;
inline constexpr std::uint32_t kBundleClearedWord = 8;
inline constexpr std::uint32_t kBundleTable = 12;

// Loads the named bundle into the record, or empties it for a name of 0 or a
// resource that cannot be loaded; returns the record.
std::uint32_t load_bundle(std::uint32_t bundle, std::uint32_t name);
// Releases the loaded data (an empty bundle has none); the record is not
// changed. Returns the record.
std::uint32_t free_bundle(std::uint32_t bundle);
// The address of item `n` (taken as a signed 16-bit number); an item outside
// the bundle ends the game.
std::uint32_t get_bundle_item(std::uint32_t bundle, std::uint32_t n);
