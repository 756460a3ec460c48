/*
 * Derives the map cursor and three time terms from the current place and stores them in the world
 * settings. The top index gives the cursor's cell, and the position of the named record or game
 * object, reduced modulo the cell size, gives the point inside it. The terms come from a planet,
 * moon or feature record that is read while the system's bodies are generated.
 * place_position_in_cell takes its destination in esi, so calls from this code go through a helper
 * that sets the register and restores it.
 */
#include "game/starmap/database/map_cursor.h"

#include <array>
#include <optional>

#include "game/binding/game_function.h"
#include "game/shell/fatal_end.h"
#include "game/records/object_records.h"
#include "game/starmap/database/place_entries.h"
#include "game/starmap/database/world_database.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::int32_t kCellUnits = 20;
constexpr std::uint32_t kCursorAxes = 3;
constexpr std::uint32_t kUnresolvedObjectMessage = 0x4F4FCA;
constexpr std::uint32_t kUnresolvedObjectExitCode = 1;

// The sounds of known objects by kind 'A' to 'D': guest words that hold the
// sound's name.
constexpr std::array<std::uint32_t, 4> kObjectSounds = {0x559E24, 0x559E1C, 0x559E28, 0x559E20};

// `place_position_in_cell` of `source` into `result`.
void position_in_cell(std::uint32_t source, std::uint32_t result) {
  // esi carries the result address into the call, so the caller's own value has to be put back
  // afterwards.
  const std::uint32_t saved_esi = g_cpu.esi;
  g_cpu.esi = result;
  game_call<GameFn::place_position_in_cell>(source);
  g_cpu.esi = saved_esi;
}

void play_known_object_sound(const PlaceEntry& object) {
  if (!is_known_place(object.place().get())) return;
  const std::uint8_t kind = object.kind().get();
  // The range check must precede the table lookup: 'B' gives index 1 and the word at 0x559E1C,
  // while 'E' would lie past the end.
  if (kind < 'A' || kind >= 'A' + kObjectSounds.size()) return;
  game_call<GameFn::play_sound_and_wait>(rd32(kObjectSounds[kind - 'A']), 0u);
}

// The cursor's position inside its cell, from what the current place names.
void place_cursor_in_cell(std::uint32_t result) {
  // Cleared first, so that a reference whose record is missing, or that names nothing, leaves the
  // cursor at 0, 0, 0 and not at the previous place's point.
  for (std::uint32_t axis = 0; axis < kCursorAxes; ++axis) wr32(result + 4 * axis, 0);
  if (const std::optional<NamedSubIndex> named = named_sub_index(kCurrentPlace)) {
    const std::optional<PlaceEntry> record = named_sub_entry(kCurrentPlace, *named);
    // A sub-index outside its table ends the search here; the object id is not tried in its stead.
    if (!record) return;
    position_in_cell(record->position(), result);
    if (named->table == EntryTable::objects) play_known_object_sound(*record);
    return;
  }
  const std::int32_t id = kCurrentPlace.object_id().get();
  if (id == kNoPlaceObject) return;
  const std::uint32_t object = game_call<GameFn::object_resolve>(id);
  // A zero must not go further, as the position would then be read at the bare offset
  // kObjectPlaceX.
  if (object == 0)
    call_fatal_error(GameFn::world_cursor_from_place, kUnresolvedObjectExitCode,
                     kUnresolvedObjectMessage);
  position_in_cell(object + kObjectPlaceX, result);
}

// The record whose +12, +16 and +20 give the terms of the current place,
// found while its system's bodies are generated.
std::optional<std::uint32_t> term_record(const SystemEntry& system) {
  // Call only between system_generate_bodies and system_free_bodies, and read the words at the
  // returned address before the bodies are freed. A moon index outranks a feature index, and both
  // need a valid planet.
  const std::optional<PlanetRecord> planet =
      generated_planet(system, kCurrentPlace.sub_index(kPlanetIndex).get());
  if (!planet) return std::nullopt;
  if (kCurrentPlace.sub_index(kMoonIndex).get() != kUnsetPlaceWord) {
    const std::optional<MoonRecord> moon =
        generated_moon(*planet, kCurrentPlace.sub_index(kMoonIndex).get());
    if (!moon) return std::nullopt;
    return moon->distance().address();
  }
  if (kCurrentPlace.sub_index(kFeatureIndex).get() != kUnsetPlaceWord) {
    if (system.feature().get() == 0) return std::nullopt;
    // A feature's terms start at +12, so this address has the same layout as those of the planet
    // and the moon.
    return system.feature().get() + 12;
  }
  return planet->distance().address();
}

}  // namespace

void world_cursor_from_place() {
  place_cursor_in_cell(kWorldSettings.cursor_position(0).address());
  const std::int16_t top = kCurrentPlace.top_index().get();
  // The top index packs the three cell coordinates as bit fields; the unsplit number is kept as
  // the selected entry below.
  game_call<GameFn::split_three_bit_fields>(std::int32_t{top}, kWorldSettings.cursor_cell(0).address(),
                                            kWorldSettings.cursor_cell(1).address(),
                                            kWorldSettings.cursor_cell(2).address());
  kWorldSettings.selected_top_entry().set(top);
}

void world_store_cursor_place_terms() {
  if (kCurrentPlace.object_id().get() != kNoPlaceObject) return;
  std::uint32_t terms = kStartTerms;
  // Without a planet index no bodies are generated and the start terms stay in use.
  const std::optional<SystemEntry> system =
      kCurrentPlace.sub_index(kPlanetIndex).get() != kUnsetPlaceWord ? named_system(kCurrentPlace)
                                                            : std::nullopt;
  if (system) {
    game_call<GameFn::system_generate_bodies>(system->address(),
                                              std::int32_t{kCurrentPlace.top_index().get()});
    // A planet, moon or feature that cannot be found falls back to the start terms, but the bodies
    // still have to be freed below.
    terms = term_record(*system).value_or(kStartTerms);
  }
  // Term 0 takes the word at +8, term 1 the one at +4 and term 2 the one at +0.
  for (std::uint32_t index = 0; index < kCursorAxes; ++index)
    kWorldSettings.cursor_term(index).set(rds32(terms + 4 * (kCursorAxes - 1 - index)));
  // Freed only after the copy, since `terms` may point into a generated record.
  if (system) game_call<GameFn::system_free_bodies>(system->address());
}

// Signed reads matter: 47 gives 7 and -47 gives -7, whereas -47 read as unsigned would give 9.
std::uint32_t place_position_in_cell(std::uint32_t source) {
  const std::uint32_t result = g_cpu.esi;
  for (std::uint32_t axis = 0; axis < kCursorAxes; ++axis)
    wr32(result + 4 * axis, static_cast<std::uint32_t>(rds32(source + 4 * axis) % kCellUnits));
  return result;
}
