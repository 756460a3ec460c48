/*
 * Checks how a goal point becomes turn commands and how commands are smoothed over time. The
 * steering tests pass a ship and a point and read back heading, pitch and bank commands. The
 * smoothing tests send four commands through a history in guest memory; each call shifts that
 * history, so the order of calls within a test matters.
 */
#include <array>
#include <cstdint>

#include <gtest/gtest.h>

#include "game/binding/game_function.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/space/motion/motion_test.h"

namespace {

class SteeringTest : public MotionTest {
 protected:
  std::array<float, 3> steer(const ShipRecord& ship, const Vec3fValue& point) {
    const Vec3f at(allocate(Vec3f::kBytes));
    const Vec3f out(allocate(Vec3f::kBytes));
    at.set(point);
    game_call<GameFn::ship_steer_toward_point>(ship.address(), at.address(), out.address());
    return out.get();
  }
};

TEST_F(SteeringTest, TurnCommandsTowardAPointDependOnItsDirectionOnly) {
  const ShipRecord ship = add_ship({.kind = 5, .position = {10.0f, -20.0f, 5.0f},
                                    .angles = {1000, 300, 200}});
  for (const Vec3fValue& direction : {Vec3fValue{-0.3f, 1.0f, 0.02f}, Vec3fValue{0.01f, 1.0f, -0.05f},
                                      Vec3fValue{1.0f, -1.0f, 0.5f}, Vec3fValue{0.2f, 0.5f, 1.0f}}) {
    const auto at = [&](float distance) {
      return Vec3fValue{10.0f + direction[0] * distance, -20.0f + direction[1] * distance,
                        5.0f + direction[2] * distance};
    };
    // The comparison is exact: points 3 and 3000 lengths along one direction must give identical
    // floats.
    EXPECT_EQ(steer(ship, at(3.0f)), steer(ship, at(3000.0f)))
        << direction[0] << " " << direction[1] << " " << direction[2];
  }
}

// A turn is 16384 units, so 45 degrees is 2048, far beyond the limit of 128. A point straight
// behind is at 8192, which is not above half a turn, so it saturates to +128 and not to -128.
TEST_F(SteeringTest, CommandsSaturateBeyondTheirLimitsAndVanishInsideTheDeadZones) {
  const ShipRecord ship = add_ship({.kind = 5});
  struct Case {
    Vec3fValue point;
    std::array<float, 3> commands;
  };
  // Heading 0 flies along +y, +x is to the right and +z up.
  for (const Case& c : {Case{{0.0f, 100.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
                        Case{{100.0f, 100.0f, 0.0f}, {128.0f, 0.0f, 0.0f}},
                        Case{{-100.0f, 100.0f, 0.0f}, {-128.0f, 0.0f, 0.0f}}}) {
    const std::array<float, 3> out = steer(ship, c.point);
    EXPECT_EQ(out, c.commands) << c.point[0] << " " << c.point[1];
  }
  // Straight behind is half a turn, not wrapped.
  EXPECT_EQ(steer(ship, {0.0f, -100.0f, 0.0f})[0], 128.0f);
  // A small offset gives the angle itself; within 2 units it is 0.
  const std::array<float, 3> slight = steer(ship, {1.0f, 100.0f, 0.0f});
  // 1 in 100 is about 26 units, between dead zone and limit; 0.005 in 100 is about 0.13 and
  // becomes 0.
  EXPECT_GT(slight[0], 2.0f);
  EXPECT_LT(slight[0], 128.0f);
  EXPECT_EQ(steer(ship, {0.005f, 100.0f, 0.0f})[0], 0.0f);
  // Up is a pitch command of the other sign than down.
  const float up = steer(ship, {0.0f, 100.0f, 50.0f})[1];
  const float down = steer(ship, {0.0f, 100.0f, -50.0f})[1];
  // Two zeros would pass this too, so the next check rules 0 out.
  EXPECT_EQ(up, -down);
  EXPECT_NE(up, 0.0f);
}

class SmoothingTest : public MotionTest {
 protected:
  void SetUp() override {
    MotionTest::SetUp();
    history = CommandHistory(allocate(CommandHistory::kRows * CommandHistory::kRowBytes));
    commands = allocate(16);
  }
  // The four words are input and output at once: the call replaces each command with its smoothed
  // value.
  void smooth(std::array<float, 4> inputs) {
    for (std::uint32_t c = 0; c < 4; ++c) wrf32(commands + 4 * c, inputs[c]);
    game_call<GameFn::ship_smooth_commands>(history.address(), commands, commands + 4,
                                            commands + 8, commands + 12);
  }
  CommandHistory history{0};
  std::uint32_t commands = 0;
};

// A 0 on either side is treated as a reversal, so 0 followed by 4 stores 2. Row 0 receives the
// damped input.
TEST_F(SmoothingTest, AReversalAgainstTheLastInputIsDampedOnceAndAZeroCountsAsOne) {
  struct Case {
    float last, next, stored;
  };
  for (const Case& c : {Case{5.0f, 10.0f, 10.0f}, Case{-5.0f, -3.0f, -3.0f},
                        Case{5.0f, -10.0f, -5.0f}, Case{-5.0f, 8.0f, 4.0f},
                        Case{5.0f, 0.0f, 0.0f}, Case{0.0f, 4.0f, 2.0f}, Case{0.0f, 0.0f, 0.0f}}) {
    SCOPED_TRACE(testing::Message() << c.last << " -> " << c.next);
    for (std::uint32_t command = 0; command < 4; ++command) history.input(0, command).set(c.last);
    smooth({c.next, c.next, c.next, c.next});
    for (std::uint32_t command = 0; command < 3; ++command)
      EXPECT_FLOAT_EQ(history.input(0, command).get(), c.stored) << "turn " << command;
    EXPECT_FLOAT_EQ(history.input(0, 3).get(), c.next) << "the throttle is never damped";
  }
  // The damped input is now the last one: the same sign again is kept.
  for (std::uint32_t command = 0; command < 4; ++command) history.input(0, command).set(5.0f);
  // The first call stores -5 against the seeded 5; the second compares -10 with that -5, finds the
  // same sign and keeps it whole.
  smooth({-10.0f, 0.0f, 0.0f, 0.0f});
  smooth({-10.0f, 0.0f, 0.0f, 0.0f});
  EXPECT_FLOAT_EQ(history.input(0, 0).get(), -10.0f);
  EXPECT_FLOAT_EQ(history.input(1, 0).get(), -5.0f);
}

// The new input counts in both sums: 51 / 10 = 5.1, then (5.1 + 2) / 2 = 3.55 with the previous
// output 2. A steady input x gives (10x / 10 + x) / 2 = x.
TEST_F(SmoothingTest, TheOutputAveragesTheHistoryAndFollowsThePreviousOutput) {
  // Rows 0 to 3 hold outputs 2, 1, 0, 9 and inputs 5, 4, 3, 7 for every
  // command; the new input 10 keeps its sign.
  const std::array<float, 4> outputs = {2.0f, 1.0f, 0.0f, 9.0f};
  const std::array<float, 4> inputs = {5.0f, 4.0f, 3.0f, 7.0f};
  for (std::uint32_t row = 0; row < 4; ++row)
    for (std::uint32_t c = 0; c < 4; ++c) {
      history.output(row, c).set(outputs[row]);
      history.input(row, c).set(inputs[row]);
    }
  smooth({10.0f, 10.0f, 10.0f, 10.0f});
  // (((12 + 10) + (19 + 10)) / 10 + 2) / 2.
  for (std::uint32_t c = 0; c < 4; ++c) {
    EXPECT_FLOAT_EQ(rdf32(commands + 4 * c), 3.55f) << c;
    EXPECT_FLOAT_EQ(history.output(0, c).get(), 3.55f);
    EXPECT_FLOAT_EQ(history.input(0, c).get(), 10.0f);
    // The old rows have moved down by one to make room for the new pair in row 0.
    for (std::uint32_t row = 1; row < 4; ++row) {
      EXPECT_FLOAT_EQ(history.output(row, c).get(), outputs[row - 1]) << row;
      EXPECT_FLOAT_EQ(history.input(row, c).get(), inputs[row - 1]) << row;
    }
  }
}

}  // namespace
