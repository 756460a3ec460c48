// One frame of the shots in flight: waiting, moving, hitting, ending, the
// animation and the guidance of guided shots, with the 3D maths of the
// direction and the bearing faked so that each case sets them.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <map>
#include <vector>

#include "game/binding/game_function.h"
#include "game/space/weapons/shot_table.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/space/weapons/weapon_test.h"

namespace {

// The tests place shots in the table, set what the faked maths will answer, run one update and
// read back the shot records, the in-flight count and the recorded calls. The fixture supplies an
// armed shooter and a target out of reach, so a shot neither hits nor ends unless a case arranges
// it. Cases share the two ships and the answers of the fakes, so the loops set the fields they
// vary again for each case. The turn step and the search for a new target are also called
// directly, without an update around them.
constexpr std::uint32_t kNow = 5000;
// Well beyond the shot speeds used here, the highest being 1750 before the update, so a target at
// this distance is not tested for a hit.
constexpr float kFarAway = 5000.0F;

// The fakes capture the fixture and read its members when they are called, so a test changes an
// answer by assigning a member and need not install the fake again.
class ProjectileFlight : public WeaponTest {
 protected:
  void SetUp() override {
    WeaponTest::SetUp();
    set_game_clock(kNow);
    SpaceFrameState::frame_time.set(1.0F);
    kCurrentSpaceScreen.set(kMode7SpaceScreen);
    kCategory12On.set(1);
    wrf32(0x4FBCE4, 2.0F);

    // The fake writes displacement_ whatever angles and length it is given, so the speed of a shot
    // shows only in the recorded arguments and not in how far it moves.
    fake_neighbour(GameFn::angles_to_direction, [this](const RecordedCall& call) {
      Vec3f(call.arguments[0]).set(displacement_);
      return 0u;
    });
    // The first argument is the address that receives heading and pitch, the second holds the bits
    // of the point's x. The lookup needs an exact match, which the small whole numbers used as
    // keys give. Points with the same x share one bearing.
    fake_neighbour(GameFn::angles_toward_point, [this](const RecordedCall& call) {
      const float x = std::bit_cast<float>(call.arguments[1]);
      const auto found = bearings_.find(x);
      const std::array<std::uint32_t, 2> bearing =
          found != bearings_.end() ? found->second : bearing_;
      poke_words(call.arguments[0], {bearing[0], bearing[1]});
      return 0u;
    });
    fake_neighbour(GameFn::ship_reference_points,
                   [this](const RecordedCall&) { return side_code_; });
    // These are only recorded, so a frame runs without drawing, sound or damage and the tests can
    // look at the calls afterwards.
    for (const GameFn neighbour :
         {GameFn::sprite_instance_draw, GameFn::draw_object_3d, GameFn::ship_spawn_effect_sprite,
          GameFn::ship_show_hit_effect, GameFn::ship_take_projectile_hit,
          GameFn::sound_play_effect})
      fake_neighbour(neighbour);

    // The shooter is added before the target and so comes before it in the list that the search
    // for a new target walks.
    shooter_ = armed_ship({.kind = 5});
    target_ = add_ship({.kind = 4, .position = {0, kFarAway, 0}});
  }

  ShotPlan plan() const { return {.shooter = shooter_, .target = target_}; }
  static void update() { game_call<GameFn::space_shots_update>(); }
  // Damage goes through this one call, so its presence tells a hit from a shot that merely ended.
  bool hit() const { return !calls_of(GameFn::ship_take_projectile_hit).empty(); }

  ShipRecord shooter_{0}, target_{0};
  Vec3fValue displacement_{0, 10, 0};
  // Heading and pitch from the shot toward any point, unless the point's x
  // names its own.
  std::array<std::uint32_t, 2> bearing_{0, 0};
  std::map<float, std::array<std::uint32_t, 2>> bearings_;
  std::uint32_t side_code_ = 0;
};

TEST_F(ProjectileFlight, AShotMovesByItsSpeedTimesTheFrameTimeAndPlacesTheSharedObject) {
  // Half a frame separates the length asked for from the speed: 101 * 0.5 = 50.5. The heading of
  // 20000 lies beyond a full turn of 16384 and must reach the direction maths unwrapped.
  SpaceFrameState::frame_time.set(0.5F);
  const SpaceShot shot = place_shot(0, {.shooter = shooter_,
                                        .target = target_,
                                        .speed = 101,
                                        .position = {1, 2, 3},
                                        .angles = {20000, 300, 7}});
  displacement_ = {0.5F, -4, 8};
  update();
  EXPECT_EQ(shot.position().get(), (Vec3fValue{1.5F, -2, 11}));
  const NeighbourCall direction = calls_of(GameFn::angles_to_direction)[0];
  EXPECT_EQ(std::bit_cast<float>(direction.arguments[1]), 50.5F);
  EXPECT_EQ(direction.arguments[2], 20000u) << "the stored angles as they are";
  EXPECT_EQ(direction.arguments[3], 300u);
  // The object has other axes than the shot: it takes x, minus z and y, so (1.5, -2, 11) becomes
  // (1.5, -11, -2).
  EXPECT_EQ(Object3D(shot.object().get()).position().get(), (Vec3fValue{1.5F, -11, -2}));
}

TEST_F(ProjectileFlight, WaitingShotsCountAsSeenAndThePassEndsOnceTheSeenReachTheCount) {
  struct Case {
    const char* name;
    std::vector<std::int32_t> launch_times;  // one shot per entry from 0
    std::vector<std::int32_t> expiries;
    std::int32_t count;
    std::vector<bool> moved;
    std::int32_t count_after;
  };
  // One past the clock is the earliest launch time that still waits; a time equal to the clock
  // already lets the shot move.
  const std::int32_t later = kNow + 1;
  const std::int32_t far = 0x7FFFFFFF;
  // The count is compared after an entry has been handled, so even a count of 0 lets the first
  // shot move. Where the first of three shots ends, the count drops from 3 to 2 while that shot
  // still counts as seen; the second brings the seen to 2, and the third stays where it was for
  // this frame. A count of 0 is not lowered further when a shot ends.
  const Case cases[] = {
      {"a waiting shot first", {later, 0}, {far, far}, 2, {false, true}, 2},
      {"a shot launched just now", {kNow, 0}, {far, far}, 2, {true, true}, 2},
      {"a count below the entries", {0, 0}, {far, far}, 1, {true, false}, 1},
      {"a count of 0", {0, 0}, {far, far}, 0, {true, false}, 0},
      {"a shot ending on the way", {0, 0, 0}, {kNow - 1, far, far}, 3, {true, true, false}, 2},
      {"a shot ending while none is counted", {0}, {kNow - 1}, 0, {true}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh_table();
    std::vector<SpaceShot> shots;
    for (std::uint32_t i = 0; i < c.launch_times.size(); ++i) {
      ShotPlan shot = plan();
      shot.launch_time = c.launch_times[i];
      shot.expiry = c.expiries[i];
      shots.push_back(place_shot(i, shot));
    }
    // Set after the shots are placed, so that the case's count replaces whatever placing them
    // left.
    kSpaceShotsInFlight.set(c.count);
    update();
    // The shots start at y 0 and the displacement is 10 along y, so any other y shows a move, even
    // for a shot that ended in the same frame.
    for (std::size_t i = 0; i < shots.size(); ++i)
      EXPECT_EQ(shots[i].position().y().get() != 0.0F, c.moved[i]) << i;
    EXPECT_EQ(in_flight(), c.count_after);
  }
}

// The distance is taken after the move. A target at 110 is then 100 away, which is not less than
// the speed, so its size does not matter. A target at 60 is 50 away: size 45 leaves a limit of 5,
// which the displacement of 10 exceeds, while size 40 leaves 10, which it only equals. The
// target's own movement is subtracted first, so a target moving 10 the same way leaves 0 against
// 5.
TEST_F(ProjectileFlight, OnlyAShotNearerThanItsSpeedIsTestedAndItHitsBeyondTheTargetsReach) {
  struct Case {
    const char* name;
    float target_y, size;
    Vec3fValue motion;
    std::int32_t removed;
    bool hits, ends;
  };
  // Ordered comparisons with this value are false, so a hit has to rest on a comparison that
  // holds. Writing the test as the negation of a miss would turn this case into a hit.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The shot moves 10 along y from 0; its speed is 100.
  const Case cases[] = {
      {"a distance of its speed, however large the target", 110, 1e6F, {}, 0, false, false},
      {"nearer, beyond the limit", 60, 45, {}, 0, true, true},
      {"a displacement exactly at the limit", 60, 40, {}, 0, false, false},
      {"the target's movement taken off", 60, 45, {0, 10, 0}, 0, false, false},
      {"a removed target is still hit", 60, 45, {}, 1, true, true},
      {"a removed target missed ends the shot", 60, 40, {}, 1, false, true},
      {"a size that is no number", 60, nan, {}, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh_table();
    target_.position().set({0, c.target_y, 0});
    target_.size().set(c.size);
    target_.motion().set(c.motion);
    // Removal does not prevent a hit: at size 45 the target still takes it, while at size 40 the
    // shot ends without one.
    target_.removed().set(c.removed);
    const SpaceShot shot = place_shot(0, plan());

    update();

    EXPECT_EQ(hit(), c.hits);
    EXPECT_EQ(shot.in_use().get(), c.ends ? 0 : 1);
    EXPECT_EQ(in_flight(), c.ends ? 0 : 1);
    EXPECT_EQ(calls_of(GameFn::sprite_instance_draw).empty(), c.ends) << "drawn unless ended";
  }
}

// The side comes from the faked ship_reference_points. With the target at scene index 1 a 6 is
// passed on as 5, at index 3 a 7 as 1, and at index 2 a 7 goes through unchanged. The translated
// side, not the raw one, reaches both the hit effect and the damage call.
TEST_F(ProjectileFlight, AHitTakesTheSideOfTheShooterAndSkipsWhatTheTargetLacks) {
  struct Case {
    const char* name;
    std::uint32_t side_code;
    std::int32_t scene_index;
    std::uint8_t no_sprite, effect_running, shooter_kind;
    std::uint32_t side;
    std::vector<GameFn> calls;
    std::vector<std::uint32_t> effects;
  };
  const std::vector<GameFn> all = {GameFn::ship_spawn_effect_sprite, GameFn::ship_show_hit_effect,
                                   GameFn::ship_take_projectile_hit};
  const Case cases[] = {
      {"side 6 elsewhere becomes 5", 6, 1, 0, 0, 5, 5, all, {}},
      {"side 7 elsewhere becomes 1", 7, 3, 0, 0, 5, 1, all, {}},
      {"other sides stay", 3, 1, 0, 0, 5, 3, all, {}},
      {"scene index 2 keeps side 7", 7, 2, 0, 0, 5, 7, all, {}},
      {"the player's shot is heard", 0, 1, 0, 0, kPlayerShipKind, 0, all, {33}},
      {"no hit sprite, an effect running",
       2, 1, 1, 1, 5, 2, {GameFn::ship_take_projectile_hit}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh_table();
    side_code_ = c.side_code;
    // After the move the shot is 50 away with a limit of 5 against a displacement of 10, so each
    // case hits.
    target_.position().set({0, 60, 0});
    target_.size().set(45);
    target_.scene_index().set(c.scene_index);
    // With this flag and the next both set, neither the effect sprite nor the hit effect is
    // started, but the damage call is still made.
    target_.flash_running().set(c.no_sprite);
    target_.hit_effect_running().set(c.effect_running);
    shooter_.kind().set(c.shooter_kind);
    const SpaceShot shot = place_shot(0, plan());

    update();

    std::vector<GameFn> made;
    for (const NeighbourCall& call : calls_among({GameFn::ship_spawn_effect_sprite,
                                                  GameFn::ship_show_hit_effect,
                                                  GameFn::ship_take_projectile_hit}))
      made.push_back(call.function);
    EXPECT_EQ(made, c.calls);
    EXPECT_EQ(calls_taking({{GameFn::ship_take_projectile_hit, 3}})[0].arguments,
              (std::vector<std::uint32_t>{target_.systems().get(), c.side, 1}));
    // With the effect already running there is no such call, and index 0 would read past an empty
    // list.
    if (c.effect_running == 0) {
      EXPECT_EQ(calls_taking({{GameFn::ship_show_hit_effect, 3}})[0].arguments,
                (std::vector<std::uint32_t>{target_.address(), shot.position().address(), c.side}));
    }
    EXPECT_EQ(calls_taking({{GameFn::ship_reference_points, 2}})[0].arguments,
              (std::vector<std::uint32_t>{shooter_.address(), target_.position().address()}));
    EXPECT_EQ(effects_played(), c.effects);
  }
}

TEST_F(ProjectileFlight, AShotEndsOnceTheClockIsPastItsExpiryHeardForSceneIndex2) {
  struct Case {
    std::int32_t expiry, shooter_index;
    bool ends;
    std::vector<std::uint32_t> effects;
  };
  // The comparison is strict: an expiry equal to the clock leaves the shot alive for this frame,
  // one less ends it. The scene index varied here is the shooter's, not the target's.
  for (const Case& c : {Case{kNow, 1, false, {}}, Case{kNow - 1, 1, true, {}},
                        Case{kNow - 1, 2, true, {31}}}) {
    SCOPED_TRACE(testing::Message() << c.expiry << " " << c.shooter_index);
    fresh_table();
    shooter_.scene_index().set(c.shooter_index);
    ShotPlan shot = plan();
    shot.kind = kUnguidedShot;
    shot.expiry = c.expiry;
    place_shot(0, shot);
    update();
    EXPECT_EQ(in_flight(), c.ends ? 0 : 1);
    EXPECT_EQ(effects_played(), c.effects);
  }
}

TEST_F(ProjectileFlight, TheSharedSpriteTakesEachShotsFrameAndThe3DObjectIsDrawnOnScreen7) {
  const SpriteInstance instance(shooter_.sprite_instance().get());
  struct Case {
    std::int32_t frame, screen;
    std::int32_t next_frame;
    bool drawn;
  };
  // The frame is copied to the instance before it advances, so the instance shows the old value
  // and the shot holds the next. Frame 3 wraps to 0. As the instance belongs to the ship and not
  // to the shot, it has to receive the frame before it is drawn.
  for (const Case c : {Case{1, 7, 2, true}, Case{3, 7, 0, true}, Case{0, 9, 1, false}}) {
    SCOPED_TRACE(c.frame);
    fresh_table();
    kCurrentSpaceScreen.set(c.screen);
    const SpaceShot shot = place_shot(0, plan());
    shot.frame().set(c.frame);
    update();
    EXPECT_EQ(instance.frame().get(), c.frame);
    EXPECT_EQ(shot.frame().get(), c.next_frame);
    EXPECT_EQ(calls_taking({{GameFn::sprite_instance_draw, 1}})[0].arguments[0],
              instance.address());
    EXPECT_EQ(calls_of(GameFn::draw_object_3d).size(), c.drawn ? 1u : 0u);
  }
}

// Speed grows in two parts: 15 below cruise speed, and another 30 while the shot steers below top
// speed. From 100 that gives 115 before steering and 145 with it. At 1740 only the 30 applies and
// gives 1770, so the top speed decides whether speed is added and does not cap the result.
TEST_F(ProjectileFlight, GuidedShotsAccelerateSteerAndTurnTowardTheirTarget) {
  struct Case {
    const char* name;
    std::uint8_t kind;
    std::uint8_t target_flags;
    std::int32_t speed, homing_distance, homing_time;
    std::array<std::uint32_t, 3> angles;  // of the shot
    std::array<std::uint32_t, 2> bearing;
    float target_y;
    std::int32_t speed_after;
    // A pitch of 5000 is past the quarter turn of 4096 and is mirrored to 8192 - 5000 = 3192, with
    // a half turn added to the other two angles: 100 becomes 8292 and 7 becomes 8199. The bearing
    // of that case equals the folded angles, so no turn is mixed in.
    std::array<std::uint32_t, 3> angles_after;
  };
  // The clock cannot pass this value, so where it is the homing time, steering can begin only
  // through the distance.
  const std::int32_t never = 0x7FFFFFFF;
  // From heading 16000 to 7808 is 8192 forward on a circle of 16384. A far shot adds one step of
  // 1058 and stores 17058 unwrapped, and its pitch, 900 short, gains 690. A near shot takes the
  // whole difference at once: 16000 + 8192 = 24192.
  const Case cases[] = {
      {"unguided", 0, 0, 100, 10000, kNow - 1, {0, 0, 0}, {9000, 0}, kFarAway, 100, {0, 0, 0}},
      {"not guided toward", 1, 0x80, 100, 10000, kNow - 1, {0, 0, 0}, {9000, 0}, kFarAway, 100,
       {0, 0, 0}},
      {"before steering", 1, 0, 100, 0, never, {0, 0, 0}, {9000, 0}, kFarAway, 115, {0, 0, 0}},
      {"at cruise speed", 1, 0, 900, 0, never, {0, 0, 0}, {9000, 0}, kFarAway, 900, {0, 0, 0}},
      {"near enough to steer", 1, 0, 100, 10000, never, {0, 0, 0}, {0, 0}, kFarAway, 145,
       {0, 0, 0}},
      {"late enough to steer", 1, 0, 100, 0, kNow - 1, {0, 0, 0}, {0, 0}, kFarAway, 145, {0, 0, 0}},
      {"top speed", 1, 0, 1750, 10000, never, {0, 0, 0}, {0, 0}, kFarAway, 1750, {0, 0, 0}},
      {"below top speed", 1, 0, 1740, 10000, never, {0, 0, 0}, {0, 0}, kFarAway, 1770, {0, 0, 0}},
      {"a half turn away, far", 1, 0, 100, 10000, never, {16000, 100, 5}, {7808, 1000}, kFarAway,
       145, {17058, 790, 5}},
      {"a half turn away, near", 1, 0, 100, 10000, never, {16000, 100, 5}, {7808, 1000}, 700, 145,
       {24192, 1000, 5}},
      {"a small turn the other way", 1, 0, 100, 10000, never, {1000, 1000, 0}, {900, 800},
       kFarAway, 145, {900, 800, 0}},
      {"a pitch beyond a quarter turn folds", 1, 0, 100, 10000, never, {100, 5000, 7},
       {8292, 3192}, kFarAway, 145, {8292, 3192, 8199}},
      {"a pitch over three quarters does not", 1, 0, 100, 10000, never, {0, 12288, 0},
       {0, 12288}, kFarAway, 145, {0, 12288, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh_table();
    target_.flag_byte(0).set(c.target_flags);
    target_.position().set({0, c.target_y, 0});
    bearing_ = c.bearing;
    ShotPlan shot_plan = plan();
    shot_plan.kind = c.kind;
    shot_plan.speed = c.speed;
    shot_plan.homing_distance = c.homing_distance;
    shot_plan.homing_time = c.homing_time;
    shot_plan.angles = c.angles;
    const SpaceShot shot = place_shot(0, shot_plan);
    // Without movement the distance stays exactly target_y, and the hit test has no displacement
    // that could exceed its limit.
    displacement_ = {0, 0, 0};

    update();

    EXPECT_EQ(shot.speed().get(), c.speed_after);
    for (std::uint32_t i = 0; i < 3; ++i)
      EXPECT_EQ(shot.angles().angle(i).get(), c.angles_after[i]) << i;
  }
}

// The argument is a difference on a circle of 16384, and values over half of it mean a turn the
// other way. So 16284 stands for -100 and is returned whole, 12288 for -4096 and gives -690, and
// 8193 for -8191 and gives -1058. Exactly half, 8192, still turns in the positive direction.
TEST_F(ProjectileFlight, TheTurnStepIsAllOfASmallDifferenceElse690Or1058TheShortWayRound) {
  struct Case {
    std::int32_t d, turn;
  };
  for (const Case c : {Case{0, 0}, Case{100, 100}, Case{367, 367}, Case{368, 690},
                       Case{4096, 690}, Case{4097, 1058}, Case{8192, 1058}, Case{8193, -1058},
                       Case{12288, -690}, Case{16284, -100}}) {
    EXPECT_EQ(static_cast<std::int32_t>(game_call<GameFn::shot_turn_step>(c.d)), c.turn) << c.d;
  }
}

// A search needs the guided-shot byte set and, for a target in plain view, a bearing outside the
// cone and a distance beyond twice its size. If it finds nothing, the shot becomes unguided but
// keeps its old target address. In both outside cases the shot still turns in the same frame.
TEST_F(ProjectileFlight, AFarTargetOutsideTheConeIsExchangedOrGivenUp) {
  struct Case {
    const char* name;
    std::array<std::uint32_t, 2> bearing;
    float target_y;
    std::uint8_t guided_byte;
    std::uint32_t found;  // 1: another ship, 0: none
    bool faded;
    bool searched;
    bool retargeted, unguided, turned;
  };
  // The cone runs from 15180 up through 0 to 1380 with both ends inside. A heading of 1381 or a
  // pitch of 15179 is enough, alone, to put the target outside.
  const Case cases[] = {
      {"outside, another ship found", {1381, 0}, kFarAway, 1, 1, false, true, true, false, true},
      {"outside, none found", {0, 15179}, kFarAway, 1, 0, false, true, false, true, true},
      {"on the cone's edge", {1380, 15180}, kFarAway, 1, 1, false, false, false, false, true},
      {"not beyond twice its size", {4000, 0}, 20, 1, 1, false, false, false, false, true},
      {"the guided-shot byte at 0", {4000, 0}, kFarAway, 0, 1, false, false, false, false, true},
      {"a faded target", {4000, 0}, kFarAway, 1, 1, true, true, true, false, false},
      {"straight at it", {0, 0}, kFarAway, 1, 1, false, false, false, false, false},
  };
  const ShipRecord other = add_ship({.kind = 7});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh_table();
    kCategory12On.set(c.guided_byte);
    // Twice this size is 20, and a target at exactly 20 is kept although its heading of 4000 is
    // outside the cone.
    target_.size().set(10);
    target_.position().set({0, c.target_y, 0});
    // While the target is fully faded the search still runs, but the shot keeps its angles for
    // this frame although a heading of 4000 would otherwise turn it.
    target_.flags().set(c.faded ? kShipCanFade : 0);
    target_.fade_level().set(c.faded ? kShipFullyFaded : 0);
    bearing_ = c.bearing;
    // This stands in for the real search, which the next tests call directly, so that each case
    // decides its result.
    fake_neighbour(GameFn::shot_find_new_target,
                   c.found != 0 ? other.address() : 0u);
    ShotPlan shot_plan = plan();
    // Larger than the distances in these cases, so steering is never withheld for being too far
    // away.
    shot_plan.homing_distance = 1000000;
    const SpaceShot shot = place_shot(0, shot_plan);
    displacement_ = {0, 0, 0};

    update();

    EXPECT_EQ(calls_of(GameFn::shot_find_new_target).size(), c.searched ? 1u : 0u);
    EXPECT_EQ(shot.target().get(), c.retargeted ? other.address() : target_.address());
    EXPECT_EQ(shot.kind().get(), c.unguided ? 0 : 1);
    EXPECT_EQ(shot.angles().angle(0).get() != 0 || shot.angles().angle(1).get() != 0, c.turned);
  }
}

// The x of each added ship selects its bearing. The search passes the shooter, the target, the
// player's ship and the one on the edge, then stops at x 3; the ship at x 4 is inside as well but
// comes later.
TEST_F(ProjectileFlight, TheNewTargetIsTheFirstShipStrictlyInsideTheNarrowConeNeverThePlayers) {
  add_ship({.kind = kPlayerShipKind, .position = {1, 0, 0}});
  add_ship({.kind = 6, .position = {2, 0, 0}});
  const ShipRecord inside = add_ship({.kind = 6, .position = {3, 0, 0}});
  add_ship({.kind = 6, .position = {4, 0, 0}});
  bearings_ = {{0.0F, {5000, 0}},        // the shooter and the target: outside
               {1.0F, {0, 0}},           // the player's ship: inside, passed over
               {2.0F, {1380, 0}},        // on the edge: outside
               {3.0F, {15181, 16383}},   // inside
               {4.0F, {0, 0}}};
  shooter_.position().set({0, 0, 0});
  target_.position().set({0, 0, 0});
  struct Case {
    std::int32_t shooter_index;
    std::vector<std::uint32_t> effects;
  };
  for (const Case& c : {Case{1, {}}, Case{2, {38}}}) {
    // This loop makes no fresh table, so the calls are dropped here; otherwise sounds of an
    // earlier round would count in a later one.
    clear_neighbour_calls();
    shooter_.scene_index().set(c.shooter_index);
    const SpaceShot shot = place_shot(0, plan());
    EXPECT_EQ(game_call<GameFn::shot_find_new_target>(shot.address()), inside.address());
    EXPECT_EQ(effects_played(), c.effects);
  }
  // Both remaining candidates now lie on an edge. Here 1380 and 15180 count as outside, unlike in
  // the check that lets a shot keep its target, so the result is 0 for no ship. Shot 0 is still in
  // place from the loop.
  bearings_[3.0F] = {1380, 0};
  bearings_[4.0F] = {0, 15180};
  EXPECT_EQ(game_call<GameFn::shot_find_new_target>(space_shot(0).address()), 0u);
}

// The search passes over the player's ship only: a shot that turned back
// toward the ship that fired it, first in the list and inside the cone, takes
// its own ship for its new target.
TEST_F(ProjectileFlight, AShotTurnedBackOnTheShipThatFiredItTakesThatShipForItsNewTarget) {
  // At x 0 the target would share the shooter's bearing; x 5 gives it one of its own, outside the
  // cone.
  target_.position().set({5, 0, 0});
  add_ship({.kind = 6, .position = {3, 0, 0}});
  bearings_ = {{0.0F, {0, 0}}, {3.0F, {0, 0}}, {5.0F, {5000, 0}}};
  const SpaceShot shot = place_shot(0, plan());
  EXPECT_EQ(game_call<GameFn::shot_find_new_target>(shot.address()), shooter_.address());
}

}  // namespace
