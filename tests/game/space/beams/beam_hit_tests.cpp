// The hit step of firing beams: where a beam starts and ends, its
// animation, the damage of a step and the hit flash, the sides hit, the
// kind-6 ship's hits and the drawing; the damage roll and the distance
// falloff.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "game/binding/game_function.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/space/beams/beam_test.h"

namespace {

// The steps below turn game axes into view axes as (x, -z, y), so this point is (30, 20, 1000)
// there: nearly all of the distance lies along view z.
constexpr Vec3fValue kTargetAt = {30, 1000, -20};

// Every test here runs one hit step for an attacker aimed at a single target, then reads the
// recorded calls and the mount fields. The mount offset and the hit roll are faked, so aim and
// damage come out as exact numbers.
class BeamHitStep : public BeamTest {
 protected:
  void SetUp() override {
    BeamTest::SetUp();
    // The factor from elapsed ticks times rate to raw damage: 10 ticks at rate 10 give 50.
    wrf64(0x4FBD4E, 0.5);
    // The falloff's addend; at zero, the distance step is the plain whole quotient.
    wrf64(0x4FBF64, 0.0);
    kCurrentSpaceScreen.set(kMode7SpaceScreen);
    // The mount's offset turned with the ship: (1, 2, 3) in ship axes.
    fake_neighbour(GameFn::beam_mount_offset, [](const RecordedCall& call) {
      Vec3f(call.arguments[1]).set({1, 2, 3});
      return 0u;
    });
    // The fake reads roll_ when it is called, so a test can change the roll's outcome after
    // set-up.
    fake_neighbour(GameFn::beam_hit_roll, [this](const RecordedCall&) { return roll_ ? 1u : 0u; });
    fresh_ships();
  }

  // Lets a loop start each case from the same state. The recorded calls are cleared last, so that
  // hits() sees only what the next step does. The sprite frame, side code and roll are not reset
  // here and keep what the test chose.
  void fresh_ships() {
    ship_list().count().set(0);
    set_game_clock(kClock);
    attacker_ = beam_ship({.kind = 5, .position = {10, 20, 30}});
    target_ = add_ship({.kind = 4, .position = kTargetAt});
    attacker_.target().set(target_.address());
    clear_neighbour_calls();
  }

  void step() const { game_call<GameFn::ship_beam_hit_step>(attacker_.address()); }
  // The hits dealt: side and amount of each.
  std::vector<std::vector<std::uint32_t>> hits() const {
    std::vector<std::vector<std::uint32_t>> dealt;
    for (const NeighbourCall& call : calls_of(GameFn::ship_take_hit)) {
      // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
      // returns a value.
      EXPECT_EQ(call.arguments[0], target_.systems().get());
      dealt.push_back({call.arguments[1], call.arguments[2]});
    }
    return dealt;
  }

  // Both stay at address 0 until fresh_ships() points them at real records.
  ShipRecord attacker_{0}, target_{0};
  bool roll_ = true;
};

TEST_F(BeamHitStep, TheBeamRunsFromTheTurnedMountToTheTargetOrThePointBesideIt) {
  start_mount(attacker_, 0);
  start_mount(attacker_, 1);
  const BeamMount missing = attacker_.beam_mount(1);
  missing.misses().set(1);
  // A miss point is an offset from the target in view axes, not a position of its own: the second
  // beam's end is the first one's plus this, 19 + 100, 48 + 200 and 977 + 300.
  missing.miss_point().set({100, 200, 300});
  step();
  // The start: (10 + 1, 20 + 3, 30 - 2), the object at it in view axes.
  const Object3D beam(attacker_.beam_mount(0).beam_object().get());
  EXPECT_EQ(beam.position().get(), (Vec3fValue{11, -28, 23}));
  // The end relative to it: (30 - 11, 28 - -20, 1000 - 23).
  EXPECT_EQ(beam_end(attacker_.beam_mount(0)).get(), (Vec3fValue{19, 48, 977}));
  EXPECT_EQ(beam_end(missing).get(), (Vec3fValue{119, 248, 1277}));
  EXPECT_EQ(calls_taking({{GameFn::draw_object_3d, 1}}),
            (std::vector<NeighbourCall>{{GameFn::draw_object_3d, {beam.address()}},
                                        {GameFn::draw_object_3d, {missing.beam_object().get()}}}));
}

TEST_F(BeamHitStep, DamageComesFromTheFourthFrameOnWithTheFlashOnExactlyThatFrame) {
  struct Case {
    const char* name;
    std::int32_t frame;
    bool misses, roll;
    std::size_t hits;
    bool flash;
  };
  const Case cases[] = {
      {"frame 3", 3, false, true, 0, false},
      {"frame 4", 4, false, true, 1, true},
      {"frame 5", 5, false, true, 1, false},
      {"a miss", 4, true, true, 0, false},
      {"a failed roll", 4, false, false, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // New ships for each case keep the hits and mount state of one case out of the next.
    fresh_ships();
    start_mount(attacker_, 0);
    attacker_.beam_mount(0).misses().set(c.misses ? 1 : 0);
    sprite_frame_ = c.frame;
    roll_ = c.roll;
    step();
    EXPECT_EQ(hits().size(), c.hits);
    // The flash takes the target and the address of the attacker's position; without a flash, the
    // list must be empty.
    const std::vector<NeighbourCall> flash =
        c.flash ? std::vector<NeighbourCall>{{GameFn::ship_show_hit_effect,
                                              {target_.address(), attacker_.position().address()}}}
                : std::vector<NeighbourCall>{};
    EXPECT_EQ(calls_taking({{GameFn::ship_show_hit_effect, 2}}), flash);
  }
}

TEST_F(BeamHitStep, TheDamageGrowsWithTheTicksSinceTheLastStepUpToThePowerAndFallsWithDistance) {
  // The last case pins the order of truncation: 3 x 0.5 x 1 = 1.5 becomes 1 before the falloff,
  // and 196 / 250 then gives 0, where 1.5 would have given 1. With 40 ticks the raw 200 is cut to
  // the power of 100, so the amount stays 78. With no ticks elapsed a hit is still dealt, of
  // amount 0.
  struct Case {
    std::uint32_t elapsed;
    std::int32_t rate, power;
    std::uint32_t amount;
  };
  // Distance 1000 and addend 0: (11250 - 1000) / 714 = 14, so the amount is
  // D x 196 / 250; D = elapsed x 0.5 x rate, at most the power.
  const Case cases[] = {
      {0, 10, 100, 0},
      {10, 10, 100, 50 * 196 / 250},
      {20, 10, 100, 100 * 196 / 250},
      {40, 10, 100, 100 * 196 / 250},
      {3, 1, 100, 1 * 196 / 250},
  };
  // Past the flash frame but still damaging, so each step deals a hit.
  sprite_frame_ = 5;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.elapsed);
    fresh_ships();
    // These positions replace the fixture's to make the distance exactly 1000.
    attacker_.position().set({0, 0, 0});
    target_.position().set({0, 1000, 0});
    start_mount(attacker_, 0);
    const ShipSystem power(attacker_.beam_mount(0).system().get());
    power.rate().set(c.rate);
    power.value().set(c.power);
    // The clock moves only after the mount has started at kClock, so the step sees exactly this
    // many ticks.
    set_game_clock(kClock + c.elapsed);
    step();
    ASSERT_EQ(hits().size(), 1u);
    EXPECT_EQ(hits()[0][1], c.amount);
    // The stamp makes the next step count only the ticks after this one.
    EXPECT_EQ(attacker_.beam_mount(0).last_hit_time().get(), static_cast<std::int32_t>(kClock + c.elapsed));
  }
}

TEST_F(BeamHitStep, TheRearSidesCountAsOthersExceptOnTheShipOfSceneSlot2) {
  sprite_frame_ = 5;
  for (const std::int32_t slot : {1, 2}) {
    for (std::uint32_t code = 0; code < 8; ++code) {
      SCOPED_TRACE(testing::Message() << "slot " << slot << ", code " << code);
      fresh_ships();
      target_.scene_index().set(slot);
      side_code_ = code;
      start_mount(attacker_, 0);
      step();
      // Outside slot 2, code 6 lands on side 5 and code 7 on side 1; codes 0 to 5 pass unchanged
      // in both slots.
      const std::uint32_t expected = slot == 2 ? code : code == 6 ? 5 : code == 7 ? 1 : code;
      ASSERT_EQ(hits().size(), 1u);
      EXPECT_EQ(hits()[0][0], expected);
    }
  }
}

TEST_F(BeamHitStep, ADamagingBeamEndsAtTheHitEffectWhenTheTargetHasOne) {
  sprite_frame_ = 5;
  start_mount(attacker_, 0);
  step();
  EXPECT_EQ(beam_end(attacker_.beam_mount(0)).get(), (Vec3fValue{19, 48, 977})) << "no effect";

  const SpacePictureObject effect = make_picture_object();
  // In view axes this is (-9, -28, 123), from which the beam's start (11, -28, 23) is taken.
  effect.position().set({-9, 123, 28});
  target_.hit_effect().set(effect.address());
  step();
  // (-9 - 11, 28 - 28, 123 - 23).
  EXPECT_EQ(beam_end(attacker_.beam_mount(0)).get(), (Vec3fValue{-20, 0, 100}));
}

TEST_F(BeamHitStep, AKind6ShipLandsThreeHitsOf750PerFiringMountInEveryStepHitOrMiss) {
  attacker_.kind().set(6);
  start_mount(attacker_, 0);
  start_mount(attacker_, 1);
  attacker_.beam_mount(1).misses().set(1);
  step();
  // Sides 0, 3 and 5 are hit in this order, one mount after the other; the second mount deals its
  // three although it is marked as a miss.
  const std::vector<std::uint32_t> h0{0, 750}, h3{3, 750}, h5{5, 750};
  EXPECT_EQ(hits(), (std::vector<std::vector<std::uint32_t>>{h0, h3, h5, h0, h3, h5}));
}

TEST_F(BeamHitStep, AnAnimationRunPastItsEndRestartsAndAMountWithoutSpriteReachesNoDamage) {
  start_mount(attacker_, 0, 4);
  const SpriteInstance instance(attacker_.beam_mount(0).sprite_instance().get());
  // One past the last of the four frames, 0 to 3.
  instance.frame().set(4);
  start_mount(attacker_, 1);
  attacker_.beam_mount(1).sprite_instance().set(0);
  step();
  EXPECT_EQ(instance.frame().get(), 0);
  // The mount without a sprite still makes its draw call, with 0 as the instance.
  EXPECT_EQ(calls_taking({{GameFn::sprite_instance_draw, 1}}),
            (std::vector<NeighbourCall>{{GameFn::sprite_instance_draw, {instance.address()}},
                                        {GameFn::sprite_instance_draw, {0}}}));
}

TEST_F(BeamHitStep, OnlyTheMode7ScreenDrawsTheBeamsAndEveryMountIsStamped) {
  kCurrentSpaceScreen.set(kMode9SpaceScreen);
  start_mount(attacker_, 0);
  // Mount 1 is never started here, so its old stamp of 7 shows that idle mounts are stamped too.
  attacker_.beam_mount(1).last_hit_time().set(7);
  set_game_clock(kClock + 9);
  step();
  EXPECT_TRUE(calls_of(GameFn::draw_object_3d).empty());
  for (std::uint32_t i = 0; i < 2; ++i)
    EXPECT_EQ(attacker_.beam_mount(i).last_hit_time().get(), static_cast<std::int32_t>(kClock + 9));
}

using BeamDamageRoll = BeamTest;

TEST_F(BeamDamageRoll, TheRollSucceedsBelowItsChanceAndAlwaysFailsWithOneNegativeFactor) {
  // (10000 - distance) / 10000 x (1000 - speed) / 1000 x 100.
  wrf64(0x4FBF4C, 10000.0);
  wrf64(0x4FBF54, 1000.0);
  wrf64(0x4FBF5C, 100.0);
  // At distance 5000 and speed 500 the chance is 0.5 x 0.5 x 100 = 25, so a draw of 24 succeeds
  // and 25 fails. Two negative factors cancel: 12000 and 1500 give -0.2 x -0.5 x 100 = 10, which a
  // draw of 3 is below. A negative speed lifts the chance above 100.
  struct Case {
    std::int32_t distance, speed;
    std::uint32_t draw, result;
  };
  const Case cases[] = {
      {0, 0, 99, 1},        {5000, 0, 49, 1},     {5000, 0, 50, 0},   {5000, 500, 24, 1},
      {5000, 500, 25, 0},   {12000, 0, 0, 0},     {0, 1500, 0, 0},    {12000, 1500, 3, 1},
      {0, -1000, 100, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.distance << ", " << c.speed);
    script_random_draws({c.draw});
    // Only the low byte of the returned value carries the result.
    EXPECT_EQ(game_call<GameFn::beam_hit_roll>(c.distance, c.speed) & 0xFF, c.result);
  }
}

TEST_F(BeamDamageRoll, TheFalloffIsZeroBeyondItsReachAndGreatestAtDistanceZero) {
  // Here the addend is a half, unlike in the hit step's tests.
  wrf64(0x4FBF64, 0.5);
  // The division is a whole-number one, made before the addend: 11250 / 714 gives 15, then 15.5
  // truncates to 15, where an exact 15.76 + 0.5 would have reached 16.
  struct Case {
    std::int32_t distance, scale, result;
  };
  // v = (11250 - d) / 714 + 0.5 truncated; v x v x scale / 250.
  const Case cases[] = {
      {11251, 1000, 0},     {std::numeric_limits<std::int32_t>::max(), 1000, 0},
      {11250, 1000, 0},     {0, 1000, 15 * 15 * 1000 / 250},
      {-714, 250, 16 * 16}, {5000, -250, -8 * 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    // The result is read as signed because a negative scale gives a negative one, such as -64.
    EXPECT_EQ(static_cast<std::int32_t>(
                  game_call<GameFn::space_volume_by_distance>(c.distance, c.scale)),
              c.result);
  }
}

}  // namespace
