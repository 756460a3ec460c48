// The guest-to-host map indexed by guest address: one slot for every address
// from the map's first entry to its last, holding the game function bound
// there, and for every game function the position of its entry in the map. A
// call through the index reads one slot and never the map itself. The sorted
// map stays the one source of the bindings; the index only finds its entries
// in constant time.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "game/registry/registry.h"

class GuestMapIndex {
 public:
  GuestMapIndex() = default;
  explicit GuestMapIndex(std::span<const GuestMapEntry> map);

  // The function bound at exactly this guest address, or null.
  const GameFn* function_at(std::uint32_t guest_address) const {
    const std::uint32_t offset = guest_address - first_address_;
    if (offset >= slot_count_) return nullptr;
    const GameFn& function = slots_[offset];
    return function == kNoFunction ? nullptr : &function;
  }

  // The entry at exactly this guest address, or null.
  const GuestMapEntry* find(std::uint32_t guest_address) const {
    const GameFn* function = function_at(guest_address);
    return function == nullptr ? nullptr : &map_[entry_of_[static_cast<std::size_t>(*function)]];
  }

 private:
  static constexpr GameFn kNoFunction = static_cast<GameFn>(0xFFFF);

  const GuestMapEntry* map_ = nullptr;
  std::uint32_t first_address_ = 0;
  std::uint32_t slot_count_ = 0;
  std::vector<GameFn> slots_;
  std::vector<std::uint16_t> entry_of_;  // by game function: its entry's position in the map
};
