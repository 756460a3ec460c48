/*
 * Serves world requests that come from outside the screens, using two fixed tables in guest memory
 * and the current list of map items. Destinations are found by scanning 16-byte entries in table
 * order, so the first entry that fits decides; one function copies its place words into the
 * current location, the other compares its planet word with the world database's. Marking a place
 * looks its number up in the second table and sets a bit in that place's flags byte.
 */
#include "game/starmap/database/world_destinations.h"

#include "game/planets/world_locations.h"
#include "game/starmap/database/map_items.h"
#include "game/starmap/database/place_entries.h"
#include "game/starmap/database/world_database.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/guest_record.h"

namespace {

// A numbered destination of the game's data.
class Destination : public GuestRecord {
 public:
  using GuestRecord::GuestRecord;
  static constexpr std::uint32_t kBytes = 16;
  static constexpr std::uint32_t kPlaceWords = 5;

  GuestField<std::int32_t> key() const { return field<std::int32_t>(0); }
  // The words that become place words 0 to 4 of the current location.
  GuestField<std::int16_t> place_word(std::uint32_t index) const {
    // The 2-byte words follow the 4-byte key, so word 2 lies at offset 8 and the five words end at
    // 14, inside the 16-byte entry.
    return field<std::int16_t>(4 + 2 * index);
  }
  // Compared with the planet of the current place; -1 leaves the entry out
  // of that test.
  GuestField<std::int16_t> planet() const { return place_word(2); }
};

constexpr std::uint32_t kDestinations = 0x559F38;
constexpr std::int32_t kDestinationCount = 23;
// The place numbers that scripts' place numbers stand for.
constexpr std::uint32_t kScriptPlaces = 0x55A178;
constexpr std::int32_t kScriptPlaceCount = 5;

Destination destination(std::int32_t index) {
  return Destination(kDestinations + Destination::kBytes * static_cast<std::uint32_t>(index));
}

std::int32_t wrapping_key(std::int32_t a, std::int32_t b, std::int32_t c) {
  // Unsigned arithmetic makes large inputs wrap, where signed overflow would be undefined; 1, 2, 3
  // gives 1002003.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * 1000000u +
                                   static_cast<std::uint32_t>(b) * 1000u +
                                   static_cast<std::uint32_t>(c));
}

bool holds(std::int32_t low, std::int32_t length, std::int32_t point) {
  return low <= point && point <= low + length;
}

}  // namespace

void world_goto_destination(std::int32_t key) {
  for (std::int32_t index = 0; index < kDestinationCount; ++index) {
    const Destination entry = destination(index);
    if (entry.key().get() != key) continue;
    for (std::uint32_t word = 0; word < Destination::kPlaceWords; ++word)
      kCurrentWorldLocation.place_word(word).set(entry.place_word(word).get());
    return;
  }
}

std::uint8_t world_at_destination(std::int32_t a, std::int32_t b, std::int32_t c) {
  const std::int32_t key = wrapping_key(a, b, c);
  for (std::int32_t index = 0; index < kDestinationCount; ++index) {
    const Destination entry = destination(index);
    // An entry of the right key with an unset planet does not end the search, since a later one
    // may still decide.
    if (entry.key().get() != key || entry.planet().get() == kUnsetPlaceWord) continue;
    return world_database().place_word(1 + kPlanetIndex).get() == entry.planet().get() ? 1 : 0;
  }
  return 1;
}

void world_mark_place(std::int32_t number) {
  if (number < 0 || number >= kScriptPlaceCount) return;
  const auto place = rds32(kScriptPlaces + 4 * static_cast<std::uint32_t>(number));
  if (!is_world_place(place)) return;
  const std::uint32_t flags = place_flags_address(place);
  // The bit is ORed in so that the other flags of the place survive.
  wr8(flags, rd8(flags) | kPlaceNamed);
}

std::int32_t map_item_at_point(std::int32_t x, std::int32_t y) {
  for (std::int32_t index = 0; index < kMapItemCount.get(); ++index) {
    const MapItem item = map_item(index);
    const std::int32_t width = item.width().get(), height = item.height().get();
    // Halving truncates: width 5 centred at 10 covers 8 to 13, both ends included.
    if (holds(item.centre_x().get() - width / 2, width, x) &&
        holds(item.centre_y().get() - height / 2, height, y))
      return index;
  }
  return kNoMapItem;
}
