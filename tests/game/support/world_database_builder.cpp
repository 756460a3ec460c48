/*
 * Sums the plan's place counts into running first-place numbers and lays them out as an image,
 * whose size comes from the same sum.
 */
#include "tests/game/support/world_database_builder.h"

#include "game/records/world_records.h"
#include "game/starmap/database/world_database.h"

namespace {

void put_image_word(Bytes& bytes, std::uint32_t offset, std::uint16_t value) {
  bytes[offset] = static_cast<std::uint8_t>(value);
  bytes[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

}  // namespace

std::int16_t WorldDatabasePlan::place_count() const {
  return first_place(static_cast<std::int32_t>(kWorldCells));
}

// Adds the counts of all lower-numbered owners. With only places[292] = 3, entries up to 292 give
// 0 and entries from 293 on give 3.
std::int16_t WorldDatabasePlan::first_place(std::int32_t entry) const {
  std::int16_t first = 0;
  for (const auto& [owner, count] : places)
    if (owner < entry) first = static_cast<std::int16_t>(first + count);
  return first;
}

Bytes WorldDatabasePlan::image() const {
  Bytes bytes(WorldDatabase::kPlaceFlagsOffset + 2 * static_cast<std::uint32_t>(place_count()));
  for (std::uint32_t offset = 0; offset < WorldDatabase::kFirstPlacesOffset; ++offset)
    bytes[offset] = static_cast<std::uint8_t>(offset * 7 + 1);
  // One word more than there are entries: the last holds the total, so an entry's count is the
  // next word minus its own.
  for (std::uint32_t entry = 0; entry <= kWorldCells; ++entry)
    put_image_word(bytes, WorldDatabase::kFirstPlacesOffset + 2 * entry,
             static_cast<std::uint16_t>(first_place(static_cast<std::int32_t>(entry))));
  for (const auto& [place, word] : flags)
    put_image_word(bytes, WorldDatabase::kPlaceFlagsOffset + 2 * static_cast<std::uint32_t>(place), word);
  return bytes;
}
