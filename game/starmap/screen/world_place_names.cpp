/*
 * Picks a text for the current place and copies it into the shared place-name buffer. Both entry
 * points ask for the place's kind and test it in the same order: cell, system, feature, object,
 * with the cell's line as the fallback. For a system's place the finer class takes over from the
 * kind, both in choosing the name and as the result. Planet and moon names are read from bodies
 * that are generated, used and freed within one call.
 */
#include "game/starmap/screen/world_place_names.h"

#include <optional>

#include "game/binding/game_function.h"
#include "game/crt/bounded_text.h"
#include "game/records/world_records.h"
#include "game/starmap/database/place_entries.h"
#include "game/starmap/database/world_database.h"
#include "game/starmap/screen/world_screen_globals.h"

namespace {

// Classes of a system's places: the system, a planet, a moon, and its two
// kinds of base.
constexpr std::int32_t kSystemClass = -1;
constexpr std::int32_t kNamedSystemClass = 32;
constexpr std::int32_t kNamedPlanetClass = 33;
constexpr std::int32_t kNamedMoonClass = 34;
constexpr std::int32_t kNamedBaseClass = 131;
constexpr std::int32_t kNamedSecondBaseClass = 132;
constexpr std::int32_t kNoPlaceKind = -1;
constexpr std::int32_t kCellKindByte = 0xFF;

bool is_base(std::int32_t code) { return code == kNamedBaseClass || code == kNamedSecondBaseClass; }

std::int16_t place_word(std::uint32_t index) { return place_ref_word(kCurrentPlace, index).get(); }

// The names chosen here all pass through this copy, which is bounded by the buffer's size.
void take_name(std::uint32_t text) { BoundedText(kPlaceNameBuffer, kPlaceNameBytes).copy(text); }

void take_record_name(std::optional<PlaceEntry> record) {
  if (record) take_name(WorldTextRecord(record->address()).name().get());
}

void take_cell_line() {
  take_name(game_call<GameFn::world_text_line>(std::int32_t{kCurrentPlace.top_index().get()}));
}

std::optional<PlaceEntry> current_sub_entry(EntryTable table, std::uint32_t index) {
  const std::optional<WorldEntry> top = top_entry(kCurrentPlace.top_index().get());
  if (!top) return std::nullopt;
  // Word 0 of a place is its top index, so sub-index n is word 1 + n.
  return sub_entry(*top, table, place_word(1 + index));
}

// The base record of a system (its +64), when it has one.
void take_base_name(const SystemEntry& system) {
  if (const std::uint32_t base = system.feature().get(); base != 0)
    take_name(WorldTextRecord(base).name().get());
}

// A base reached through its 36-byte sub-entry is named by its system's
// base record; without a system, by the sub-entry itself.
void take_feature_name(std::int32_t kind) {
  // A base with its system word set ends in this branch even when no system or base record is
  // found; the buffer then keeps its text and the sub-entry is not tried.
  if (is_base(kind) && place_word(1 + kSystemIndex) != kUnsetPlaceWord) {
    if (const std::optional<SystemEntry> system = named_system(kCurrentPlace))
      take_base_name(*system);
    return;
  }
  take_record_name(current_sub_entry(EntryTable::features, kFeatureIndex));
}

// The name of a system's place by its class, read while the system's
// bodies are generated.
void take_body_name(const SystemEntry& system, std::int32_t place_class) {
  // The bodies have to exist before the planet and moon lookups below, and the names are copied
  // out before the bodies are freed.
  game_call<GameFn::system_generate_bodies>(system.address(),
                                            std::int32_t{kCurrentPlace.top_index().get()});
  // An empty result matters only to the planet and moon classes, which then write no name.
  const std::optional<PlanetRecord> planet = generated_planet(system, place_word(1 + kPlanetIndex));
  if (place_class == kNamedSystemClass) {
    take_name(game_call<GameFn::get_field48_or_default>(system.address()));
  } else if (place_class == kNamedPlanetClass && planet) {
    take_name(game_call<GameFn::get_field44_or_default>(planet->address()));
  } else if (place_class == kNamedMoonClass && planet) {
    if (const std::optional<MoonRecord> moon = generated_moon(*planet, place_word(1 + kMoonIndex)))
      take_name(game_call<GameFn::get_field36_or_default>(moon->address()));
  } else if (is_base(place_class)) {
    take_base_name(system);
  }
  // No branch above returns early, so the generated bodies are released on each path.
  game_call<GameFn::system_free_bodies>(system.address());
}

std::int32_t take_system_place_name(bool named_class) {
  const auto place_class =
      static_cast<std::int32_t>(game_call<GameFn::place_ref_class>(kCurrentPlace.address()));
  const std::optional<SystemEntry> system = named_system(kCurrentPlace);
  if (!system) return place_class;
  // Class -1 is named straight from the system's entry without generating bodies. Class 32 gets a
  // name only when named_class is set; otherwise the class is returned and the buffer stays as it
  // was.
  if (place_class == kSystemClass)
    take_name(game_call<GameFn::get_field48_or_default>(system->address()));
  else if (place_class != kNamedSystemClass || named_class)
    take_body_name(*system, place_class);
  return place_class;
}

std::int32_t current_kind() {
  return static_cast<std::int32_t>(game_call<GameFn::place_ref_kind>(kCurrentPlace.address()));
}

}  // namespace

std::int32_t name_place_on_entry() {
  const std::int32_t kind = current_kind();
  // Only the low byte counts, so -1 and 0xFF both mean the cell. The test has to come before the
  // bit tests, because -1 has all bits set and would pass as a system.
  if ((kind & 0xFF) == kCellKindByte) {
    take_cell_line();
  } else if ((kind & kSystemKindBit) != 0) {
    return take_system_place_name(true);
  } else if ((kind & kFeatureKindMask) == kFeatureKind) {
    take_feature_name(kind);
  } else if ((kind & kObjectKindBit) != 0) {
    const std::optional<PlaceEntry> object = current_sub_entry(EntryTable::objects, kObjectIndex);
    // An object that is missing or not yet known shows the cell's line instead of its own name.
    if (object && is_known_place(object->place().get()))
      take_record_name(object);
    else
      take_cell_line();
  } else {
    take_cell_line();
  }
  return kind;
}

std::int32_t name_destination_place() {
  const std::int32_t kind = current_kind();
  // Only the full value -1 selects the cell here; a kind of 0xFF goes on to the bit tests.
  if (kind == kNoPlaceKind) {
    take_cell_line();
  } else if ((kind & kSystemKindBit) != 0) {
    return take_system_place_name(false);
  } else if ((kind & kFeatureKindMask) == kFeatureKind) {
    take_feature_name(kind);
  } else if ((kind & kObjectKindBit) != 0) {
    take_record_name(current_sub_entry(EntryTable::objects, kObjectIndex));
  } else {
    take_cell_line();
  }
  return kind;
}
