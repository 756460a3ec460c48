// The warp action of the player's ship and the two handlers that only note
// themselves on the debug screen.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/ai_program_records.h"
#include "game/space/scene/space_scene_records.h"
#include "tests/game/space/ai/ai_action_test.h"
#include "tests/game/support/binding_checks.h"
#include "tests/game/support/shell_service_fakes.h"

namespace {

constexpr std::uint32_t kUnsupportedActionFormat = 0x4FA397;
constexpr std::uint32_t kNothingNotedFormat = 0x4FA3CD;

// Both warp routines are faked for the whole suite, so a warp ends in a recorded call whose
// arguments can be compared.
class AiWarpAction : public AiActionTest {
 protected:
  void SetUp() override {
    AiActionTest::SetUp();
    fake_neighbour(GameFn::N_dbg_warp);
    fake_neighbour(GameFn::N_dbg_warp2);
  }
};

// Operand 2 picks the second routine; the other values tried, 0, 1 and 3, all pick the first.
TEST_F(AiWarpAction, OnlyThePlayersShipInTheSceneWarpsAndTheOperandPicksTheRoutine) {
  enum class Warp { none, first, second };
  struct Row {
    std::uint8_t kind;
    std::int32_t removed;
    std::uint32_t flags;
    std::int32_t countdown;
    std::uint32_t routine;
    Warp warp;
  };
  // Each refusing row differs from a warping one in a single value, so its refusal has one cause.
  // The row with flags 0x7F still warps: these seven bits do not matter, while kShipDestroyed
  // alone is enough to stop it.
  const Row rows[] = {
      {kPlayerShipKind, 0, 0, 0, 1, Warp::first},
      {kPlayerShipKind, 0, 0, 0, 2, Warp::second},
      {kPlayerShipKind, 0, 0, 0, 0, Warp::first},
      {kPlayerShipKind, 0, 0, 0, 3, Warp::first},
      {kPlayerShipKind, 0, 0x7F, 0, 2, Warp::second},
      {5, 0, 0, 0, 1, Warp::none},
      {5, 0, 0, 0, 2, Warp::none},
      {kPlayerShipKind, 1, 0, 0, 1, Warp::none},
      {kPlayerShipKind, 0, kShipDestroyed, 0, 2, Warp::none},
      {kPlayerShipKind, 0, 0, 5820, 1, Warp::none},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message()
                 << int{row.kind} << " removed " << row.removed << " flags " << row.flags
                 << " countdown " << row.countdown << " routine " << row.routine);
    ship_.kind().set(row.kind);
    ship_.removed().set(row.removed);
    ship_.flags().set(row.flags);
    kSpaceLeaveRequest.set(row.countdown);
    // The log keeps growing over the rows, so a row is judged by what it adds to the counts taken
    // here.
    const std::size_t first_logged = log_count("warp1 "), second_logged = log_count("warp2 ");
    clear_neighbour_calls();
    act(GameFn::ai_start_warp, {row.routine});
    const std::vector<NeighbourCall> warps = calls_among({GameFn::N_dbg_warp, GameFn::N_dbg_warp2});
    if (row.warp == Warp::none) {
      EXPECT_TRUE(warps.empty());
      EXPECT_EQ(log_count("warp1 ") + log_count("warp2 "), first_logged + second_logged);
      continue;
    }
    const GameFn routine = row.warp == Warp::first ? GameFn::N_dbg_warp : GameFn::N_dbg_warp2;
    // An assertion, because the lines below read warps[0], which an empty list does not have.
    ASSERT_EQ(warps.size(), 1u);
    EXPECT_EQ(warps[0].function, routine);
    EXPECT_EQ(warps[0].arguments[0], ship_.address());
    // The runtime's replacement saw it on its way.
    EXPECT_EQ(log_count("warp1 "), first_logged + (row.warp == Warp::first ? 1 : 0));
    EXPECT_EQ(log_count("warp2 "), second_logged + (row.warp == Warp::second ? 1 : 0));
  }
  EXPECT_TRUE(g_service_fakes.prints.empty());
}

// The unsupported action prints its line with the trace off as well, the noted one only with it
// on. With both printed, the lines follow the order of the calls.
TEST_F(AiWarpAction, TheNotingHandlersWriteTheirLinesAndNeverHoldAsConditions) {
  for (const std::uint32_t trace : {0u, 1u}) {
    SCOPED_TRACE(trace);
    AiInterpreterState::trace.set(trace);
    g_service_fakes.prints.clear();
    act(GameFn::ai_unsupported, {1});
    act(GameFn::ai_do_nothing_noted, {1});
    const std::vector<std::uint32_t> expected =
        trace != 0 ? std::vector<std::uint32_t>{kUnsupportedActionFormat, kNothingNotedFormat}
                   : std::vector<std::uint32_t>{kUnsupportedActionFormat};
    EXPECT_EQ(printed_formats(), expected);
  }
  // These are action handlers put in the place of a condition. Their answer has to be false
  // whatever the operand holds, the same as for the conditions that never hold.
  for (const GameFn handler :
       {GameFn::ai_unsupported, GameFn::ai_do_nothing_noted, GameFn::ai_do_nothing_noted_2}) {
    SCOPED_TRACE(static_cast<int>(handler));
    EXPECT_FALSE(holds(handler, {1}));
    EXPECT_FALSE(holds(handler, {0xFFFFFFFF, 1}));
  }
}

}  // namespace
