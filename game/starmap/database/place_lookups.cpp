/*
 * Answers questions about a place reference in guest memory and keeps the world database's current
 * place in step with travel. Kind, class and map item lookups answer -1 when nothing fits, and the
 * body reads answer 0. Body reads generate the system's planets and moons, take one value and free
 * them again. The position search works the other way round and writes the sub-index it finds into
 * the reference. The last two functions use the world database itself, where word 0 is the top
 * entry and the sub-indexes follow from word 1.
 */
#include "game/starmap/database/place_lookups.h"

#include <optional>

#include "game/binding/game_function.h"
#include "game/planets/planet_view.h"
#include "game/starmap/database/map_items.h"
#include "game/starmap/database/place_entries.h"
#include "game/starmap/database/world_database.h"

namespace {

// The kind or class of a reference that names nothing.
constexpr std::int32_t kNoKind = -1;
// 144 is 0x90, so under kFeatureKindMask it gives 0x90 and not the 0x80 of a feature; the system
// and object bits are clear too.
constexpr std::int32_t kObjectPlaceKind = 144;
constexpr std::int32_t kPlanetClass = 33;
constexpr std::int32_t kMoonClass = 34;
constexpr std::int32_t kObjectClass = 71;
constexpr std::int32_t kSystemPlace = 32;
constexpr std::int32_t kPlanetPlace = 33;
constexpr std::int32_t kMoonPlace = 34;
// The mode of `map_item_find_place` that also compares planets and moons.
constexpr std::int32_t kCompareBodies = 2;

bool is_set(GuestField<std::int16_t> word) { return word.get() != kUnsetPlaceWord; }

// `read` of the planet, or of the moon, that the reference names, while its
// system's bodies are generated; 0 when it names none.
template <typename ReadPlanet, typename ReadMoon>
std::int32_t read_named_body(std::uint32_t reference, ReadPlanet read_planet, ReadMoon read_moon) {
  // Both body functions share this, so the generating and freeing stay paired in one place. A
  // caller cannot tell a stored 0 from a reference that names no body.
  const PlaceRef place(reference);
  if (!is_set(place.sub_index(kPlanetIndex))) return 0;
  const std::optional<SystemEntry> system = named_system(place);
  if (!system) return 0;
  game_call<GameFn::system_generate_bodies>(system->address(),
                                            std::int32_t{place.top_index().get()});
  // From here every path runs on to the free below, and the value is copied out before it. A moon
  // index outside the table leaves 0 and does not fall back to the planet.
  std::int32_t value = 0;
  if (const auto planet = generated_planet(*system, place.sub_index(kPlanetIndex).get())) {
    if (!is_set(place.sub_index(kMoonIndex))) {
      value = read_planet(*planet);
    } else if (const auto moon = generated_moon(*planet, place.sub_index(kMoonIndex).get())) {
      value = read_moon(*moon);
    }
  }
  game_call<GameFn::system_free_bodies>(system->address());
  return value;
}

bool at_position(const PlaceEntry& entry, std::int32_t x, std::int32_t y, std::int32_t z) {
  return entry.coordinate(0).get() == x && entry.coordinate(1).get() == y &&
         entry.coordinate(2).get() == z;
}

// Whether a map item shows the place of a reference with a system.
bool item_shows_system(const PlaceRef& item, const PlaceRef& place, std::int32_t mode) {
  // In modes other than 2 the system index alone decides. Mode 2 also needs equal planet, moon and
  // feature words, with unset matching only unset, so a reference to a bare system does not match
  // an item that names one of its planets.
  if (item.sub_index(kSystemIndex).get() != place.sub_index(kSystemIndex).get()) return false;
  if (mode != kCompareBodies) return true;
  for (const std::uint32_t word : {kPlanetIndex, kMoonIndex, kFeatureIndex})
    if (item.sub_index(word).get() != place.sub_index(word).get()) return false;
  return true;
}

}  // namespace

std::int32_t place_ref_kind(std::uint32_t reference) {
  const PlaceRef place(reference);
  if (const std::optional<NamedSubIndex> named = named_sub_index(place)) {
    const std::optional<PlaceEntry> record = named_sub_entry(place, *named);
    // An index that is set but outside its table gives -1 even when the reference also holds an
    // object id.
    return record ? std::int32_t{record->kind().get()} : kNoKind;
  }
  return place.object_id().get() != kNoPlaceObject ? kObjectPlaceKind : kNoKind;
}

std::int32_t place_ref_class(std::uint32_t reference) {
  const PlaceRef place(reference);
  // A planet index is required for any class. After it the moon, feature and object words are
  // tried in that order, and a planet with none of them is class 33.
  if (!is_set(place.sub_index(kPlanetIndex))) return kNoKind;
  if (is_set(place.sub_index(kMoonIndex))) return kMoonClass;
  if (is_set(place.sub_index(kFeatureIndex))) {
    // The feature word only has to be set; the answer comes from the system's own record.
    const std::optional<SystemEntry> system = named_system(place);
    return system ? std::int32_t{system->feature_type().get()} : kNoKind;
  }
  return is_set(place.sub_index(kObjectIndex)) ? kObjectClass : kPlanetClass;
}

void place_ref_locate_position(std::int32_t x, std::int32_t y, std::int32_t z,
                               std::uint32_t reference) {
  // Writes one sub-index at most and clears none, so words set earlier stay in force. Without a
  // match the reference is unchanged.
  const PlaceRef place(reference);
  const std::optional<WorldEntry> top = top_entry(place.top_index().get());
  if (!top) return;
  static constexpr struct {
    EntryTable table;
    std::uint32_t word;
  } kSearch[] = {{EntryTable::systems, kSystemIndex},
                 {EntryTable::objects, kObjectIndex},
                 {EntryTable::features, kFeatureIndex}};
  for (const auto& [table, word] : kSearch) {
    // Has no upper bound of its own: sub_entry gives none at the table's count, which ends the
    // loop.
    for (std::int16_t index = 0;; ++index) {
      const std::optional<PlaceEntry> entry = sub_entry(*top, table, index);
      if (!entry) break;
      // An entry at the right position is passed over while its place is unknown, and the search
      // goes on.
      if (at_position(*entry, x, y, z) && is_known_place(entry->place().get())) {
        place.sub_index(word).set(index);
        return;
      }
    }
  }
}

std::int32_t map_item_find_place(std::uint32_t reference, std::int32_t mode) {
  if (kMapItems.get() == 0) return kNoMapItem;
  const PlaceRef place(reference);
  const bool by_system = is_set(place.sub_index(kSystemIndex));
  // Without a system the feature word is compared, or the object word if the feature is unset.
  // With only object 3 set, `word` becomes 4 and the first item whose object index is 3 is the
  // answer.
  std::uint32_t word = kFeatureIndex;
  if (!by_system && !is_set(place.sub_index(word))) word = kObjectIndex;
  // Stops here because an unset word would match the items that leave the same word unset.
  if (!by_system && !is_set(place.sub_index(word))) return kNoMapItem;
  for (std::int32_t index = 0; index < kMapItemCount.get(); ++index) {
    const PlaceRef item = map_item(index).place();
    if (by_system ? item_shows_system(item, place, mode)
                  : item.sub_index(word).get() == place.sub_index(word).get())
      return index;
  }
  return kNoMapItem;
}

std::int16_t place_body_kind(std::uint32_t reference) {
  return static_cast<std::int16_t>(read_named_body(
      reference, [](const PlanetRecord& planet) { return std::int32_t{planet.kind().get()}; },
      [](const MoonRecord& moon) { return std::int32_t{moon.kind().get()}; }));
}

std::int32_t place_body_value(std::uint32_t reference) {
  return read_named_body(
      reference, [](const PlanetRecord& planet) { return std::int32_t(planet.seed().get()); },
      [](const MoonRecord& moon) { return std::int32_t(moon.seed().get()); });
}

void world_set_travelling(std::uint32_t flag) {
  const WorldDatabase database = world_database();
  // Only the low byte counts: a flag of 256 becomes 0 and stops the journey.
  const auto travelling = static_cast<std::uint8_t>(flag);
  database.travelling().set(travelling);
  database.journey_progress().set(0.0F);
  if (travelling != 0) {
    // Starts at 1 to keep word 0, the top entry, while the ship no longer stands at a system,
    // feature or object.
    for (std::uint32_t word = 1; word < kPlaceWordCount; ++word) database.place_word(word).set(kUnsetPlaceWord);
    database.place_kind().set(kUnsetPlaceWord);
    database.saved_drive().set(kWorldSettings.drive().get());
  } else {
    database.journey_speed().set(0);
    // A zero first byte makes the target's name an empty string.
    wr8(database.target_name(), 0);
  }
}

void world_current_place_kind(std::uint32_t kind, std::uint32_t block) {
  const WorldDatabase database = world_database();
  // Both results are written on this path too, so the caller never reads stale words. A place
  // given only by a feature or an object ends here as well.
  if (!is_set(database.place_word(1 + kSystemIndex))) {
    wr32(kind, static_cast<std::uint32_t>(kNoKind));
    wr32(block, 0);
    return;
  }
  // The deepest index that is set decides: system alone 32, with a planet 33, with a moon too 34.
  const std::int32_t place = !is_set(database.place_word(1 + kPlanetIndex)) ? kSystemPlace
                             : !is_set(database.place_word(1 + kMoonIndex)) ? kPlanetPlace
                                                                            : kMoonPlace;
  wr32(kind, static_cast<std::uint32_t>(place));
  wr32(block, PlanetView(kWorldPlanetView).information_block());
}
