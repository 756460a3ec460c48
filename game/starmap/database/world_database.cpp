/*
 * Loads the world image, checks it, and publishes its address and the tables inside it for the
 * other world code. The size stored by the load serves every later bounds check. The working
 * settings are a separate copy of a block in the image, moved by the load and store functions. A
 * new game resets fields of the image directly.
 */
#include "game/starmap/database/world_database.h"

#include "game/binding/game_function.h"
#include "game/planets/planet_view.h"
#include "game/planets/world_locations.h"
#include "game/records/world_records.h"
#include "game/shell/malformed_resource.h"
#include "game/shell/required_resource.h"
#include "runtime/machine/guest_memory.h"

namespace {

// The name of the world database resource.
constexpr std::uint32_t kWorldDatabaseName = 0x4F4AE4;

// The new game starts at rest in the middle of the map, in its top entry.
constexpr std::int32_t kStartPosition = 90;
constexpr std::int16_t kStartTopEntry = 292;

}  // namespace

bool world_image_is_whole(std::uint32_t image, std::uint32_t size) {
  // Everything before the flag words must be present before the table can be read.
  if (size < WorldDatabase::kPlaceFlagsOffset) return false;
  const WorldDatabase database(image);
  std::int32_t first = 0;
  for (std::uint32_t entry = 0; entry <= kWorldCells; ++entry) {
    const std::int32_t next = database.first_place(entry).get();
    // Starting from 0, this refuses negative entries as well as falling ones.
    if (next < first) return false;
    first = next;
  }
  // The end entry is the number of places, each with a two-byte flag word: 1000 places need 1762 +
  // 2000 = 3762 bytes.
  return std::uint64_t{WorldDatabase::kPlaceFlagsOffset} + 2 * std::uint64_t(first) <= size;
}

bool is_world_place(std::int32_t place) {
  // The sign is tested first because the conversion to unsigned would turn -1 into a huge number.
  // In an image of 3762 bytes place 999 ends exactly at the limit and place 1000 is refused.
  return place >= 0 &&
         WorldDatabase::kPlaceFlagsOffset + 2 * std::uint64_t(place) + 2 <= kWorldImageSize.get();
}

void world_static_init() {
  game_call<GameFn::cxx_register_static_dtors>(kWorldDestructorRecord);
  game_call<GameFn::place_ref_construct>(kCurrentPlace.address());
  game_call<GameFn::place_ref_construct>(kAnnouncedPlace.address());
  game_call<GameFn::world_location_make>(kCurrentWorldLocation.address());
  game_call<GameFn::planet_view_construct>(kWorldPlanetView);
}

void world_startup() {
  const std::uint32_t image =
      load_required_resource(GameFn::world_startup, kWorldDatabaseName, kWorldImageSize.address());
  // The check comes before any pointer is published, so other code never gets to see a malformed
  // image.
  if (!world_image_is_whole(image, kWorldImageSize.get()))
    fail_malformed_resource(GameFn::world_startup, kWorldDatabaseName, image);
  kWorldImage.set(image);
  const WorldDatabase database(image);
  load_world_settings(database);
  // This points at the block inside the image, not at the working copy, which can differ from it
  // until the settings are stored.
  kWorldSettingsBlock.set(database.settings().address());
  wr32(kFirstPlacePointer, image + WorldDatabase::kFirstPlacesOffset);
  wr32(kPlaceFlagsPointer, image + WorldDatabase::kPlaceFlagsOffset);
}

void world_shutdown() { game_call<GameFn::release_resource>(kWorldImage.get()); }

void reset_world_position() {
  const WorldDatabase database = world_database();
  for (std::uint32_t axis = 0; axis < 3; ++axis) database.position(axis).set(kStartPosition);
  database.place_word(0).set(kStartTopEntry);
  // Only the top entry is set; the five sub-indexes become -1, so the place names no system or
  // anything below it.
  for (std::uint32_t word = 1; word < kPlaceWordCount; ++word) database.place_word(word).set(kUnsetPlaceWord);
  database.place_kind().set(kUnsetPlaceWord);
  database.travelling().set(0);
  database.journey_duration().set(1.0F);
  game_call<GameFn::mark_entry_places_scanned>(std::int32_t{kStartTopEntry});
}

void load_world_settings(const WorldDatabase& database) {
  game_call<GameFn::memcpy>(kWorldSettings.address(), database.settings().address(),
                            WorldSettings::kBytes);
}

void store_world_settings(const WorldDatabase& database) {
  game_call<GameFn::memcpy>(database.settings().address(), kWorldSettings.address(),
                            WorldSettings::kBytes);
}
