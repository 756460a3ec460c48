/*
 * Counts samples in two parallel arrays that form an open-addressing hash table, in which a zero
 * count marks a free slot. Slots are not freed again, so a probe may stop at the first empty one.
 */
#include "runtime/host/profile_table.h"

#include <cstdint>
#include <cstdio>

ProfileTable::ProfileTable()
    : offsets_(std::make_unique<std::uint32_t[]>(kSlots)),
      counts_(std::make_unique<std::uint32_t[]>(kSlots)) {}

bool ProfileTable::record(std::uint32_t offset) {
  // Offsets 0x10 to 0x1F share block 1 and so all start at slot 0x9E377.
  const std::uint32_t home = home_slot(offset);
  for (std::uint32_t probe = 0; probe < kProbes; ++probe) {
    const std::uint32_t slot = (home + probe) % kSlots;
    // Claiming a free slot writes the offset first, so the comparison below holds for new and
    // known offsets alike.
    if (counts_[slot] == 0) offsets_[slot] = offset;
    if (offsets_[slot] == offset) {
      // A count that came round to 0 would free its slot.
      if (counts_[slot] != UINT32_MAX) ++counts_[slot];
      return true;
    }
  }
  return false;
}

std::string ProfileTable::text() const {
  std::string text;
  char line[32];
  for (std::uint32_t slot = 0; slot < kSlots; ++slot) {
    if (counts_[slot] == 0) continue;
    const int length = std::snprintf(line, sizeof line, "%x %u\n", offsets_[slot], counts_[slot]);
    text.append(line, static_cast<std::size_t>(length));
  }
  return text;
}
