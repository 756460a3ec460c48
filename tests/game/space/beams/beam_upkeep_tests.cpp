// The beams of a ship frame by frame: the four ways a mount stops, the
// drain of the player's beam gauges and the stop times.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/space/beams/beam_test.h"

namespace {

// Runs the beam update on a player's ship and a computer's ship that aim at the same target. The
// hit step is faked, so a test sees whether it was reached while no hit can alter the mounts.
class BeamUpkeep : public BeamTest {
 protected:
  void SetUp() override {
    BeamTest::SetUp();
    // The drain per elapsed tick; the expected charges in the tests below are worked out from this
    // value.
    wrf64(0x4FBD3E, 0.1);
    wrf64(0x4FBD46, 100.0);
    fake_neighbour(GameFn::ship_beam_hit_step);
    fresh_ships();
  }

  // New ships in a new list, the calls forgotten and the clock back: the
  // start of each case of a table.
  void fresh_ships() {
    // A count of 0 drops the ships of the previous case from the list, so the new ones are not
    // mixed with ships already altered.
    ship_list().count().set(0);
    set_game_clock(kClock);
    // Building the player's ship also puts gauges 0 to 5 back to charge 100 and shot length 50,
    // which undoes the drain of the case before.
    player_ = player_beam_ship();
    computer_ = beam_ship({.kind = 5});
    target_ = add_ship({.kind = 4, .position = {0, 1000, 0}});
    // The loop goes over copies of the records, but they are handles to guest addresses, so the
    // targets are stored in the real ships.
    for (const ShipRecord& ship : {player_, computer_}) ship.target().set(target_.address());
    clear_neighbour_calls();
  }

  static void update(const ShipRecord& ship) { game_call<GameFn::ship_update_beams>(ship.address()); }

  ShipRecord player_{0}, computer_{0}, target_{0};

 public:
  // Handles given to a case's arrange step. They are filled after fresh_ships has replaced the
  // fixture's members, so the lambdas in the table need no capture and still reach the current
  // ships.
  struct Ships {
    ShipRecord player, computer, target;
  };
};

// Every row gives one reason to stop, and the effects checked first are common to them: firing
// cleared, sprite instance freed and forgotten, count lowered. The two flags of a row tell apart
// what differs between the reasons.
TEST_F(BeamUpkeep, EachWayOfStoppingFreesTheSpriteAndLowersTheFiringCount) {
  struct Case {
    const char* name;
    bool player;
    std::function<void(BeamUpkeep::Ships&)> arrange;
    // The first flag says whether the gauge gets back the shot length saved in the mount, and is
    // read for player rows. The second says whether the mount's system drops to 0, and is read for
    // computer rows.
    bool shot_length_back, power_emptied;
  };
  // The two rows that set a gauge value to 1 stop although no time has passed, because a frame
  // drains at least 1 and 1 - 1 is 0.
  const Case cases[] = {
      {"the target lost", true, [](Ships& ships) { ships.player.target().set(0); }, false, false},
      {"the target faded",
       true,
       [](Ships& ships) {
         // This row sets the ability to fade as well as the level, while the row for the attacker
         // sets the level alone.
         ships.target.flags().set(kShipCanFade);
         ships.target.fade_level().set(kShipFullyFaded);
       },
       false, false},
      {"the attacker faded", false,
       [](Ships& ships) { ships.computer.fade_level().set(kShipFullyFaded); }, false, false},
      {"barred on the attacker", true, [](Ships& ships) { ships.player.flag_byte(0).set(0x80); },
       true, false},
      {"barred on the target", false, [](Ships& ships) { ships.target.flag_byte(0).set(0x80); },
       false, false},
      {"the charge run out", true, [](Ships&) { gauge(0).first_value().set(1); }, true,
       false},
      {"the shot run out", true, [](Ships&) { gauge(0).second_value().set(1); }, true, false},
      {"the time up", false,
       [](Ships& ships) { ships.computer.beam_mount(0).stop_time().set(kClock - 1); }, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh_ships();
    const ShipRecord ship = c.player ? player_ : computer_;
    start_mount(ship, 0);
    const BeamMount mount = ship.beam_mount(0);
    // Far enough ahead that time is not the reason to stop. It is set before arrange runs, so that
    // the row about time can overwrite it.
    mount.stop_time().set(kClock + 100);
    // Read before the update, which clears the field; the freed address is compared with this
    // copy.
    const std::uint32_t instance = mount.sprite_instance().get();
    Ships ships{player_, computer_, target_};
    c.arrange(ships);
    // 44 differs from the gauge's usual 50 and from the 1 of some rows, so finding it in the gauge
    // proves that it came from the mount.
    if (c.player) mount.shot_length().set(44);
    update(ship);
    EXPECT_EQ(mount.firing().get(), 0);
    EXPECT_EQ(mount.sprite_instance().get(), 0u);
    EXPECT_EQ(firing_count(ship), 0);
    EXPECT_EQ(calls_taking({{GameFn::sprite_instance_free, 1}}),
              (std::vector<NeighbourCall>{{GameFn::sprite_instance_free, {instance}}}));
    // The ship's one firing mount has stopped, so the update must not go on to the hit step.
    EXPECT_TRUE(calls_of(GameFn::ship_beam_hit_step).empty());
    if (c.player) {
      EXPECT_EQ(gauge(0).second_value().get() == 44, c.shot_length_back);
    } else {
      EXPECT_EQ(ShipSystem(mount.system().get()).value().get() == 0, c.power_emptied);
    }
  }
}

// The comparison is strict: at stop time 5000 and clock 5000 the mount still fires, and at clock
// 5001 it stops.
TEST_F(BeamUpkeep, AComputersMountKeepsFiringWhileItsStopTimeIsNotPastTheClock) {
  start_mount(computer_, 0);
  computer_.beam_mount(0).stop_time().set(kClock);
  update(computer_);
  EXPECT_EQ(computer_.beam_mount(0).firing().get(), 1);
  EXPECT_EQ(calls_taking({{GameFn::ship_beam_hit_step, 1}}),
            (std::vector<NeighbourCall>{{GameFn::ship_beam_hit_step, {computer_.address()}}}));
  set_game_clock(kClock + 1);
  update(computer_);
  EXPECT_EQ(computer_.beam_mount(0).firing().get(), 0);
  // Still the single call of the first update, so the frame that stops the mount adds none.
  EXPECT_EQ(calls_of(GameFn::ship_beam_hit_step).size(), 1u);
}

TEST_F(BeamUpkeep, ThePlayersGaugeLosesAtLeastOneAFrameAndItsSystemFollowsTheCharge) {
  struct Case {
    std::uint32_t elapsed;
    std::int32_t power;
    // Charge starts at 100 and shot length at 50. With 0 or 5 ticks the product is 0 or 0.5 and
    // the minimum of 1 applies, giving 99 and 49; the system then holds 200 x 99 / 100 = 198.
    std::int32_t charge, shot, system_value;
  };
  // Factor 0.1, so 100 ticks drain 10; the system's value is its nominal
  // value (200) x the charge / 100, and stays 0 at 0.
  const Case cases[] = {
      {0, 100, 99, 49, 198},
      {5, 100, 99, 49, 198},
      {100, 100, 90, 40, 180},
      {100, 0, 90, 40, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.elapsed);
    fresh_ships();
    start_mount(player_, 0);
    const ShipSystem system(gauge(0).system().get());
    // A nominal value of 200 keeps the system's value apart from the charge, so writing the bare
    // charge into the system would be noticed.
    system.maximum().set(200);
    system.value().set(c.power);
    set_game_clock(kClock + c.elapsed);
    update(player_);
    EXPECT_EQ(gauge(0).first_value().get(), c.charge);
    EXPECT_EQ(gauge(0).second_value().get(), c.shot);
    EXPECT_EQ(system.value().get(), c.system_value);
    // No stop time was set here, and that does not end the shot: a player's mount without misses
    // is held by charge and shot length.
    EXPECT_EQ(player_.beam_mount(0).firing().get(), 1);
  }
}

TEST_F(BeamUpkeep, ADrainPastZeroLeavesZeroAndStops) {
  start_mount(player_, 0);
  gauge(0).first_value().set(3);
  // 1000 ticks x 0.1 drain 100, far more than the charge of 3 or the shot length of 50, so both
  // would go below zero. The charge is held at 0 and the shot length comes back from the mount.
  set_game_clock(kClock + 1000);
  update(player_);
  EXPECT_EQ(gauge(0).first_value().get(), 0);
  EXPECT_EQ(gauge(0).second_value().get(), 50) << "the shot length put back";
  EXPECT_EQ(player_.beam_mount(0).firing().get(), 0);
}

TEST_F(BeamUpkeep, APlayersMissStopsOnceItsTimeIsPastAndAHitFiresOn) {
  for (const std::uint32_t i : {0u, 1u}) {
    // Set before start_mount so that the mount saves it too. 291 ticks drain about 29, and 100
    // leaves enough for both updates, so running dry cannot be what stops a mount here.
    gauge(i).second_value().set(100);
    start_mount(player_, i);
    player_.beam_mount(i).stop_time().set(kClock + 291);
  }
  // Both mounts have the same stop time; the miss is the one difference, and it is what makes the
  // time count for a player's mount.
  player_.beam_mount(1).misses().set(1);
  set_game_clock(kClock + 291);
  update(player_);
  EXPECT_EQ(player_.beam_mount(1).firing().get(), 1) << "not past yet";
  set_game_clock(kClock + 292);
  update(player_);
  EXPECT_EQ(player_.beam_mount(0).firing().get(), 1);
  EXPECT_EQ(player_.beam_mount(1).firing().get(), 0);
  EXPECT_EQ(firing_count(player_), 1);
}

TEST_F(BeamUpkeep, ABrokenOffMountWithoutSpriteFreesNothing) {
  start_mount(computer_, 0);
  // A firing mount with no sprite instance must still be taken out of the count, but address 0
  // must not be handed to the free routine.
  computer_.beam_mount(0).sprite_instance().set(0);
  computer_.target().set(0);
  update(computer_);
  EXPECT_TRUE(calls_of(GameFn::sprite_instance_free).empty());
  EXPECT_EQ(firing_count(computer_), 0);
}

}  // namespace
