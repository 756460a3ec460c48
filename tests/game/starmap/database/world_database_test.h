// A guest machine for the world database: the object world's fakes
// (allocation, fatal error, resources by name), the database resource's name
// in the image, and helpers that load a built database, lay out entry tables
// and set place references.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <vector>

#include "game/planets/place_refs.h"
#include "tests/game/support/world_database_builder.h"
#include "tests/game/support/world_entry_builder.h"
#include "tests/game/support/world_test.h"

// Words +0 to +10 of a place reference (top entry, system, planet, moon,
// feature, object) and its object id.
struct PlaceWords {
  std::int16_t words[6] = {-1, -1, -1, -1, -1, -1};
  std::int32_t object = -1;
};

// The words and object id of the reference at `address`.
void set_place_words(std::uint32_t address, const PlaceWords& place);
PlaceWords place_words_at(std::uint32_t address);

class WorldDatabaseTest : public WorldTest {
 protected:
  void SetUp() override;

  static constexpr std::uint32_t kDatabaseName = 0x4F4AE4;
  static constexpr std::uint32_t kTables = 0x00400000;
  static constexpr std::uint32_t kReference = 0x00380000;
  // Where tests lay out map items.
  static constexpr std::uint32_t kItems = 0x003A0000;

  // Serves the plan's image as the database resource and starts the world:
  // the image's address.
  static std::uint32_t start_world(const WorldDatabasePlan& plan);
  // Starts a world whose top entry 0 has one place, for tests of the
  // screens that need the database loaded but none of its places.
  static void start_world_of_one_place();
  // Lays out and links the entry tables.
  static void place_tables(const WorldEntryPlan& plan) { place_world_tables(plan, kTables); }
  // Writes a reference at the tests' spare reference: its address.
  static std::uint32_t set_place(const PlaceWords& place) {
    set_place_words(kReference, place);
    return kReference;
  }
  static std::vector<std::uint16_t> place_flag_words(std::int16_t count);

  // The world of the lookup tests: top entry 5 with two systems, a feature
  // and two objects, top entry 6 behind it with records of kind 0x77 that a
  // read past entry 5's tables would find; places 0 to 4 belong to entry 5,
  // place 5 to entry 6, and none is known.
  static constexpr std::int16_t kTop = 5;
  static constexpr std::uint8_t kBehind = 0x77;
  static void set_up_world();
  // Makes `place` known, or not.
  static void know_place(std::int16_t place, bool known = true);

  // Fakes the body generator: the first system it is given gets two planets
  // (kinds 7 and 8, values 0x1000 and 0x1001, distances from kPlanetTerms),
  // the second of them two moons (kinds 9 and 10, values 0x2000 and 0x2001,
  // distances from kMoonTerms); the free takes them away.
  static constexpr std::uint32_t kBodies = 0x00390000;
  static constexpr std::int32_t kPlanetTerms = 100;
  static constexpr std::int32_t kMoonTerms = 200;
  void fake_bodies();
};


bool operator==(const PlaceWords& a, const PlaceWords& b);
void PrintTo(const PlaceWords& place, std::ostream* out);
