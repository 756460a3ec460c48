// The records of the world entry tables that a place reference names, found
// with every index checked against its table: a reference whose top entry or
// sub-index lies outside the loaded tables names nothing.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <utility>

#include "game/planets/place_refs.h"
#include "game/records/world_records.h"
#include "game/starmap/database/world_database.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/guest_record.h"

// The sub-indexes of a place reference: a system of the top entry (68-byte
// records), a planet of that system, a moon of that planet, a feature of the
// top entry (36-byte records) and an object of the top entry (40-byte
// records).
inline constexpr std::uint32_t kSystemIndex = 0;
inline constexpr std::uint32_t kPlanetIndex = 1;
inline constexpr std::uint32_t kMoonIndex = 2;
inline constexpr std::uint32_t kFeatureIndex = 3;
inline constexpr std::uint32_t kObjectIndex = 4;
// The object id of a reference that names no game object.
inline constexpr std::int32_t kNoPlaceObject = -1;

// The kind bits of a place as `place_ref_kind` gives them: a system's place,
// an object, and a feature (0x80 under the mask 0x90).
inline constexpr std::int32_t kSystemKindBit = 0x20;
inline constexpr std::int32_t kObjectKindBit = 0x40;
inline constexpr std::int32_t kFeatureKindMask = 0x90;
inline constexpr std::int32_t kFeatureKind = 0x80;

// What the systems, features and objects of a top entry share.
class PlaceEntry : public GuestRecord {
 public:
  using GuestRecord::GuestRecord;

  // The place number: an index into the place flag words.
  GuestField<std::int16_t> place() const { return field<std::int16_t>(4); }
  GuestField<std::uint8_t> kind() const { return field<std::uint8_t>(6); }
  // Its position, x, y and z (three 32-bit words from +12 on).
  std::uint32_t position() const { return address() + 12; }
  GuestField<std::int32_t> coordinate(std::uint32_t axis) const {
    return field<std::int32_t>(12 + 4 * axis);
  }
};

enum class EntryTable { systems, features, objects };

// The lookups below run for every item of the world screen's maps on every
// redraw; they are defined here so that callers can fold the optionals away.

// Whether `index` lies inside a table of `count` records.
inline bool is_entry_index_inside(std::int32_t index, std::int32_t count) {
  return index >= 0 && index < count;
}

// Top entry `number`; none without loaded tables or outside the grid.
inline std::optional<WorldEntry> top_entry(std::int32_t number) {
  const std::uint32_t tables = rd32(kWorldTablesPointer);
  if (tables == 0 || !is_entry_index_inside(number, static_cast<std::int32_t>(kWorldCells)))
    return std::nullopt;
  return nth_record<WorldEntry>(tables, number);
}

// Record `index` of one table of a top entry; none outside the table.
inline std::optional<PlaceEntry> sub_entry(const WorldEntry& top, EntryTable table,
                                           std::int32_t index) {
  GuestField<std::int32_t> count = top.system_count();
  GuestField<std::uint32_t> records = top.systems();
  std::uint32_t record_bytes = SystemEntry::kBytes;
  if (table == EntryTable::features) {
    count = top.has_feature();
    records = top.feature();
    record_bytes = CellFeature::kBytes;
  } else if (table == EntryTable::objects) {
    count = top.object_count();
    records = top.objects();
    record_bytes = CellObject::kBytes;
  }
  if (!is_entry_index_inside(index, count.get())) return std::nullopt;
  return PlaceEntry(records.get() + record_bytes * static_cast<std::uint32_t>(index));
}

// The table and index of the sub-entry that a reference names: the first of
// its system, feature and object indexes that is set decides.
struct NamedSubIndex {
  EntryTable table;
  std::int16_t index;
};
// None when the reference sets none of the three.
inline std::optional<NamedSubIndex> named_sub_index(const PlaceRef& reference) {
  for (const auto& [word, table] : {std::pair{kSystemIndex, EntryTable::systems},
                                    std::pair{kFeatureIndex, EntryTable::features},
                                    std::pair{kObjectIndex, EntryTable::objects}}) {
    const std::int16_t index = reference.sub_index(word).get();
    if (index != kUnsetPlaceWord) return NamedSubIndex{table, index};
  }
  return std::nullopt;
}

// The record of the reference's top entry that `named` gives; none when the
// top entry or the index is outside its table.
inline std::optional<PlaceEntry> named_sub_entry(const PlaceRef& reference,
                                                 const NamedSubIndex& named) {
  const std::optional<WorldEntry> top = top_entry(reference.top_index().get());
  if (!top) return std::nullopt;
  return sub_entry(*top, named.table, named.index);
}

// The system that the reference's top entry and system index name; none
// outside the tables.
std::optional<SystemEntry> named_system(const PlaceRef& reference);

// A planet of a system and a moon of a planet while the system's bodies are
// generated; none outside their tables.
std::optional<PlanetRecord> generated_planet(const SystemEntry& system, std::int32_t index);
std::optional<MoonRecord> generated_moon(const PlanetRecord& planet, std::int32_t index);

// Whether the place is known (flag bit 0); a place number without a flag
// word is not.
bool is_known_place(std::int32_t place);
