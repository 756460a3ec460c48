// A ship fires a volley: who may fire, the volley's size from ammunition or
// stock, the fan of headings, each shot's fields, and what follows a volley.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "game/binding/game_function.h"
#include "game/shell/small_routines.h"
#include "game/space/weapons/shot_table.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/space/weapons/weapon_test.h"
#include "tests/game/support/shell_service_fakes.h"

namespace {

// A recognisable handle that is only passed on to the faked sound call and compared there.
constexpr std::uint32_t kLaunchSound = 0x00500000;
constexpr std::uint32_t kClock = 1000;
constexpr float kMinimumDistance = 100.0F;

// The draws of one shot: the start point's scatter on three axes, the
// animation's first draw (0: no second) and the launch gap.
std::vector<std::uint32_t> plain_shot_draws(std::uint32_t count) {
  std::vector<std::uint32_t> draws;
  // Five zeros for each shot, so a count of 2 gives ten draws and a count of 0 gives none. Too few
  // or too many would shift the meaning of the draws that follow.
  for (std::uint32_t i = 0; i < count; ++i) draws.insert(draws.end(), {0, 0, 0, 0, 0});
  return draws;
}

// A computer ship with a stock of 10 faces a target 500 units away, and tests change one condition
// at a time. Random draws are scripted in the order the game takes them: for a computer ship the
// volley's size first, then five or six for each shot. The player's volley has no size draw.
class ProjectileFire : public WeaponTest {
 protected:
  void SetUp() override {
    WeaponTest::SetUp();
    set_game_clock(kClock);
    // The game reads its constants from these addresses, so they have to be in place before the
    // first volley.
    wrf32(0x4FBC73, kMinimumDistance);
    // Second launcher: ahead +400 over 450, else +600 over 600; first
    // launcher: ahead +600 over 600, backward +300 over 450.
    wrf32(0x4FBCA0, 400);
    wrf32(0x4FBCA4, 450);
    wrf32(0x4FBCAE, 600);
    wrf32(0x4FBCC8, 600);
    wrf32(0x4FBCB9, 300);
    wrf32(0x4FBCBD, 450);
    wrf64(0x4FBCCC, 0.5);
    wrf64(0x4FBCD4, 1000);
    wrf64(0x4FBCDC, 2000);
    // This is the full volume, from which the launch sound's fading starts.
    wr32(kSoundVolume, 100);
    // With the panels locked already, a volley makes no lock call; the test of that call sets this
    // back to 0.
    kSpacePanelsLocked.set(1);

    // The member is read when the call happens, so a test can change the side code between
    // volleys. Bit 1 of the code picks the second launcher.
    fake_neighbour(GameFn::ship_reference_points,
                   [this](const RecordedCall&) { return side_code_; });
    // The camera's position goes back through the pointer in the first argument, not through the
    // result.
    fake_neighbour(GameFn::get_camera_position, [this](const RecordedCall& call) {
      Vec3f(call.arguments[0]).set(camera_);
      return 0u;
    });
    for (const GameFn neighbour :
         {GameFn::space_lock_panels, GameFn::sound_play_effect,
          GameFn::sound_schedule_effect, GameFn::sound_play_effect_kind,
          GameFn::camera_request_shot, GameFn::ship_fire_event_script})
      fake_neighbour(neighbour);

    // Eight items are needed because the launchers' gauges are numbers 6 and 7, the last two.
    mode7_screen().gauge_items().set(allocate(8 * GaugeItem::kBytes));
    attacker_ = armed_ship({.kind = 5, .angles = {1000, 200, 300}});
    target_ = add_ship({.kind = 4, .position = {0, 500, 0}});
    attacker_.target().set(target_.address());
    stock().set(10);
    // A ship whose launcher system is at 0 does not fire, so both launchers start above it.
    for (const std::uint32_t launcher : {10u, 11u}) systems_of(attacker_).system(launcher).value().set(1);
  }

  // This is the attacker's own count of projectiles; the player's ammunition is kept in the
  // launcher gauge and its system instead.
  GuestField<std::int32_t> stock() const {
    return systems_of(attacker_).regulators().store_setting(0);
  }
  static GaugeItem launcher(std::uint32_t number) {
    return GaugeItem(mode7_screen().gauge_items().get() + GaugeItem::kBytes * number);
  }
  // The player's ship armed and aimed at the target, its first launcher
  // holding `ammunition` for volleys of `volley`.
  ShipRecord player_aiming(std::int32_t ammunition, std::int32_t volley) {
    // Adds a new ship on each call, so a loop over cases first sets the list back to the attacker
    // and the target.
    const ShipRecord player = armed_ship({.kind = kPlayerShipKind, .angles = {100, 0, 0}});
    player.target().set(target_.address());
    for (const std::uint32_t number : {6u, 7u})
      launcher(number).system().set(player_systems().system(10 + number).address());
    // The ammunition is held twice, in the gauge and in system 16, and both must start equal
    // because a volley lowers both.
    launcher(6).first_value().set(ammunition);
    launcher(6).second_value().set(volley);
    player_systems().system(16).value().set(ammunition);
    return player;
  }

  // A spread of 0 sends the whole volley along the ship's heading.
  static void fire(const ShipRecord& ship, std::int32_t spread = 0) {
    game_call<GameFn::ship_fire_projectile>(ship.address(), 1, spread);
  }
  // The shots in use, in table order.
  static std::vector<SpaceShot> shots() {
    // This scans the table's in-use marks and does not trust the count of shots in flight, so a
    // test can check one against the other.
    std::vector<SpaceShot> in_use;
    for (std::uint32_t index = 0; index < SpaceShot::kTableEntries; ++index)
      if (space_shot(index).in_use().get() != 0) in_use.push_back(space_shot(index));
    return in_use;
  }
  static std::vector<std::uint32_t> headings() {
    std::vector<std::uint32_t> values;
    for (const SpaceShot& shot : shots()) values.push_back(shot.angles().angle(0).get());
    return values;
  }
  ShipRecord attacker_{0}, target_{0};
  std::uint32_t side_code_ = 0;
  Vec3fValue camera_{};
};

// Follows one volley of two through the shot table, the stock, the event scripts, the sounds and
// the flags of both ships.
TEST_F(ProjectileFire, AVolleyFillsEachShotAndFollowsItWithEventsRolesFlagsCameraAndSounds) {
  attacker_.readout_value().set(50.0F);
  attacker_.sound(1).set(kLaunchSound);
  // Firing is expected to clear this bit, so it has to be set beforehand.
  attacker_.flag_byte(3).set(0x08);
  // Option 0: a volley of two. The first shot starts on frame 3 and leaves
  // at once; the second starts on frame 0 and leaves 50 ticks later.
  script_random_draws({0, 1, 2, 3, 2, 3, 25, 0, 0, 0, 0, 10});

  // The twelve draws are 0 for the size; 1, 2, 3 for the scatter, 2 and 3 for the frame and 25 for
  // the gap of the first shot; then three zeros, a single 0 for the frame and 10 for the second
  // shot. A nonzero first frame draw is what makes the second one happen.
  fire(attacker_);

  const std::vector<SpaceShot> made = shots();
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(made[0].address(), space_shot(0).address());
  EXPECT_EQ(in_flight(), 2);
  const SpaceShot& first = made[0];
  EXPECT_EQ(first.kind().get(), 1);
  EXPECT_EQ(first.shooter().get(), attacker_.address());
  EXPECT_EQ(first.target().get(), target_.address());
  EXPECT_EQ(first.object().get(), attacker_.projectile_object().get());
  EXPECT_EQ(first.sprite_instance().get(), attacker_.sprite_instance().get());
  // The first launcher adds 600 to the ship's 50, and 650 is above its threshold of 600.
  EXPECT_EQ(first.speed().get(), 650);
  // Half of the 500 units to the target.
  EXPECT_EQ(first.homing_distance().get(), 250);
  EXPECT_EQ(first.position().get(), (Vec3fValue{1, 2, 3}));
  EXPECT_EQ(first.angles().angle(0).get(), 1000u);
  EXPECT_EQ(first.angles().angle(1).get(), 200u);
  EXPECT_EQ(first.angles().angle(2).get(), 300u);
  EXPECT_EQ(first.frame_count().get(), 4);
  EXPECT_EQ(first.frame().get(), 3);
  EXPECT_EQ(first.expiry().get(), static_cast<std::int32_t>(kClock + 11649));
  EXPECT_EQ(first.homing_time().get(), static_cast<std::int32_t>(kClock + 582));
  EXPECT_EQ(first.launch_time().get(), static_cast<std::int32_t>(kClock));
  EXPECT_EQ(made[1].frame().get(), 0);
  EXPECT_EQ(made[1].launch_time().get(), static_cast<std::int32_t>(kClock + 50));

  // Two shots leave 8 of the stock of 10.
  EXPECT_EQ(stock().get(), 8);
  EXPECT_EQ(effects_played(), (std::vector<std::uint32_t>{26}));
  // The order matters here: the attacker's script, the target's, the camera, then the launch
  // sound. The sound has the full volume of 100 because the camera is at the origin, where the
  // shots start.
  EXPECT_EQ(calls_taking({{GameFn::ship_fire_event_script, 2},
                          {GameFn::camera_request_shot, 3},
                          {GameFn::sound_play_effect_kind, 5}}),
            (std::vector<NeighbourCall>{
                {GameFn::ship_fire_event_script, {attacker_.address(), 3}},
                {GameFn::ship_fire_event_script, {target_.address(), 3}},
                {GameFn::camera_request_shot, {attacker_.address(), 0, 0x4001}},
                {GameFn::sound_play_effect_kind, {kLaunchSound, 1, 8, 0, 100}},
            }));
  // The scheduled sound belongs to the player's volleys.
  EXPECT_TRUE(calls_of(GameFn::sound_schedule_effect).empty());
  EXPECT_EQ(systems_of(attacker_).combat_role().get(), 1);
  EXPECT_EQ(systems_of(target_).combat_role().get(), 2);
  EXPECT_EQ(attacker_.flag_byte(3).get(), 0);
  EXPECT_EQ(attacker_.flag_byte(0).get(), 0x04);
  // Bits 0 and 1 are both set by the first volley at a target; a second volley leaves bit 0 alone.
  EXPECT_EQ(target_.flag_byte(0).get(), 0x03) << "newly marked";
}

// Neither the ships nor the shot table is reset between the two volleys, so the second one meets
// the marks left by the first.
TEST_F(ProjectileFire, TheFirstVolleyEventsHappenOncePerShipAndATargetIsMarkedNewOnce) {
  for (int volley = 0; volley < 2; ++volley) {
    script_random_draws({0});
    script_random_draws(plain_shot_draws(2));
    fire(attacker_);
  }
  // One call for each ship over both volleys, not two.
  EXPECT_EQ(calls_of(GameFn::ship_fire_event_script).size(), 2u);
  EXPECT_EQ(target_.flag_byte(0).get(), 0x01) << "marked before: the new mark goes";
  EXPECT_EQ(in_flight(), 4);
}

// The first shot turns by half the spread to one side and the rest follow at equal steps. Three
// shots over 910 from heading 1000 start at 1000 - 455 = 545 and step by 455. Headings wrap at
// 16384, so the player's 100 - 455 becomes 16029. A spread of 911 gives the same as 910 because
// the halves are whole numbers.
TEST_F(ProjectileFire, TheVolleyFansSymmetricallyOverTheSpreadThatApplies) {
  struct Case {
    const char* name;
    bool player;
    std::int32_t shots, spread, player_spread;
    std::vector<std::uint32_t> headings;
  };
  const Case cases[] = {
      {"one shot", false, 1, 910, 0, {1000}},
      {"spread 0", false, 3, 0, 0, {1000, 1000, 1000}},
      {"a negative spread", false, 3, -4, 0, {1000, 1000, 1000}},
      {"three over 910", false, 3, 910, 0, {545, 1000, 1455}},
      {"two over 1000", false, 2, 1000, 0, {500, 1500}},
      {"an odd spread", false, 3, 911, 0, {545, 1000, 1455}},
      {"the player's over 910", true, 3, 910, 0, {16029, 100, 555}},
      {"the player's own spread wins", true, 3, 910, 600, {16184, 100, 400}},
      {"the player's negative spread does not", true, 3, 0, -1, {100, 100, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh_table();
    ship_list().count().set(2);
    // A positive value here replaces the spread passed to the call when the player fires; 0 or a
    // negative value leaves the passed one in force.
    kVolleySpread.set(c.player_spread);
    ShipRecord shooter = attacker_;
    if (c.player) {
      shooter = player_aiming(10, c.shots);
    } else {
      // Option 2 with a draw of 4 asks for six shots, so the stock is what cuts the volley down to
      // the number the case wants.
      stock().set(c.shots);
      kComputerControlOption.set(2);
      script_random_draws({4});
    }
    script_random_draws(plain_shot_draws(static_cast<std::uint32_t>(c.shots)));
    fire(shooter, c.spread);
    EXPECT_EQ(headings(), c.headings);
  }
}

// The size is the draw plus 2, limited by the stock: a draw of 4 gives 6 shots out of 10, while a
// draw of 2 would give 4 but a stock of 3 allows 3. An empty launcher leaves the stock untouched.
TEST_F(ProjectileFire, AComputerShipsVolleySizeComesFromTheOptionAndItsStock) {
  struct Case {
    const char* name;
    std::int32_t option, stock;
    std::uint32_t draw;
    std::int32_t launcher_value;
    std::int32_t shots, stock_after;
    std::vector<std::uint32_t> effects;
  };
  const Case cases[] = {
      {"option 0", 0, 5, 0, 1, 2, 3, {26}},
      {"option 0, a stock of 1", 0, 1, 0, 1, 1, 0, {26}},
      {"option 2", 2, 10, 4, 1, 6, 4, {26}},
      {"option 1, less stock", 1, 3, 2, 1, 3, 0, {26}},
      {"no stock", 0, 0, 0, 1, 0, 0, {}},
      {"an empty launcher", 0, 5, 0, 0, 0, 5, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh_table();
    kComputerControlOption.set(c.option);
    stock().set(c.stock);
    systems_of(attacker_).system(10).value().set(c.launcher_value);
    // The size draw comes before the draws of the shots, so it has to be queued first.
    script_random_draws({c.draw});
    script_random_draws(plain_shot_draws(static_cast<std::uint32_t>(c.shots)));

    fire(attacker_);

    EXPECT_EQ(shots().size(), static_cast<std::size_t>(c.shots));
    EXPECT_EQ(stock().get(), c.stock_after);
    EXPECT_EQ(effects_played(), c.effects);
    // The camera is asked once for a whole volley, and not at all when nothing was fired.
    EXPECT_EQ(calls_of(GameFn::camera_request_shot).size(), c.shots > 0 ? 1u : 0u);
  }
}

// The player's volley is the smaller of the ammunition and the launcher's volley setting: 5 and 3
// give 3 shots with 2 left, 2 and 3 give 2 with none left. The sound of an empty launcher needs
// both launchers empty and the player in control.
TEST_F(ProjectileFire, ThePlayersVolleyComesFromTheLauncherAndAnEmptyOneIsHeardWhenBothAre) {
  struct Case {
    const char* name;
    std::int32_t ammunition, volley, other_ammunition;
    std::uint8_t computer_control;
    std::int32_t shots, left;
    std::vector<std::uint32_t> effects;
  };
  const Case cases[] = {
      {"a full volley", 5, 3, 0, 0, 3, 2, {}},
      {"the last of the ammunition", 2, 3, 0, 0, 2, 0, {}},
      {"both launchers empty", 0, 3, 0, 0, 0, 0, {32}},
      {"the other launcher holds some", 0, 3, 4, 0, 0, 0, {}},
      {"under computer control", 0, 3, 0, 1, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh_table();
    ship_list().count().set(2);
    const ShipRecord player = player_aiming(c.ammunition, c.volley);
    // Set after player_aiming, which fills in the ammunition of launcher 6 alone.
    launcher(7).first_value().set(c.other_ammunition);
    mode7_screen().computer_control().set(c.computer_control);
    script_random_draws(plain_shot_draws(static_cast<std::uint32_t>(c.shots)));

    fire(player);

    EXPECT_EQ(shots().size(), static_cast<std::size_t>(c.shots));
    // The gauge and the system must still agree after the volley.
    EXPECT_EQ(launcher(6).first_value().get(), c.left);
    EXPECT_EQ(player_systems().system(16).value().get(), c.left);
    EXPECT_EQ(effects_played(), c.effects);
    // Without a shot there is no first entry to read, so these checks are for the firing cases.
    if (c.shots > 0) {
      // The player's shots take their kind from this setting, unlike the computer ship's, which
      // have the kind passed to the call.
      EXPECT_EQ(shots()[0].kind().get(), kCategory12On.get());
      EXPECT_EQ(calls_taking({{GameFn::sound_schedule_effect, 3}}),
                (std::vector<NeighbourCall>{{GameFn::sound_schedule_effect, {34, 145, 0}}}));
      // The script number is 2 for the player's volley and 3 for a computer ship's.
      EXPECT_EQ(calls_taking({{GameFn::ship_fire_event_script, 2}})[0].arguments[1], 2u);
    }
  }
}

// The distance check comes after the ammunition or stock has been taken, so a volley refused for
// distance is still paid for: 5 - 2 leaves 3 for the player, and 10 - 2 leaves 8 for the other
// ship. The limit itself is allowed, as 100 is not below 100.
TEST_F(ProjectileFire, ATargetAtTheMinimumDistanceIsFiredAtANearerOneCostsTheVolley) {
  struct Case {
    const char* name;
    float distance;
    bool player;
    std::uint8_t computer_control;
    std::size_t shots;
    std::vector<std::uint32_t> effects;
  };
  const Case cases[] = {
      {"exactly the minimum", kMinimumDistance, false, 0, 2, {26}},
      {"nearer", 99.5F, false, 0, 0, {26}},
      {"nearer, the player", 99.5F, true, 0, 0, {39}},
      {"nearer, the player under computer control", 99.5F, true, 1, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh_table();
    ship_list().count().set(2);
    target_.position().set({0, c.distance, 0});
    mode7_screen().computer_control().set(c.computer_control);
    stock().set(10);
    const ShipRecord shooter = c.player ? player_aiming(5, 2) : attacker_;
    // A draw of 0 makes the computer ship's volley two shots; the player's size comes from its
    // launcher, so no draw is queued for it.
    if (!c.player) script_random_draws({0});
    script_random_draws(plain_shot_draws(static_cast<std::uint32_t>(c.shots)));

    fire(shooter);

    EXPECT_EQ(shots().size(), c.shots);
    EXPECT_EQ(effects_played(), c.effects);
    if (c.player) {
      EXPECT_EQ(launcher(6).first_value().get(), 3) << "the ammunition stays spent";
    } else {
      EXPECT_EQ(stock().get(), 8) << "the stock stays spent";
    }
    // A refused volley runs no script for either ship.
    EXPECT_EQ(calls_of(GameFn::ship_fire_event_script).size(), c.shots > 0 ? 2u : 0u);
  }
}

// The launcher's base is added to the size of the ship's speed, and the sum counts only when it is
// above that launcher's threshold; otherwise the speed is 525. Second launcher ahead: 400 + 100 =
// 500 is above 450, but 400 + 50 = 450 is not. Backward at -25 it is 600 + 25 = 625. A speed that
// is no number fails the comparison and also gives 525.
TEST_F(ProjectileFire, TheSpeedDependsOnTheLauncherAndWhetherTheShipMovesAheadOrBack) {
  struct Case {
    const char* name;
    std::uint32_t side_code;
    float speed;
    std::uint32_t format;
    std::int32_t shot_speed;
    std::uint32_t pitch;
  };
  const Case cases[] = {
      {"second launcher at rest", 2, 0.0F, 0x4FBCA8, 525, 8392},
      {"first launcher at rest", 0, 0.0F, 0x4FBCC1, 525, 200},
      {"second launcher ahead", 7, 100.0F, 0x4FBC9A, 500, 8392},
      {"second launcher ahead, not above the threshold", 3, 50.0F, 0x4FBC9A, 525, 8392},
      {"second launcher backward", 6, -25.0F, 0x4FBCA8, 625, 8392},
      {"first launcher ahead", 1, 50.75F, 0x4FBCC1, 650, 200},
      {"first launcher backward", 4, -200.0F, 0x4FBCB2, 500, 200},
      {"first launcher backward, not above", 5, -150.0F, 0x4FBCB2, 525, 200},
      {"no number", 2, std::numeric_limits<float>::quiet_NaN(), 0x4FBCA8, 525, 8392},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh_table();
    side_code_ = c.side_code;
    attacker_.readout_value().set(c.speed);
    stock().set(1);
    // The printed messages are compared as a whole list, so those of the case before must go.
    g_service_fakes = {};
    script_random_draws({0});
    script_random_draws(plain_shot_draws(1));

    fire(attacker_);

    ASSERT_EQ(shots().size(), 1u);
    EXPECT_EQ(g_service_fakes.prints, (std::vector<std::vector<std::uint32_t>>{{c.format}}));
    EXPECT_EQ(shots()[0].speed().get(), c.shot_speed);
    // The second launcher adds a half turn to the pitch, 200 + 8192 = 8392, where a full turn is
    // 16384.
    EXPECT_EQ(shots()[0].angles().angle(1).get(), c.pitch) << "the second launcher fires back";
    EXPECT_EQ(calls_of(GameFn::ship_reference_points)[0].arguments[1],
              target_.position().address());
    // The check above takes the first recorded call, which has to belong to the current case.
    clear_neighbour_calls();
  }
}

// The volume falls in a line with the distance, 100 * (1 - distance / 2000): 75 at 500 and 50 at
// 1000. Past 1000 it drops straight to 0, and the sound call is still made.
TEST_F(ProjectileFire, TheLaunchSoundFadesWithTheCamerasDistanceAndStopsBeyondTheLimit) {
  attacker_.sound(1).set(kLaunchSound);
  struct Case {
    float distance;
    std::uint32_t volume;
  };
  for (const Case c : {Case{0, 100}, Case{500, 75}, Case{1000, 50}, Case{1000.5F, 0}}) {
    SCOPED_TRACE(c.distance);
    fresh_table();
    // The camera moves along one axis away from the ship, so this value is the distance itself.
    camera_ = {0, 0, c.distance};
    stock().set(1);
    script_random_draws({0});
    script_random_draws(plain_shot_draws(1));
    fire(attacker_);
    EXPECT_EQ(calls_taking({{GameFn::sound_play_effect_kind, 5}}),
              (std::vector<NeighbourCall>{
                  {GameFn::sound_play_effect_kind, {kLaunchSound, 1, 8, 0, c.volume}}}));
  }
}

// Two limits end a volley early: the count of shots in flight reaching 99, and a table without a
// free entry. They are tried one after the other.
TEST_F(ProjectileFire, AVolleyEndsWhen99ShotsAreInFlightOrNoEntryIsFree) {
  for (std::uint32_t index = 0; index < 98; ++index) place_shot(index, {.shooter = target_});
  ASSERT_EQ(in_flight(), 98);
  stock().set(10);
  // Option 1 with a draw of 1 asks for three shots. One fits before the count reaches 99, so draws
  // for a single shot are enough.
  kComputerControlOption.set(1);
  script_random_draws({1});
  script_random_draws(plain_shot_draws(1));

  fire(attacker_);

  EXPECT_EQ(in_flight(), 99);
  EXPECT_EQ(space_shot(98).shooter().get(), attacker_.address());
  // The last of the 100 entries stays free because the count stops the volley first.
  EXPECT_EQ(space_shot(99).in_use().get(), 0);
  EXPECT_EQ(stock().get(), 7) << "the shots not made stay spent";
  EXPECT_EQ(calls_of(GameFn::camera_request_shot).size(), 1u) << "the volley is followed up";

  // The count and the table disagree: every entry is in use.
  space_shot(99).in_use().set(1);
  // A count of 3 passes the first limit, which leaves the search for a free entry as the one thing
  // that can stop the volley.
  kSpaceShotsInFlight.set(3);
  // Entry 100 would be the first beyond the table, so its bytes are kept to show that the search
  // did not run on into it.
  const std::uint32_t past_table = kSpaceShotTable.get() + SpaceShot::kBytes * 100;
  const std::vector<std::uint8_t> after = peek_bytes(past_table, SpaceShot::kBytes);
  script_random_draws({0});
  fire(attacker_);
  EXPECT_EQ(in_flight(), 3);
  EXPECT_EQ(peek_bytes(past_table, SpaceShot::kBytes), after) << "nothing past the table";
}

// With a single frame the first animation draw has the range 0, and its result of 0 means no
// second draw follows.
TEST_F(ProjectileFire, AOneFrameAnimationStartsAtFrame0WithOneDraw) {
  const ShipRecord single = armed_ship({.kind = 6}, 1);
  single.target().set(target_.address());
  // A stock of 1 limits the volley to one shot, which takes the six draws scripted below.
  ShipSystemSet(single.systems().get()).regulators().store_setting(0).set(1);
  ShipSystemSet(single.systems().get()).system(10).value().set(1);
  script_random_draws({0, 0, 0, 0, 0, 0});
  fire(single);
  // Calls 0 to 3 are the volley's size and the three scatter draws, so index 4 is the animation's.
  EXPECT_EQ(calls_of(GameFn::random_range)[4].arguments[0], 0u) << "random_range(0)";
  ASSERT_EQ(shots().size(), 1u);
  EXPECT_EQ(shots()[0].frame().get(), 0);
  EXPECT_EQ(shots()[0].frame_count().get(), 1);
}

// Each case spoils one condition on a new pair of ships and expects no shot and no call to a
// neighbour. Kind 9 held back by its stage also leaves a mark in flag byte 3, which the last
// column of the table holds.
TEST_F(ProjectileFire, NothingHappensWhenTheShipMayNotFire) {
  struct Case {
    const char* name;
    // Plain function pointers are enough, as the changes capture nothing and work on the two ships
    // handed to them.
    void (*change)(const ShipRecord& attacker, const ShipRecord& target);
    std::uint8_t byte43;
  };
  const Case cases[] = {
      {"no target", [](const ShipRecord& a, const ShipRecord&) { a.target().set(0); }, 0},
      {"no systems", [](const ShipRecord& a, const ShipRecord&) { a.systems().set(0); }, 0},
      {"no projectiles",
       [](const ShipRecord& a, const ShipRecord&) { a.flags().set(a.flags().get() & ~0x400u); },
       0},
      {"a removed target", [](const ShipRecord&, const ShipRecord& t) { t.removed().set(1); }, 0},
      {"fully faded", [](const ShipRecord& a, const ShipRecord&) { a.fade_level().set(0x4000); },
       0},
      {"kind 9 before its stage",
       [](const ShipRecord& a, const ShipRecord&) {
         a.kind().set(9);
         a.part_stage().set(5);
       },
       0x10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ShipRecord attacker = armed_ship({.kind = 5});
    const ShipRecord target = add_ship({.kind = 4, .position = {0, 500, 0}});
    attacker.target().set(target.address());
    c.change(attacker, target);
    // Calls recorded while the ships were being made must not count against the volley.
    clear_neighbour_calls();
    fire(attacker);
    EXPECT_EQ(in_flight(), 0);
    EXPECT_TRUE(neighbour_calls().empty());
    EXPECT_EQ(attacker.flag_byte(3).get(), c.byte43);
    // Drops this case's pair and keeps the attacker and target from the set-up.
    ship_list().count().set(2);
  }
  // A null attacker has to return before its record is read.
  game_call<GameFn::ship_fire_projectile>(0u, 1, 0);
  EXPECT_TRUE(neighbour_calls().empty()) << "no attacker";

  // The counterpart of the last case: stage 5 holds kind 9 back and stage 6 lets it fire.
  attacker_.kind().set(9);
  attacker_.part_stage().set(6);
  script_random_draws({0});
  script_random_draws(plain_shot_draws(2));
  fire(attacker_);
  EXPECT_EQ(in_flight(), 2) << "kind 9 at its stage fires";
}

// Full fading stops a ship from firing but does not protect a target: the volley prints a message
// and goes ahead.
TEST_F(ProjectileFire, CombatLocksThePanelsAndAFadedTargetIsNotedButFiredAt) {
  kSpacePanelsLocked.set(0);
  target_.flags().set(kShipCanFade);
  target_.fade_level().set(0x4000);
  script_random_draws({0});
  script_random_draws(plain_shot_draws(2));
  fire(attacker_);
  EXPECT_EQ(calls_of(GameFn::space_lock_panels).size(), 1u);
  EXPECT_EQ(g_service_fakes.prints[0], (std::vector<std::uint32_t>{0x4FBC77}));
  EXPECT_EQ(in_flight(), 2);
}

// A kind 6 target answers before the player's shots exist. The volley also sets the player's event
// time, which a second volley must not move.
TEST_F(ProjectileFire, APlayersVolleyAtAKind6TargetMakesItFireItsBeamsFirst) {
  target_.kind().set(6);
  const ShipRecord player = player_aiming(5, 1);
  // The target's one beam, powered and aimed back at the player.
  target_.flag_byte(1).set(0x02);
  target_.target().set(player.address());
  target_.beam_mount_count().set(1);
  // System 8 powers the first beam mount of a ship other than the player's.
  const ShipSystem beam_power = systems_of(target_).system(8);
  beam_power.value().set(100);
  target_.beam_mount(0).system().set(beam_power.address());
  wrf32(0x4FBD0E, 1000.0F);
  fake_neighbour(GameFn::beam_hit_chance, 100);
  fake_neighbour(GameFn::N_dbg_msg);
  // Noting the shots in flight at the moment the beam makes its sprite shows the order: 0 means
  // the volley had not been made yet.
  std::vector<std::int32_t> in_flight_at_beams;
  fake_neighbour(GameFn::sprite_instance_create, [&in_flight_at_beams](const RecordedCall&) {
    in_flight_at_beams.push_back(in_flight());
    return 0u;
  });
  // The events' delay, the beam's stop-time spread and its hit roll.
  script_random_draws({300, 0, 0});
  script_random_draws(plain_shot_draws(1));
  fire(player);
  // The clock of 1000 plus 1455 plus the drawn 300 gives 2755.
  EXPECT_EQ(player.event_time().get(), static_cast<std::int32_t>(kClock + 1455 + 300));
  EXPECT_EQ(target_.beam_mount(0).firing().get(), 1);
  EXPECT_EQ(in_flight_at_beams, (std::vector<std::int32_t>{0})) << "before the volley";
  EXPECT_EQ(in_flight(), 1);

  // No delay or beam draws are queued this time, since the event time is set and the beam is
  // already firing.
  script_random_draws(plain_shot_draws(1));
  fire(player);
  EXPECT_EQ(player.event_time().get(), static_cast<std::int32_t>(kClock + 1455 + 300))
      << "a time already set stays";
  EXPECT_EQ(in_flight_at_beams.size(), 1u) << "its beams still fire";
  EXPECT_EQ(in_flight(), 2);
}

// Codes 2, 3, 6 and 7 give launcher 7, and the other four give launcher 6; bits 0 and 2 make no
// difference.
TEST_F(ProjectileFire, TheLauncherSideFollowsBit1OfTheSideCode) {
  for (std::uint32_t code = 0; code < 8; ++code) {
    side_code_ = code;
    EXPECT_EQ(game_call<GameFn::ship_launcher_side>(attacker_.address(), target_.address()),
              (code & 2) != 0 ? 7u : 6u)
        << code;
  }
}

// A heading of 8192 is a half turn about the vertical axis, so x and z change sign and y stays.
TEST_F(ProjectileFire, AMountOffsetIsItsLaunchPointTurnedByTheShip) {
  attacker_.launch_point(1).set({3, 4, 5});
  const Vec3f out(allocate(Vec3f::kBytes));
  struct Case {
    std::uint32_t heading;
    Vec3fValue offset;
  };
  for (const Case c : {Case{0, {3, 4, 5}}, Case{8192, {-3, 4, -5}}}) {
    SCOPED_TRACE(c.heading);
    attacker_.angles().angle(0).set(c.heading);
    // The other two angles are cleared because the set-up gave the attacker 200 and 300, which
    // would tilt the result.
    attacker_.angles().angle(1).set(0);
    attacker_.angles().angle(2).set(0);
    game_call<GameFn::ship_mount_offset>(attacker_.address(), out.address(), 1);
    // The turn goes through floating-point sines and cosines, so a small tolerance replaces
    // equality.
    for (std::uint32_t axis = 0; axis < 3; ++axis)
      EXPECT_NEAR(out.component(axis).get(), c.offset[axis], 1e-4) << axis;
  }
}

}  // namespace
