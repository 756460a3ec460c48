/*
 * Builds the index from the map: its lowest and highest addresses fix the span of slots, and one
 * pass then fills the slots and each function's entry position.
 */
#include "runtime/machine/dispatch_map_index.h"

#include <algorithm>

#include "runtime/machine/log.h"

static_assert(kGameFunctionCount < 0xFFFF, "a game function's number stays below the free mark");

GuestMapIndex::GuestMapIndex(std::span<const GuestMapEntry> map) : map_(map.data()) {
  if (map.empty()) return;
  if (map.size() > 0xFFFF) rt_fatal("guest-to-host map of %zu entries is too large", map.size());
  const auto [lowest, highest] = std::minmax_element(
      map.begin(), map.end(),
      [](const GuestMapEntry& a, const GuestMapEntry& b) { return a.guest_address < b.guest_address; });
  first_address_ = lowest->guest_address;
  // Entries at 0x1000 and 0x1010 alone give 17 slots, and the 15 between them keep kNoFunction,
  // which function_at answers with null.
  slot_count_ = highest->guest_address - first_address_ + 1;
  slots_.assign(slot_count_, kNoFunction);
  entry_of_.assign(kGameFunctionCount, 0);
  for (std::size_t i = 0; i < map.size(); ++i) {
    slots_[map[i].guest_address - first_address_] = map[i].function;
    entry_of_[static_cast<std::size_t>(map[i].function)] = static_cast<std::uint16_t>(i);
  }
}
