// What makes a loaded executable the game's: its code holds every function
// of the registry at its guest address, and its objects hold the data that
// the game functions read at fixed guest addresses. The program runner
// refuses any other image before it runs it; a generated install lays its
// image out to the same bounds.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/machine/le_loader.h"

// The game's data, from the lowest guest address that a game function reads
// (the name of the saved-game slot directory) to one past the highest (the
// polygon clipper's reject word).
inline constexpr std::uint32_t kGameDataBegin = 0x4F0004;
inline constexpr std::uint32_t kGameDataEnd = 0x6620E8;

// Guest addresses [begin, end).
struct GuestRange {
  std::uint32_t begin;
  std::uint64_t end;
};

// The registry's functions: from its lowest entry address to the first byte
// of its highest.
GuestRange game_code_range();

// Empty when the loaded image is the game's, else what is wrong with it, in
// a few words: an entry outside its executable objects, code that does not
// cover the registry's functions, objects that do not cover the game's data.
std::string game_executable_fault(const LeLoadResult& image);
