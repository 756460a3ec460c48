/*
 * Turns the marks in one global array into a sorted text list and hands that over to replace a
 * file; marks add up until they are cleared, so a list covers every entry made since then.
 */
#include "game/registry/entered_entries.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "runtime/platform/file_replacement.h"

std::array<std::uint8_t, kGameFunctionCount> g_entered_entries{};

void forget_entered_entries() { g_entered_entries.fill(0); }

std::string entered_entries_text() {
  std::vector<const GameFunctionInfo*> entered;
  for (std::size_t i = 0; i < kGameFunctionCount; ++i)
    if (g_entered_entries[i] != 0) entered.push_back(&kGameFunctions[i]);
  std::sort(entered.begin(), entered.end(), [](const auto* a, const auto* b) {
    // Unknown addresses are all 0, so the name breaks ties; the string_view makes this compare
    // characters, not pointers.
    return a->guest_address != b->guest_address ? a->guest_address < b->guest_address
                                                : std::string_view(a->name) < b->name;
  });
  std::string text;
  for (const GameFunctionInfo* info : entered) {
    char address[16];
    std::snprintf(address, sizeof address, "%08X ", info->guest_address);
    text += address;
    text += info->name;
    text += '\n';
  }
  return text;
}

bool write_entered_entries(const std::string& path) {
  return replace_file(path, entered_entries_text());
}
