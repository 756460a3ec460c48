// The records of the world entry tables that a place reference names, found
// with every index checked against its table: a reference whose top entry or
// sub-index lies outside the loaded tables names nothing.
#pragma once

#include <cstdint>
#include <optional>

#include "game/planets/place_refs.h"
#include "game/worldtext/world_records.h"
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

// Top entry `number`; none without loaded tables or outside the grid.
std::optional<WorldEntry> top_entry(std::int32_t number);
// Record `index` of one table of a top entry; none outside the table.
std::optional<PlaceEntry> sub_entry(const WorldEntry& top, EntryTable table, std::int32_t index);

// The sub-entry that a reference names: the first of its system, feature
// and object indexes that is set decides. `record` is none when the top
// entry or that index is outside its table.
struct NamedSubEntry {
  EntryTable table;
  std::optional<PlaceEntry> record;
};
// None when the reference sets none of the three.
std::optional<NamedSubEntry> named_sub_entry(const PlaceRef& reference);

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
