// The actions that change the running ship's approach value, position and
// goal point, and the test whether a point lies inside a ship.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "game/binding/game_function.h"
#include "game/registry/registry.h"
#include "game/records/ai_program_records.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/space/ai/ai_action_test.h"
#include "tests/game/support/ai_action_cases.h"
#include "tests/game/support/shell_service_fakes.h"

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr float kQuietNaN = std::numeric_limits<float>::quiet_NaN();
// Guest address of the factor that turns a ship's size into the radius of the sphere around it;
// tests that need known radii write it first.
constexpr std::uint32_t kNearShipFactor = 0x4FA5D8;

// Equal, or both not a number.
bool same(float a, float b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

using AiFloatFieldActions = AiActionTest;

// The source is a whole number but the division is one of floats, so dividing by 0 gives infinity,
// or no number for 0 / 0, and does not stop the game as it does in the whole-number actions.
TEST_F(AiFloatFieldActions, TheApproachValueTakesItsOperationWithAWholeNumberFromItsSource) {
  // An unknown source prints its line and then counts as 0, so code 10 stores 0 while code 11
  // leaves 1 as it was. An unknown code prints its line and leaves the value alone.
  constexpr std::uint32_t kBadSource = 0x4FA41A, kBadCode = 0x4FA449;
  struct Row {
    float start;
    std::int32_t immediate, source, code;
    float target_value;
    float expected;
    std::uint32_t debug_line;
  };
  // Codes 10 to 14 set, add, subtract, multiply and divide. Source 0 is the immediate, 24 and 26
  // read the target and 25 the ship itself, and a negative source negates. With source 26, -3.5 is
  // chopped to -3, and 1 + -3 gives -2.
  const Row rows[] = {
      // Chopped before it is negated.
      {7.9f, 0, -25, 10, 0, -7.0f, 0},
      {5.0f, 0, 0, 10, 0, 0.0f, 0},
      {2.5f, 3, 0, 11, 0, 5.5f, 0},
      {2.5f, 3, 0, 12, 0, -0.5f, 0},
      {2.5f, -2, 0, 13, 0, -5.0f, 0},
      {5.0f, 2, 0, 14, 0, 2.5f, 0},
      {5.0f, 0, 0, 14, 0, kInfinity, 0},
      {0.0f, 0, 0, 14, 0, kQuietNaN, 0},
      {1.0f, 0, 24, 10, 100.9f, 100.0f, 0},
      {1.0f, 0, 26, 11, -3.5f, -2.0f, 0},
      {1.0f, 0, -24, 10, 100.9f, -100.0f, 0},
      // Out of range the chop gives the most negative word, which negation
      // leaves as it is.
      {1.0f, 0, 24, 10, kQuietNaN, -2147483648.0f, 0},
      {1.0f, 0, -24, 10, 3e9f, -2147483648.0f, 0},
      {1.0f, 9, 7, 10, 0, 0.0f, kBadSource},
      {1.0f, 9, INT_MIN, 11, 0, 1.0f, kBadSource},
      {1.0f, 9, 0, 9, 0, 1.0f, kBadCode},
      {1.0f, 9, 0, 15, 0, 1.0f, kBadCode},
      {1.0f, 9, 0, INT_MIN, 0, 1.0f, kBadCode},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << row.start << " " << row.immediate << " source "
                                      << row.source << " code " << row.code);
    ship_.nearest_distance().set(row.start);
    target_.nearest_distance().set(row.target_value);
    g_service_fakes.prints.clear();
    // The order of the operand words differs from action to action: here the immediate comes
    // first, in the position and goal actions the axis, in the evasion action the code.
    act(GameFn::ai_adjust_ship_value, {word(row.immediate), word(row.source), word(row.code)});
    EXPECT_PRED2(same, ship_.nearest_distance().get(), row.expected);
    EXPECT_EQ(g_service_fakes.prints, debug_lines(row.debug_line));
    EXPECT_PRED2(same, target_.nearest_distance().get(), row.target_value);
  }
}

TEST_F(AiFloatFieldActions, APositionCoordinateTakesItsOperationWithTheSameCoordinateOfItsSource) {
  constexpr std::uint32_t kBadSource = 0x4FA4CA, kBadCode = 0x4FA4FC;
  // Three different values, so that a write to the wrong coordinate shows.
  constexpr Vec3fValue kStart{1, 2, 3};
  struct Row {
    std::int32_t axis, source;
    float immediate;
    std::int32_t code;
    Vec3fValue expected;
    std::uint32_t debug_line;
  };
  // Axes 1 to 3 are x, y and z, and the immediate keeps its fraction here: 1 - 0.5 gives 0.5. The
  // source is read at the same axis, so axis 3 with source -24 takes the target's z of 30, and 3 +
  // -30 gives -27.
  const Row rows[] = {
      {2, 25, 0, 11, {1, 4, 3}, 0},
      {1, 24, 0, 10, {10, 2, 3}, 0},
      {3, -24, 0, 11, {1, 2, -27}, 0},
      {3, 26, 0, 13, {1, 2, 90}, 0},
      {1, 0, 0.5f, 12, {0.5f, 2, 3}, 0},
      {1, 0, 0.5f, 14, {2, 2, 3}, 0},
      {2, 0, 0.0f, 14, {1, kInfinity, 3}, 0},
      // No coordinate: nothing at all is written.
      {0, 25, 9, 10, kStart, 0},
      {4, 0, 9, 10, kStart, 0},
      {-1, 0, 9, 10, kStart, 0},
      {1, 3, 9, 11, kStart, kBadSource},
      {1, 3, 9, 10, {0, 2, 3}, kBadSource},
      {1, 0, 9, 15, kStart, kBadCode},
  };
  target_.position().set({10, 20, 30});
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << "axis " << row.axis << " source " << row.source << " "
                                      << row.immediate << " code " << row.code);
    ship_.position().set(kStart);
    g_service_fakes.prints.clear();
    act(GameFn::ai_adjust_position,
        {word(row.axis), word(row.source), word(row.immediate), word(row.code)});
    for (std::uint32_t i = 0; i < 3; ++i)
      EXPECT_PRED2(same, ship_.position().component(i).get(), row.expected[i]) << i;
    EXPECT_EQ(g_service_fakes.prints, debug_lines(row.debug_line));
    EXPECT_EQ(target_.position().get(), (Vec3fValue{10, 20, 30}));
  }
}

TEST_F(AiFloatFieldActions, AGoalPointClearOfEveryShipAsksForItsShotAndAFadedTargetSetsNoGoal) {
  constexpr std::uint32_t kBadCode = 0x4FA5AB;
  constexpr Vec3fValue kStart{0, 500, 0};
  // Radii: 20 around the running ship at the origin, 10 around its target.
  wrf32(kNearShipFactor, 2.0f);
  ship_.size().set(10.0f);
  target_.size().set(5.0f);
  target_.position().set({1000, 500, 0});
  struct Row {
    std::int32_t axis, source;
    float immediate;
    std::int32_t code;
    bool target_faded;
    Vec3fValue expected;
    std::uint8_t flag;
    bool shot;
    std::uint32_t debug_line;
  };
  // A shot is asked for when the resulting point lies in neither sphere: x set to 50 gives (50,
  // 500, 0), clear of both, while x from the target gives the target's own centre. A faded target
  // stops only the sources that read it, so axis 3 with source 25 still sets a goal. An unknown
  // code leaves the point as it was, but the flag and the shot follow all the same.
  const Row rows[] = {
      {2, 0, 0, 10, false, {0, 0, 0}, 1, false, 0},
      {1, 0, 50, 10, false, {50, 500, 0}, 1, true, 0},
      {2, 0, 19.5f, 10, false, {0, 19.5f, 0}, 1, false, 0},
      // On the sphere is outside it.
      {2, 0, 20, 10, false, {0, 20, 0}, 1, true, 0},
      {2, 25, 0, 13, false, {0, 0, 0}, 1, false, 0},
      {2, 0, 500, 12, false, {0, 0, 0}, 1, false, 0},
      {1, 24, 0, 10, false, {1000, 500, 0}, 1, false, 0},
      {1, 24, 0, 10, true, kStart, 0, false, 0},
      {1, -26, 0, 10, true, kStart, 0, false, 0},
      {3, 25, 0, 10, true, {0, 500, 0}, 1, true, 0},
      {2, 0, 0, 14, false, {0, kInfinity, 0}, 1, true, 0},
      {1, 0, 50, 15, false, kStart, 1, true, kBadCode},
      {0, 0, 50, 10, false, kStart, 0, false, 0},
      {4, 24, 50, 10, true, kStart, 0, false, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message()
                 << "axis " << row.axis << " source " << row.source << " " << row.immediate
                 << " code " << row.code << " faded " << row.target_faded);
    // The start lies outside both spheres, and the flag starts at 0 so that a 1 can only come from
    // the action.
    ship_.camera_point().set(kStart);
    ship_.has_camera_point().set(0);
    target_.flags().set(row.target_faded ? kShipCanFade : 0);
    target_.fade_level().set(row.target_faded ? kShipFullyFaded : 0);
    g_service_fakes.prints.clear();
    clear_neighbour_calls();
    act(GameFn::ai_adjust_goal_point,
        {word(row.axis), word(row.source), word(row.immediate), word(row.code)});
    for (std::uint32_t i = 0; i < 3; ++i)
      EXPECT_PRED2(same, ship_.camera_point().component(i).get(), row.expected[i]) << i;
    EXPECT_EQ(ship_.has_camera_point().get(), row.flag);
    const std::vector<std::vector<std::uint32_t>> shot = {
        {ship_.address(), 4, kShipNotSelected | 0x2000u}};
    EXPECT_EQ(shot_requests(), row.shot ? shot : std::vector<std::vector<std::uint32_t>>{});
    EXPECT_EQ(g_service_fakes.prints, debug_lines(row.debug_line));
  }
}

TEST_F(AiFloatFieldActions, EveryShipOfTheListCountsForAPointInsideOne) {
  // The radii become 0.5 * 10 = 5 around the running ship and 0.5 * 40 = 20 around the target at x
  // = 100.
  wrf32(kNearShipFactor, 0.5f);
  ship_.size().set(10.0f);
  target_.position().set({100, 0, 0});
  target_.size().set(40.0f);
  // Removed and faded out, it still counts.
  target_.removed().set(1);
  target_.flags().set(kShipCanFade);
  target_.fade_level().set(kShipFullyFaded);
  struct Row {
    Vec3fValue point;
    bool near;
  };
  // The distance must be less than the radius: x = 81 is 19 from the target and inside, x = 80 is
  // exactly 20 away and outside. A coordinate that is not a number makes the comparison fail for
  // either ship.
  const Row rows[] = {{{0, 0, 0}, true},         {{0, 4.9f, 0}, true}, {{0, 5, 0}, false},
                      {{81, 0, 0}, true},        {{80, 0, 0}, false},  {{100, 0, -19}, true},
                      {{kQuietNaN, 0, 0}, false}};
  const std::uint32_t point = allocate(Vec3f::kBytes);
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message()
                 << row.point[0] << " " << row.point[1] << " " << row.point[2]);
    Vec3f(point).set(row.point);
    EXPECT_EQ(game_call_address(guest_address_of(GameFn::ai_point_near_ship), point) & 0xFFu,
              row.near ? 1u : 0u);
  }
  // With a null point address the answer is 0, though a ship stands at the origin.
  EXPECT_EQ(game_call_address(guest_address_of(GameFn::ai_point_near_ship), 0u) & 0xFFu, 0u);
}

// The target sources while the running ship has no target: the value 0,
// negated or not.
TEST_F(AiFloatFieldActions, WithoutATargetTheTargetSourcesGiveZero) {
  set_target(0);
  // What a read through the null target would find.
  const ShipRecord nowhere(0);
  // Code 10 would copy these into the ship, so a result of 77 or -77 instead of 0 betrays a read
  // through address 0.
  nowhere.nearest_distance().set(77.0f);
  nowhere.position().set({77, 77, 77});
  for (std::uint32_t i = 0; i < 3; ++i) nowhere.angles().angle(i).set(77);
  for (const std::int32_t source : {24, 26, -24, -26}) {
    SCOPED_TRACE(source);
    // None of the values checked below starts at 0, and the immediates are 9, so a 0 afterwards
    // was written from the source.
    ship_.nearest_distance().set(5.5f);
    ship_.position().set({1, 2, 3});
    ship_.camera_point().set({4, 5, 6});
    ship_.flight_control(1).set(50.0f);
    g_service_fakes.prints.clear();
    act(GameFn::ai_adjust_ship_value, {9, word(source), 10});
    act(GameFn::ai_adjust_position, {2, word(source), word(9.0f), 10});
    act(GameFn::ai_adjust_goal_point, {3, word(source), word(9.0f), 10});
    // Axis 12 is the offset at index 1, since the evasion axes count from 11.
    act(GameFn::ai_adjust_evasion_offset, {10, 12, word(source), 9});
    EXPECT_EQ(ship_.nearest_distance().get(), 0.0f);
    EXPECT_EQ(ship_.position().get(), (Vec3fValue{1, 0, 3}));
    EXPECT_EQ(ship_.camera_point().get(), (Vec3fValue{4, 5, 0}));
    // A missing target is not treated like a faded one: the goal is still set.
    EXPECT_EQ(ship_.has_camera_point().get(), 1);
    EXPECT_EQ(ship_.flight_control(1).get(), 0.0f);
    EXPECT_TRUE(g_service_fakes.prints.empty());
  }
}

// An entry of a case table that is none of the action's cases: the action
// continues there through the jump dispatcher and changes nothing itself.
TEST_F(AiFloatFieldActions, ACaseTableEntryThatIsNoCaseContinuesThroughTheJumpDispatcher) {
  struct Row {
    GameFn action;
    std::uint32_t table;
    std::vector<std::uint32_t> operand;
  };
  // Operation 10 is the lowest code, and each operand is chosen to lead to the first word of its
  // table, the one overwritten below.
  const Row rows[] = {
      {GameFn::ai_adjust_ship_value, 0x47E9E4, {5, 0, 10}},
      {GameFn::ai_adjust_position, 0x47EC38, {1, 0, word(5.0f), 10}},
      {GameFn::ai_adjust_goal_point, 0x47EEC0, {1, 0, word(5.0f), 10}},
      {GameFn::ai_adjust_evasion_offset, 0x47F234, {10, 11, 0, 5}},
      {GameFn::ai_adjust_system_field, 0x47F490, {3, 0, 5, 10}},
  };
  const std::uint32_t elsewhere = guest_address_of(kFakeAction);
  for (const Row& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.action));
    // The tables are restored for each row before one entry is replaced; in the other order the
    // planted address would be lost.
    poke_ai_action_cases();
    wr32(row.table, elsewhere);
    // Whole records are compared as bytes, so a change to a field that no row names shows too.
    const std::vector<std::uint8_t> ship_before = peek_bytes(ship_.address(), ShipRecord::kBytes);
    const ShipSystemSet set(ship_.systems().get());
    const std::vector<std::uint8_t> systems_before =
        peek_bytes(set.systems().get(), ShipSystem::kBytes * 20);
    clear_neighbour_calls();
    const std::uint32_t operand = act(row.action, row.operand);
    EXPECT_EQ(calls_of(kFakeAction).size(), 1u);
    // The jump leaves the arguments in place, so the code it reaches finds the same operand as its
    // first argument.
    EXPECT_EQ(calls_of(kFakeAction).at(0).arguments[0], operand);
    EXPECT_TRUE(shot_requests().empty());
    EXPECT_EQ(peek_bytes(set.systems().get(), ShipSystem::kBytes * 20), systems_before);
    // The goal point's flag is set before the code is read.
    ship_.has_camera_point().set(0);
    EXPECT_EQ(peek_bytes(ship_.address(), ShipRecord::kBytes), ship_before);
  }
}

}  // namespace
