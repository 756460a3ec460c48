/*
 * Drives a ship's fade from start to end and checks its level, rate, fade-in time, faces and
 * sounds. A start function sets the rate, ship_update_fade then moves the level by that rate once
 * per call and copies it to the faces, and ship_fade_decide starts the return once the fade-in
 * time is reached. The tests call these functions frame by frame and move the game clock by hand.
 * The fixture keeps a player's ship in the list because the end of a fade-in makes that ship
 * search for a target.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/render3d/face_drawing.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/space/flightstep/flight_step_test.h"

namespace {

constexpr std::int32_t kFaces = 3;
// The level change per frame. Fifteen steps give 15 * 1092 = 16380, still short of the end, and
// the sixteenth must land exactly on kShipFullyFaded.
constexpr std::int32_t kRate = 1092;
// The wait in game clock units between the end of a fade-out and the start of the fade-in.
constexpr std::int32_t kFadedTime = 5820;

class ShipFade : public FlightStepTest {
 protected:
  void SetUp() override {
    FlightStepTest::SetUp();
    // The player's ship goes in first, so a test can cut the list back to one entry and still keep
    // it.
    player_ = add_ship({.kind = kPlayerShipKind});
    fake_neighbour(GameFn::ship_find_target);
  }
  // The faces start at 0 whatever level is given, which lets a test tell a face write from a mere
  // level change. Each call replaces faces_, so face_values() reads the ship made last.
  ShipRecord fading_ship(std::uint32_t flags, std::int32_t level) {
    const ShipRecord ship = add_ship({.kind = 5, .flags = flags, .fade_level = level});
    faces_ = give_faces(ship, kFaces, 0);
    return ship;
  }
  std::vector<std::int32_t> face_values() const {
    std::vector<std::int32_t> values;
    for (std::int32_t i = 0; i < kFaces; ++i)
      values.push_back(
          FaceMaterial(faces_ + TextureEntry::kBytes * static_cast<std::uint32_t>(i))
              .translucency()
              .get());
    return values;
  }
  std::vector<std::uint32_t> sounds() const {
    std::vector<std::uint32_t> ids;
    for (const NeighbourCall& call : calls_with(GameFn::sound_play_effect, 2)) {
      // The comparison covers the low byte of the second argument and ignores the higher bits.
      EXPECT_EQ(call.arguments[1] & 0xFF, 0u);
      ids.push_back(call.arguments[0]);
    }
    return ids;
  }
  // The systems' categories; each starts with value 99.
  void give_systems(const ShipRecord& ship, const std::vector<std::int32_t>& categories) {
    const ShipSystemSet set(ship.systems().get());
    set.count().set(static_cast<std::int32_t>(categories.size()));
    for (std::uint32_t i = 0; i < categories.size(); ++i) {
      set.system(i).category().set(categories[i]);
      set.system(i).value().set(99);
    }
  }
  std::vector<std::int32_t> system_values(const ShipRecord& ship) const {
    const ShipSystemSet set(ship.systems().get());
    std::vector<std::int32_t> values;
    for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(set.count().get()); ++i)
      values.push_back(set.system(i).value().get());
    return values;
  }

  // A placeholder at address 0 until SetUp adds the real record.
  ShipRecord player_{0};
  std::uint32_t faces_ = 0;
};

TEST_F(ShipFade, StartsHappenOnlyWithTheCapabilityAndAwayFromTheEndLevel) {
  struct Case {
    GameFn start;
    std::uint32_t flags;
    std::int32_t level;
    std::int32_t rate;
    std::vector<std::uint32_t> sounds;
    std::int32_t fade_in_time;
  };
  // Without the capability a fade-in from the full level is refused, yet it still clears the
  // fade-in time. At level 0 the time stays at 1234, and a fade-out leaves it alone in every case.
  const Case cases[] = {
      {GameFn::ship_start_fade_out, kShipCanFade, 0, kRate, {62}, 1234},
      {GameFn::ship_start_fade_out, kShipCanFade, 0x3FFF, kRate, {62}, 1234},
      {GameFn::ship_start_fade_out, kShipCanFade, kShipFullyFaded, 0, {}, 1234},
      {GameFn::ship_start_fade_out, 0, 0, 0, {}, 1234},
      {GameFn::ship_start_fade_in, kShipCanFade, kShipFullyFaded, -kRate, {63}, 0},
      {GameFn::ship_start_fade_in, kShipCanFade, 1, -kRate, {63}, 0},
      {GameFn::ship_start_fade_in, kShipCanFade, 0, 0, {}, 1234},
      {GameFn::ship_start_fade_in, 0, kShipFullyFaded, 0, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.start == GameFn::ship_start_fade_in ? "in " : "out ")
                                    << c.flags << " " << c.level);
    // Drops the ship of the previous case and keeps the player's.
    ship_list().count().set(1);
    clear_neighbour_calls();
    const ShipRecord ship = fading_ship(c.flags, c.level);
    ship.fade_in_time().set(1234);
    game_call_entry(c.start, ship.address());
    EXPECT_EQ(ship.fade_rate().get(), c.rate);
    // A start sets the direction alone; the level first moves in the next ship_update_fade.
    EXPECT_EQ(ship.fade_level().get(), c.level);
    EXPECT_EQ(ship.fade_in_time().get(), c.fade_in_time);
    EXPECT_EQ(sounds(), c.sounds);
    EXPECT_EQ(face_values(), std::vector<std::int32_t>(kFaces, 0)) << "a start draws nothing";
  }
}

TEST_F(ShipFade, AFadeOutReachesTheEndOnItsSixteenthFrameAndSetsTheFadeInTime) {
  const ShipRecord ship = fading_ship(kShipCanFade, 0);
  game_call<GameFn::ship_start_fade_out>(ship.address());
  for (std::int32_t frame = 1; frame <= 15; ++frame) {
    game_call<GameFn::ship_update_fade>(ship.address());
    ASSERT_EQ(ship.fade_level().get(), frame * kRate);
    EXPECT_EQ(face_values(), std::vector<std::int32_t>(kFaces, frame * kRate));
  }
  // The clock moves just before the last frame, which proves that the fade-in time counts from the
  // end of the fade-out and not from its start.
  set_game_clock(kNow + 100);
  game_call<GameFn::ship_update_fade>(ship.address());
  EXPECT_EQ(ship.fade_level().get(), kShipFullyFaded);
  EXPECT_EQ(ship.fade_rate().get(), 0);
  EXPECT_EQ(ship.fade_in_time().get(), kClock + 100 + kFadedTime);
  EXPECT_EQ(face_values(), std::vector<std::int32_t>(kFaces, kShipFullyFaded));
  EXPECT_TRUE(calls_of(GameFn::ship_info_panels_update).empty());
}

TEST_F(ShipFade, BackAtLevelZeroTheShipIsShownAndThePlayersShipSearchesAnew) {
  const ShipRecord ship = fading_ship(kShipCanFade, kShipFullyFaded);
  game_call<GameFn::ship_start_fade_in>(ship.address());
  for (std::int32_t frame = 1; frame <= 15; ++frame)
    game_call<GameFn::ship_update_fade>(ship.address());
  EXPECT_EQ(ship.fade_level().get(), kShipFullyFaded - 15 * kRate);
  EXPECT_TRUE(calls_of(GameFn::ship_find_target).empty());
  // The start has already cleared this time, so a marker value is needed to show that the last
  // frame clears it as well.
  ship.fade_in_time().set(77);
  game_call<GameFn::ship_update_fade>(ship.address());
  EXPECT_EQ(ship.fade_level().get(), 0);
  EXPECT_EQ(ship.fade_rate().get(), 0);
  EXPECT_EQ(ship.fade_in_time().get(), 0);
  EXPECT_EQ(face_values(), std::vector<std::int32_t>(kFaces, 0));
  EXPECT_EQ(calls_with(GameFn::ship_info_panels_update, 1),
            (std::vector<NeighbourCall>{{GameFn::ship_info_panels_update, {ship.address()}}}));
  // The search runs for the player's ship, while the panel update above is for the ship that has
  // reappeared.
  EXPECT_EQ(calls_with(GameFn::ship_find_target, 1),
            (std::vector<NeighbourCall>{{GameFn::ship_find_target, {player_.address()}}}));
}

TEST_F(ShipFade, AShipWithoutFacesFadesWithoutFaceWrites) {
  const ShipRecord ship = add_ship({.kind = 5, .flags = kShipCanFade});
  // The part count claims three parts although no faces were given, so the count alone must not
  // lead to face writes.
  ship.model_part_count().set(kFaces);
  game_call<GameFn::ship_start_fade_out>(ship.address());
  game_call<GameFn::ship_update_fade>(ship.address());
  EXPECT_EQ(ship.fade_level().get(), kRate);
  game_call<GameFn::ship_set_parts_value>(ship.address(), kShipFullyFaded);
  EXPECT_EQ(ship.fade_level().get(), kShipFullyFaded);
}

TEST_F(ShipFade, SettingThePartsValueSetsTheLevelAndEveryFace) {
  // The ship has no fade capability here: setting the parts value works without it and starts no
  // fade.
  const ShipRecord ship = fading_ship(0, 0);
  game_call<GameFn::ship_set_parts_value>(ship.address(), kShipFullyFaded);
  EXPECT_EQ(ship.fade_level().get(), kShipFullyFaded);
  EXPECT_EQ(face_values(), std::vector<std::int32_t>(kFaces, kShipFullyFaded));
  EXPECT_EQ(ship.fade_rate().get(), 0);
}

TEST_F(ShipFade, TwentySecondsAfterFadingOutTheShipFadesInWithItsShieldsRestarted) {
  // Only the first run of category-7 systems is restarted, in array order.
  const ShipRecord ship = fading_ship(kShipCanFade, kShipFullyFaded - kRate);
  // The first run of category 7 covers indexes 1 and 2. The 7 at index 4 comes after a gap and
  // must keep its 99.
  give_systems(ship, {5, 7, 7, 1, 7});
  ship.fade_rate().set(kRate);
  game_call<GameFn::ship_update_fade>(ship.address());
  set_game_clock(kNow + kFadedTime - 1);
  game_call<GameFn::ship_fade_decide>(ship.address());
  EXPECT_EQ(ship.fade_rate().get(), 0) << "the clock is below the fade-in time";
  EXPECT_EQ(system_values(ship), (std::vector<std::int32_t>{99, 99, 99, 99, 99}));

  // The fade-in starts at the exact moment the clock equals the fade-in time; one unit earlier
  // nothing happened.
  set_game_clock(kNow + kFadedTime);
  // The two draws go into the systems unchanged, first 20 to index 1 and then 0 to index 2.
  script_random_draws({20, 0});
  game_call<GameFn::ship_fade_decide>(ship.address());
  EXPECT_EQ(ship.fade_rate().get(), -kRate);
  EXPECT_EQ(ship.fade_in_time().get(), 0);
  EXPECT_EQ(system_values(ship), (std::vector<std::int32_t>{99, 20, 0, 99, 99}));
  for (const NeighbourCall& draw : calls_of(GameFn::random_range))
    EXPECT_EQ(draw.arguments[0], 20u);
}

TEST_F(ShipFade, AFadedShipWithoutTheCapabilityStaysAndDrawsNewValuesEveryFrame) {
  const ShipRecord ship = fading_ship(0, kShipFullyFaded);
  give_systems(ship, {7, 7, 3});
  // Two frames with two category-7 systems use four draws. The refused fade-in leaves the ship
  // faded, so the second frame decides again and replaces 1 and 2 with 3 and 4.
  script_random_draws({1, 2, 3, 4});
  for (int frame = 0; frame < 2; ++frame) game_call<GameFn::ship_fade_decide>(ship.address());
  EXPECT_EQ(ship.fade_level().get(), kShipFullyFaded);
  EXPECT_EQ(ship.fade_rate().get(), 0);
  EXPECT_TRUE(sounds().empty());
  EXPECT_EQ(system_values(ship), (std::vector<std::int32_t>{3, 4, 99}));
  EXPECT_EQ(calls_of(GameFn::random_range).size(), 4u);
}

TEST_F(ShipFade, AShipFadedByTheStartUpStartsToFadeInOnItsFirstFrame) {
  const ShipRecord ship = fading_ship(kShipCanFade, 0);
  // Setting the level directly skips the end of a fade-out, so no waiting time is set and the
  // first decision can start the fade-in.
  game_call<GameFn::ship_set_parts_value>(ship.address(), kShipFullyFaded);
  // With an empty set there is nothing to restart, so the test needs no scripted draws.
  give_systems(ship, {});
  game_call<GameFn::ship_fade_decide>(ship.address());
  EXPECT_EQ(ship.fade_rate().get(), -kRate);
  EXPECT_EQ(sounds(), std::vector<std::uint32_t>{63});
}

}  // namespace
