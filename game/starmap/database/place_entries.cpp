/*
 * Resolves indexes from a place reference to system, planet and moon records, giving none when a
 * table is absent or an index falls outside it.
 */
#include "game/starmap/database/place_entries.h"

#include "game/starmap/database/world_database.h"

std::optional<SystemEntry> named_system(const PlaceRef& reference) {
  const std::optional<WorldEntry> top = top_entry(reference.top_index().get());
  if (!top) return std::nullopt;
  const std::optional<PlaceEntry> system =
      sub_entry(*top, EntryTable::systems, reference.sub_index(kSystemIndex).get());
  if (!system) return std::nullopt;
  // Same address under the fuller type: the systems table holds SystemEntry records.
  return SystemEntry(system->address());
}

std::optional<PlanetRecord> generated_planet(const SystemEntry& system, std::int32_t index) {
  // The pointer is tested as well as the count, so a system without a planet table yields none.
  if (system.planets().get() == 0 || !is_entry_index_inside(index, system.planet_count().get()))
    return std::nullopt;
  return nth_record<PlanetRecord>(system.planets().get(), index);
}

std::optional<MoonRecord> generated_moon(const PlanetRecord& planet, std::int32_t index) {
  if (planet.moons().get() == 0 || !is_entry_index_inside(index, planet.moon_count().get()))
    return std::nullopt;
  return nth_record<MoonRecord>(planet.moons().get(), index);
}

bool is_known_place(std::int32_t place) {
  // The range test must come before the narrowing, which would turn 65541 into 5 and test another
  // place's flags.
  return is_world_place(place) && (place_flags(static_cast<std::int16_t>(place)) & kPlaceSighted) != 0;
}
