// Which registry entries a run entered: one mark per entry, set on every
// entry into it (whatever runs there: the built function, a fake or a
// runtime replacement), and written out as a list when the program ends.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/registry/registry.h"

extern std::array<std::uint8_t, kGameFunctionCount> g_entered_entries;

// The one store that every entry into a game function pays.
inline void mark_entry_entered(GameFn fn) { g_entered_entries[static_cast<std::size_t>(fn)] = 1; }

// Forgets every mark (machine reset).
void forget_entered_entries();

// The entered entries, one line each: the guest address in eight hex digits
// (00000000 for a library routine whose address is not known), a blank and
// the name; sorted by address, then name.
std::string entered_entries_text();

// Replaces the file at `path` with that list; false when it cannot.
bool write_entered_entries(const std::string& path);
