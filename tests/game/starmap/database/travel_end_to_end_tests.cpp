// A journey from the Engage button to its arrival over the real world
// database, entry tables, place lookups, travel arithmetic and timed events:
// only the routines of screens still to come, the sounds and the ship's
// object are stood in for.
#include <gtest/gtest.h>

#include <cstdint>

#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "game/records/object_records.h"
#include "game/starmap/database/journey_course.h"
#include "game/starmap/database/world_database.h"
#include "game/records/travel_state.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/starmap/database/journey_test.h"

namespace {

constexpr std::uint32_t kShipObject = 0x003B0000;
constexpr std::uint32_t kNameLine = 0x003B1000;
constexpr std::uint32_t kLowSpeeds = 0x560EA4;

// Fixture with a small known world and a ship at the origin. The scale factors are mostly 1.0, so
// the numbers of a journey can be worked out by hand.
class TravelEndToEnd : public JourneyTest {
 protected:
  void SetUp() override {
    JourneyTest::SetUp();
    set_up_world();
    know_place(2);
    poke_text(kNameLine, "Open space");
    fake_neighbour(GameFn::world_refresh_highest_speed, [](const NeighbourCall&) {
      kWorldSettings.highest_drive0_speed().set(500);
      return 0u;
    });
    fake_neighbour(GameFn::world_text_line, kNameLine);
    fake_neighbour(GameFn::world_announce_place);
    fake_neighbour(GameFn::build_dialog_text_numbers);
    fake_neighbour(GameFn::object_resolve, [](const NeighbourCall& call) {
      return call.arguments[0] == 0x5F0100 ? kShipObject : 0u;
    });
    poke_double(0x4F5011, 1.0);                     // distance to estimate
    poke_double(0x4F5019, 1.0);                     // term factor and divisor
    poke_double(0x4F5021, 1.0);
    poke_double(0x4F4BF3, 1000.0);                  // the drive-1 limit
    poke_double(0x4F4BD9, 8.5);                     // the course's drive-1 minimum
    for (std::uint32_t i = 0; i < 5; ++i) poke_double(0x4F4BA9 + 8 * i, 1.0);
    poke_double(0x4F6EE0, 1.0);                     // short journeys in hours
    wr32(kLowSpeeds + 4 * 4, 1000000);
    poke_double(0x4F5286, 1.0);                     // clock to journey time
    poke_double(0x4F528E, 1.0);
    kWorldSettings.drive().set(1);
    kWorldSettings.drive_speed(1).set(5);
    kWorldSettings.open_panel().set(0);
    database().travelling().set(0);
    set_ship({0, 0, 0});
    for (std::uint32_t index = 0; index < 3; ++index) database().place_term(index).set(0);
    // Start of the journey's time: the later clock values 3004 and 3009 mean 4 and 9 units since
    // Engage.
    wr32(kGameClock, 3000);
  }
};

TEST_F(TravelEndToEnd, EngageOnAnObjectStartsAJourneyThatTheClockCarriesToArrival) {
  set_place_words(kCurrentPlace.address(), {{kTop, -1, -1, -1, -1, 0}});
  // The order matters, since each step feeds the next: the place sets the cursor, the cursor's
  // terms enter the estimate, and the breakdown splits the estimate. Engage is clicked once a
  // nonzero estimate stands.
  game_call<GameFn::world_cursor_from_place>();
  game_call<GameFn::world_store_cursor_place_terms>();
  game_call<GameFn::world_travel_estimate>();
  game_call<GameFn::travel_time_breakdown>();
  ASSERT_NE(kWorldSettings.travel_estimate().get(), 0.0);

  EXPECT_EQ(static_cast<std::int32_t>(game_call<GameFn::journey_engage_click>(0u, 0u, 0u)), 256);
  const WorldDatabase record = database();
  ASSERT_EQ(record.travelling().get(), 1);
  EXPECT_EQ(peek_text(kDestinationName), "Cache");
  EXPECT_NE(TravelState(kTravelState).destination().get(), 0u);
  // The duration is the drive-1 minimum of 8.5 set up by the fixture.
  EXPECT_EQ(record.journey_duration().get(), 8.5F);

  wr32(kGameClock, 3004);
  game_call<GameFn::world_update_travel>();
  // After 4 of 8.5 units the share is about 0.47. The target 10, 20, 30 gives 4.7, 9.4 and 14.1,
  // cut to 4, 9 and 14 by the conversion to integers.
  const float share = 4.0F / 8.5F;
  EXPECT_EQ(ship(), (Triple{static_cast<std::int32_t>(10 * share), static_cast<std::int32_t>(20 * share),
                            static_cast<std::int32_t>(30 * share)}));
  // The ship's object has to move along with the record, not just at arrival.
  EXPECT_EQ(rds32(kShipObject + kObjectPlaceX), ship()[0]);
  EXPECT_EQ(record.travelling().get(), 1);

  // 9 units exceed the duration of 8.5. The ship must stop exactly at the target and not overshoot
  // by 9 / 8.5.
  wr32(kGameClock, 3009);
  game_call<GameFn::world_update_travel>();
  EXPECT_EQ(record.travelling().get(), 0);
  EXPECT_EQ(ship(), (Triple{10, 20, 30}));
  // Arrival also turns the destination into the record's place: its six words are copied over and
  // its kind and terms are set.
  for (std::uint32_t index = 0; index < kPlaceWordCount; ++index)
    EXPECT_EQ(record.place_word(index).get(), (PlaceWords{{kTop, -1, -1, -1, -1, 0}}.words[index]));
  EXPECT_EQ(record.place_kind().get(), 'A');
  for (std::uint32_t index = 0; index < 3; ++index) EXPECT_EQ(record.place_term(index).get(), 0);
  EXPECT_EQ(rds32(kShipObject + kObjectPlace36), 30);
}

}  // namespace
