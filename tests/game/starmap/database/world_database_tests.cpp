// The world database at start-up, at shutdown and at a new game's start, and
// the module's static records.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "game/binding/game_function.h"
#include "game/planets/planet_view.h"
#include "game/planets/world_locations.h"
#include "game/records/world_records.h"
#include "game/starmap/database/world_database.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/starmap/database/world_database_test.h"

namespace {

// The top entry that a new game starts in. The world below gives it places, so that their sighted
// marks can be checked.
constexpr std::int32_t kStartEntry = 292;

class WorldDatabaseStart : public WorldDatabaseTest {
 protected:
  // The counts number the places in entry order: entry 3 has 0 and 1, entry 292 has 2 to 4 and
  // entry 511 has 5. Place 2's additional bit 0x002 shows whether setting a mark keeps the rest of
  // the word.
  static WorldDatabasePlan world() {
    WorldDatabasePlan plan;
    plan.places = {{3, 2}, {kStartEntry, 3}, {511, 1}};
    plan.flags = {{0, 0x100}, {1, 0x100}, {2, 0x102}, {3, 0x100}, {4, 0x100}, {5, 0x120}};
    return plan;
  }
};

TEST_F(WorldDatabaseStart, StartupLoadsTheImageAndCopiesItsSettings) {
  const WorldDatabasePlan plan = world();
  const std::uint32_t image = start_world(plan);
  ASSERT_EQ(g_resource_blobs.loads.size(), 1u);
  EXPECT_EQ(g_resource_blobs.loads[0].name, "WORLD.DB");
  EXPECT_EQ(image, g_resource_blobs.loads[0].block);
  EXPECT_EQ(kWorldImageSize.get(), plan.image().size());
  // The settings are copied to a fixed address, whereas the pointers checked below lead into the
  // image itself.
  EXPECT_EQ(peek_bytes(kWorldSettings.address(), WorldSettings::kBytes),
            peek_bytes(image + 604, WorldSettings::kBytes));
  EXPECT_EQ(kWorldSettingsBlock.get(), image + 604);
  // The settings take 132 bytes, so the first places begin at 604 + 132 = 736.
  EXPECT_EQ(rd32(kFirstPlacePointer), image + 736);
  // There are 513 first places of two bytes, one for each of the 512 top entries and one for the
  // end: 736 + 1026 = 1762, where the flag words start.
  EXPECT_EQ(rd32(kPlaceFlagsPointer), image + 1762);
  EXPECT_EQ(place_flag_words(6), (std::vector<std::uint16_t>{0x100, 0x100, 0x102, 0x100, 0x100, 0x120}));
  EXPECT_TRUE(g_service_fakes.fatals.empty());

  game_call<GameFn::world_shutdown>();
  // The whole list is compared, so a second release of the block would fail as well.
  EXPECT_EQ(g_resource_blobs.releases, std::vector<std::uint32_t>{image});
}

TEST_F(WorldDatabaseStart, AMissingResourceOrOneWithoutAWholeImageEndsTheGameNamingIt) {
  const Bytes whole = world().image();
  // Works on a copy, so each case differs from the whole image in its own change alone.
  const auto changed = [&whole](const std::function<void(Bytes&)>& change) {
    Bytes bytes = whole;
    change(bytes);
    return bytes;
  };
  // Writes one first place, low byte first. Entry 512 lies at 736 + 1024 = 1760, the last word
  // before the flags.
  const auto set_first_place = [](Bytes& bytes, std::uint32_t entry, std::uint16_t first) {
    bytes[736 + 2 * entry] = static_cast<std::uint8_t>(first);
    bytes[737 + 2 * entry] = static_cast<std::uint8_t>(first >> 8);
  };
  struct Case {
    const char* what;
    std::optional<Bytes> resource;
    const char* message;
  };
  // The whole image has six flag words, 1762 + 12 = 1774 bytes. 1761 bytes stop one short of the
  // first places' end, and 1773 cut the last flag word in half. An end value of 7 asks for more
  // than six flag words, entry 300 set to 1 falls below the 5 of entry 299, and 0xFFFF reads as
  // -1.
  const std::vector<Case> cases = {
      {"missing", std::nullopt, "Cannot load resource WORLD.DB"},
      {"shorter than the fields and the first places", Bytes(1761, 0),
       "Malformed resource WORLD.DB"},
      {"one flag word short", changed([](Bytes& b) { b.resize(b.size() - 1); }),
       "Malformed resource WORLD.DB"},
      {"more places than flag words",
       changed([&](Bytes& b) { set_first_place(b, 512, 7); }), "Malformed resource WORLD.DB"},
      {"a first place below the one before",
       changed([&](Bytes& b) { set_first_place(b, 300, 1); }), "Malformed resource WORLD.DB"},
      {"a negative first place",
       changed([&](Bytes& b) { set_first_place(b, 0, 0xFFFF); }), "Malformed resource WORLD.DB"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    // Both fakes are emptied for each case, so that the fatal error counted is its own and the
    // missing resource is really absent.
    g_service_fakes = {};
    g_resource_blobs.blobs.clear();
    if (test.resource) g_resource_blobs.blobs["WORLD.DB"] = *test.resource;
    // The fatal error ends the game instead of returning, so start-up has to run inside this
    // wrapper.
    expect_game_end([] { game_call<GameFn::world_startup>(); });
    ASSERT_EQ(g_service_fakes.fatals.size(), 1u);
    EXPECT_EQ(g_service_fakes.fatals[0].code, 1u);
    EXPECT_EQ(peek_text(g_service_fakes.fatals[0].message), test.message);
    // A refused image must leave nothing behind. Guest memory isn't reset between the cases, so a
    // value left by one would also fail those after it.
    EXPECT_EQ(kWorldImage.get(), 0u);
    EXPECT_EQ(rd32(kPlaceFlagsPointer), 0u);
    EXPECT_EQ(peek_bytes(kWorldSettings.address(), WorldSettings::kBytes), Bytes(132, 0));
  }
  EXPECT_FALSE(read_past_a_resource());
}

// An image with no place at all is whole: the first places are all 0.
TEST_F(WorldDatabaseStart, AnImageWithoutPlacesLoads) {
  // The size is that of the fixed part alone, 1762 bytes with no flag word behind it.
  start_world(WorldDatabasePlan{});
  EXPECT_EQ(kWorldImageSize.get(), 1762u);
  EXPECT_TRUE(g_service_fakes.fatals.empty());
}

TEST_F(WorldDatabaseStart, TheNewGameStartsAtRestInTopEntry292WithItsPlacesSighted) {
  const std::uint32_t image = start_world(world());
  fake_neighbour(GameFn::ship_weighted_pct_systems_8_12, 35);
  const WorldDatabase database(image);
  // The fields get values that differ from those the reset writes, so a field it forgot would
  // show.
  database.travelling().set(1);
  database.journey_duration().set(0.25F);
  database.journey_progress().set(0.5F);
  for (std::uint32_t word = 0; word < 6; ++word) database.place_word(word).set(7);
  database.place_kind().set(131);
  // Taken after the fields are set and before the reset, so the comparison at the end sees the
  // reset's changes alone.
  const Bytes before = peek_bytes(image, kWorldImageSize.get());

  game_call<GameFn::reset_world_position>();

  for (std::uint32_t axis = 0; axis < 3; ++axis) EXPECT_EQ(database.position(axis).get(), 90);
  EXPECT_EQ(database.place_word(0).get(), kStartEntry);
  for (std::uint32_t word = 1; word < 6; ++word) EXPECT_EQ(database.place_word(word).get(), -1);
  EXPECT_EQ(database.place_kind().get(), -1);
  EXPECT_EQ(database.travelling().get(), 0);
  EXPECT_EQ(database.journey_duration().get(), 1.0F);
  // The places of entry 292 are 2, 3 and 4.
  EXPECT_EQ(place_flag_words(6), (std::vector<std::uint16_t>{0x100, 0x100, 0x103, 0x101, 0x101, 0x120}));
  // Nothing else changed: the progress and the target stay.
  Bytes after = peek_bytes(image, kWorldImageSize.get());
  // The bytes that the reset may change are put back from the snapshot. Comparing the whole image
  // then catches a write anywhere else.
  for (const std::uint32_t offset : {4u, 5u, 6u, 7u, 12u})  after[offset] = before[offset];
  for (std::uint32_t offset = 20; offset < 32; ++offset) after[offset] = before[offset];
  for (std::uint32_t offset = 92; offset < 104; ++offset) after[offset] = before[offset];
  for (std::uint32_t offset = 106; offset < 108; ++offset) after[offset] = before[offset];
  // The flag words of places 2 to 4, two bytes each from 1762 + 4.
  for (std::uint32_t offset = 1762 + 4; offset < 1762 + 10; ++offset) after[offset] = before[offset];
  EXPECT_EQ(after, before);
}

TEST_F(WorldDatabaseStart, StaticInitRegistersItsDestructorsThenConstructsItsRecordsInOrder) {
  // With the constructors faked, the initialiser's calls are only recorded, and the first argument
  // of each is the address it works on.
  for (const GameFn constructor :
       {GameFn::cxx_register_static_dtors, GameFn::place_ref_construct,
        GameFn::world_location_make, GameFn::planet_view_construct})
    fake_neighbour(constructor);
  game_call<GameFn::world_static_init>();
  std::vector<std::pair<GameFn, std::uint32_t>> calls;
  for (const NeighbourCall& call : neighbour_calls()) calls.emplace_back(call.function, call.arguments[0]);
  // Comparing the vectors checks order and number as well as addresses, so an additional or
  // swapped call fails.
  EXPECT_EQ(calls, (std::vector<std::pair<GameFn, std::uint32_t>>{
                       {GameFn::cxx_register_static_dtors, 0x559D5C},
                       {GameFn::place_ref_construct, 0x6102F0},
                       {GameFn::place_ref_construct, 0x610310},
                       {GameFn::world_location_make, 0x610338},
                       {GameFn::planet_view_construct, 0x61035C}}));
}

// With the real constructors: both references name nothing, and the
// location's place words, which construction leaves, stay.
TEST_F(WorldDatabaseStart, StaticInitLeavesTwoEmptyReferencesAndTheLocationsPlaceWords) {
  // The two values tell the cases apart: the place word must survive the construction, while the
  // coordinate must be cleared to 0.
  kCurrentWorldLocation.place_word(0).set(5);
  kCurrentWorldLocation.vectors().first().coordinate(0).set(9);
  game_call<GameFn::world_static_init>();
  // A default PlaceWords has -1 in its six words and its object id, which is how a reference names
  // nothing.
  EXPECT_EQ(place_words_at(0x6102F0), PlaceWords{});
  EXPECT_EQ(place_words_at(0x610310), PlaceWords{});
  EXPECT_EQ(kCurrentWorldLocation.place_word(0).get(), 5);
  EXPECT_EQ(kCurrentWorldLocation.vectors().first().coordinate(0).get(), 0);
  EXPECT_EQ(rd32(0x5876B8), 0x559D5Cu);  // the run-time's list of destructor records
}

}  // namespace
