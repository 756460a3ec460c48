// The guest-to-host map indexed by guest address: one slot for every address
// from the map's first entry to its last, holding the position of the entry
// bound there. The sorted map stays the one source of the bindings; the index
// only finds its entries in constant time.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "game/binding/registry.h"

class GuestMapIndex {
 public:
  GuestMapIndex() = default;
  explicit GuestMapIndex(std::span<const GuestMapEntry> map);

  // The entry at exactly this guest address, or null.
  const GuestMapEntry* find(std::uint32_t guest_address) const {
    const std::uint32_t offset = guest_address - first_address_;
    if (offset >= slot_count_) return nullptr;
    const std::uint16_t slot = slots_[offset];
    return slot == kNoEntry ? nullptr : &map_[slot];
  }

 private:
  static constexpr std::uint16_t kNoEntry = 0xFFFF;

  const GuestMapEntry* map_ = nullptr;
  std::uint32_t first_address_ = 0;
  std::uint32_t slot_count_ = 0;
  std::vector<std::uint16_t> slots_;
};
