/*
 * Builds small worlds in guest memory for the database tests and fakes the generator of planets
 * and moons. SetUp plants the resource name, start_world serves a built image under that name and
 * runs the game's own start-up, and set_up_world then lays linked entry tables over the loaded
 * database. The flag helpers work on the loaded image, so a world has to be started before they
 * are used. PlaceWords carries a place reference between host and guest, so that tests can write,
 * compare and print one as a value.
 */
#include "tests/game/starmap/database/world_database_test.h"

#include <algorithm>
#include <ostream>

#include "game/binding/game_function.h"
#include "game/records/world_records.h"
#include "game/starmap/database/place_entries.h"
#include "game/starmap/database/world_database.h"
#include "runtime/machine/guest_memory.h"

void WorldDatabaseTest::SetUp() {
  WorldTest::SetUp();
  // Start-up asks for the resource by the text at this address, so it must equal the key under
  // which start_world files the image.
  poke_text(kDatabaseName, "WORLD.DB");
}

std::uint32_t WorldDatabaseTest::start_world(const WorldDatabasePlan& plan) {
  g_resource_blobs.blobs["WORLD.DB"] = plan.image();
  // The image must be filed before this call, which loads it at once and leaves its address in
  // kWorldImage.
  game_call<GameFn::world_startup>();
  return kWorldImage.get();
}

void WorldDatabaseTest::start_world_of_one_place() {
  WorldDatabasePlan database;
  database.places = {{0, 1}};
  start_world(database);
}

void WorldDatabaseTest::set_up_world() {
  WorldDatabasePlan database;
  // Each pair is a top entry and its number of places, numbered in running order: entry 5 takes 0
  // to 4, entry 6 begins at 5. The place values below must stay within these ranges.
  database.places = {{kTop, 5}, {kTop + 1, 1}};
  start_world(database);
  WorldEntryPlan world;
  // The first system, the first object and the feature share the coordinates 10, 20, 30, so a
  // lookup by position alone can't tell them apart.
  world.cells[kTop] = {"Home",
                       {{.place = 0, .type = 0x41, .seed = 1, .key = {10, 20, 30}},
                        {.place = 1, .type = 0x42, .seed = 2, .key = {1, 2, 3}}},
                       {{.kind = 'A', .place = 2, .position = {10, 20, 30}},
                        {.kind = 'E', .place = 3, .position = {4, 5, 6}}}};
  world.cells[kTop + 1] = {"Behind",
                           {{.place = 5, .type = kBehind, .key = {10, 20, 30}}},
                           {{.kind = kBehind, .place = 5, .position = {10, 20, 30}}}};
  world.cell_features = {{.cell = kTop, .type = 0x50}, {.cell = kTop + 1, .type = kBehind}};
  world.system_features = {{.cell = kTop, .system = 0, .type = 0x83, .place = 3}};
  place_tables(world);
  const WorldEntry top = nth_record<WorldEntry>(kTables, kTop);
  // The plan gives the features no place or coordinates, so they are written here through the
  // entry's pointer, which place_tables must have linked first.
  const PlaceEntry feature(top.feature().get());
  feature.place().set(4);
  for (std::uint32_t axis = 0; axis < 3; ++axis)
    feature.coordinate(axis).set(10 * static_cast<std::int32_t>(axis + 1));
  const PlaceEntry behind(nth_record<WorldEntry>(kTables, kTop + 1).feature().get());
  behind.place().set(5);
}

void WorldDatabaseTest::know_place(std::int16_t place, bool known) {
  const std::uint32_t flags = place_flags_address(place);
  // Bit 0 is the known mark and the other bits are kept: 0x102 becomes 0x103 when known and 0x102
  // again when not.
  wr16(flags, static_cast<std::uint16_t>(known ? rd16(flags) | 1 : rd16(flags) & ~1));
}

namespace {

// A body of the fake generator: its kind, value and distance (seconds
// `terms`, minutes `terms` + 1, hours `terms` + 2).
void set_body(const GeneratedBody& body, GuestField<std::int8_t> kind, std::int32_t kind_value,
              std::uint32_t value, std::int32_t terms) {
  kind.set(static_cast<std::int8_t>(kind_value));
  body.seed().set(value);
  body.distance().seconds().set(terms);
  body.distance().minutes().set(terms + 1);
  body.distance().hours().set(terms + 2);
}

}  // namespace

void WorldDatabaseTest::fake_bodies() {
  fake_neighbour(GameFn::system_generate_bodies, [](const NeighbourCall& call) {
    const SystemEntry system(call.arguments[0]);
    // The moon table starts right behind the two planet records. Each call writes to this same
    // block, so two systems generated at once would share their bodies.
    const std::uint32_t moons = kBodies + 2 * PlanetRecord::kBytes;
    system.planets().set(kBodies);
    system.planet_count().set(2);
    for (std::int32_t i = 0; i < 2; ++i) {
      const auto n = static_cast<std::uint32_t>(i);
      const PlanetRecord planet = nth_record<PlanetRecord>(kBodies, i);
      set_body(planet, planet.kind(), 7 + i, 0x1000u + n, kPlanetTerms + 10 * i);
      // Both moons hang on planet 1. Planet 0 gets a null table and a count of 0, the case of a
      // planet without moons.
      planet.moons().set(i == 1 ? moons : 0);
      planet.moon_count().set(i == 1 ? 2 : 0);
      const MoonRecord moon = nth_record<MoonRecord>(moons, i);
      set_body(moon, moon.kind(), 9 + i, 0x2000u + n, kMoonTerms + 10 * i);
    }
    return 0u;
  });
  fake_neighbour(GameFn::system_free_bodies, [](const NeighbourCall& call) {
    // Only the pointer is cleared; the planet count stays at 2.
    SystemEntry(call.arguments[0]).planets().set(0);
    return 0u;
  });
}

void set_place_words(std::uint32_t address, const PlaceWords& place) {
  const PlaceRef reference(address);
  for (std::uint32_t word = 0; word < kPlaceWordCount; ++word)
    place_ref_word(reference, word).set(place.words[word]);
  // The object id is 32 bits wide and not one of the words, so it is set on its own; otherwise the
  // id of an earlier reference would stay.
  reference.object_id().set(place.object);
}

PlaceWords place_words_at(std::uint32_t address) {
  const PlaceRef reference(address);
  PlaceWords place;
  for (std::uint32_t word = 0; word < kPlaceWordCount; ++word)
    place.words[word] = place_ref_word(reference, word).get();
  place.object = reference.object_id().get();
  return place;
}

std::vector<std::uint16_t> WorldDatabaseTest::place_flag_words(std::int16_t count) {
  std::vector<std::uint16_t> words;
  for (std::int16_t place = 0; place < count; ++place) words.push_back(place_flags(place));
  return words;
}

bool operator==(const PlaceWords& a, const PlaceWords& b) {
  return std::equal(std::begin(a.words), std::end(a.words), std::begin(b.words)) &&
         a.object == b.object;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PlaceWords for failures to show the words.
void PrintTo(const PlaceWords& place, std::ostream* out) {
  *out << "{";
  for (const std::int16_t word : place.words) *out << word << ", ";
  *out << "object " << place.object << "}";
}
