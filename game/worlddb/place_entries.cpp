/*
 * Turns the numbers in a place reference into records of the loaded world tables, and gives none
 * where a number does not fit. `top_entry` finds the outer record, `sub_entry` steps into one of
 * its three tables, and the two `named_` functions chain them for a reference. Planets and moons
 * are reached one level at a time from the system found. Nothing is cached: the table pointer and
 * counts are read from guest memory on each call.
 */
#include "game/worlddb/place_entries.h"

#include "game/worlddb/world_database.h"
#include "runtime/machine/guest_memory.h"

namespace {


// With a count of 3 the indexes 0, 1 and 2 pass; a count of 0 or less admits none.
bool inside(std::int32_t index, std::int32_t count) { return index >= 0 && index < count; }

}  // namespace

std::optional<WorldEntry> top_entry(std::int32_t number) {
  const std::uint32_t tables = rd32(kWorldTablesPointer);
  if (tables == 0 || !inside(number, static_cast<std::int32_t>(kWorldCells))) return std::nullopt;
  return nth_record<WorldEntry>(tables, number);
}

// The record type sets the stride, so system 2 lies 136 bytes into its table of 68-byte records.
// The result is then viewed as the shared `PlaceEntry` at the same address.
std::optional<PlaceEntry> sub_entry(const WorldEntry& top, EntryTable table, std::int32_t index) {
  switch (table) {
    case EntryTable::systems:
      if (!inside(index, top.system_count().get())) return std::nullopt;
      return PlaceEntry(nth_record<SystemEntry>(top.systems().get(), index).address());
    case EntryTable::features:
      // `has_feature` serves as the table's count: 1 admits only index 0.
      if (!inside(index, top.has_feature().get())) return std::nullopt;
      return PlaceEntry(nth_record<CellFeature>(top.feature().get(), index).address());
    case EntryTable::objects:
      break;
  }
  if (!inside(index, top.object_count().get())) return std::nullopt;
  return PlaceEntry(nth_record<CellObject>(top.objects().get(), index).address());
}

std::optional<NamedSubEntry> named_sub_entry(const PlaceRef& reference) {
  static constexpr struct {
    std::uint32_t word;
    EntryTable table;
  } kOrder[] = {{kSystemIndex, EntryTable::systems},
                {kFeatureIndex, EntryTable::features},
                {kObjectIndex, EntryTable::objects}};
  // The first set index settles the answer even when its record is missing; later ones are not
  // tried. With the system unset, feature 0 and object 3, the result is feature 0.
  for (const auto& [word, table] : kOrder) {
    const std::int16_t index = reference.sub_index(word).get();
    if (index == kUnsetPlaceWord) continue;
    const std::optional<WorldEntry> top = top_entry(reference.top_index().get());
    // Still names the table, so a caller can tell a reference that leads nowhere from one that
    // sets no index.
    if (!top) return NamedSubEntry{table, std::nullopt};
    return NamedSubEntry{table, sub_entry(*top, table, index)};
  }
  return std::nullopt;
}

std::optional<SystemEntry> named_system(const PlaceRef& reference) {
  const std::optional<WorldEntry> top = top_entry(reference.top_index().get());
  if (!top) return std::nullopt;
  const std::optional<PlaceEntry> system =
      sub_entry(*top, EntryTable::systems, reference.sub_index(kSystemIndex).get());
  if (!system) return std::nullopt;
  // The view can be changed back because the address came from the systems table.
  return SystemEntry(system->address());
}

std::optional<PlanetRecord> generated_planet(const SystemEntry& system, std::int32_t index) {
  // A zero list pointer is refused whatever the count says.
  if (system.planets().get() == 0 || !inside(index, system.planet_count().get()))
    return std::nullopt;
  return nth_record<PlanetRecord>(system.planets().get(), index);
}

std::optional<MoonRecord> generated_moon(const PlanetRecord& planet, std::int32_t index) {
  if (planet.moons().get() == 0 || !inside(index, planet.moon_count().get())) return std::nullopt;
  return nth_record<MoonRecord>(planet.moons().get(), index);
}

bool is_known_place(std::int32_t place) {
  // The range test must come first: narrowed to 16 bits, 65541 would read the flags of place 5.
  return is_world_place(place) && (place_flags(static_cast<std::int16_t>(place)) & kPlaceSighted) != 0;
}
