// The selected ship: what selection refuses, what it changes, stepping
// through the slots both ways, giving up, and the per-kind count test.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/space/scene/panel_records.h"
#include "game/space/startup/ship_selection.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/space_test.h"

namespace {

// Fixture with four ships: the player's, added first and so in slot 0, and three others of kind 1
// in slots 1 to 3. The tests name ships by these slot numbers, with others_[i] in slot i + 1, so
// adding a ship earlier would change what they check.
class ShipSelection : public SpaceTest {
 protected:
  void SetUp() override {
    SpaceTest::SetUp();
    fake_neighbour(GameFn::ship_info_panels_update);
    // Giving up a selection writes to the bitmaps of a panel record, so the records need guest
    // memory behind them.
    mode7_screen().info_items().set(allocate(2 * ShipInfoPanel::kBytes));
    player_ = add_ship({.kind = kPlayerShipKind});
    for (int i = 0; i < 3; ++i) others_.push_back(add_ship({.kind = 1}));
  }
  static std::uint32_t select(std::uint32_t slot) {
    return game_call<GameFn::ship_select>(slot);
  }
  static std::uint32_t select_next(std::int32_t step) {
    return game_call<GameFn::ship_select_next>(step);
  }
  // The slot of the selected ship.
  static std::int32_t selected_slot() { return ship_list().selected_index().get(); }

  ShipRecord player_{0};
  std::vector<ShipRecord> others_;
};

// The refused slots cover different reasons: 0 holds the player's ship, 2 a removed one, 3 a fully
// faded one, 4 and 8 lie past the four ships, and 0xFFFFFFFF is -1 as a signed slot. A refusal
// answers 0 and leaves the selected ship, its index, its mark and the player's target alone.
TEST_F(ShipSelection, RefusedSlotsKeepTheSelectionAsItWas) {
  ASSERT_EQ(select(1), others_[0].address());
  others_[1].removed().set(1);
  others_[2].flags().set(kShipCanFade);
  others_[2].fade_level().set(kShipFullyFaded);
  // Drops the calls made by the successful selection above, so that the last check sees only those
  // of the refusals.
  clear_neighbour_calls();
  for (const std::uint32_t slot : {0u, 2u, 3u, 4u, 8u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(slot);
    EXPECT_EQ(select(slot), 0u);
    EXPECT_EQ(ship_list().selected().get(), others_[0].address());
    EXPECT_EQ(selected_slot(), 1);
    EXPECT_EQ(player_.target().get(), others_[0].address());
    EXPECT_EQ(others_[0].selection().get(), kShipSelected);
  }
  EXPECT_TRUE(calls_of(GameFn::ship_info_panels_update).empty());
}

TEST_F(ShipSelection, SelectingAShipMovesTheMarkAndThePlayersTarget) {
  ASSERT_EQ(select(1), others_[0].address());
  EXPECT_EQ(select(2), others_[1].address());
  EXPECT_EQ(others_[0].selection().get(), kShipNotSelected);
  EXPECT_EQ(others_[1].selection().get(), kShipSelected);
  EXPECT_EQ(player_.target().get(), others_[1].address());
  // The player's ship carries a mark of its own, which a change of selection must not overwrite.
  EXPECT_EQ(player_.selection().get(), kShipIsPlayer);

  // The selected ship again: still selected, the panels updated once more.
  clear_neighbour_calls();
  EXPECT_EQ(select(2), others_[1].address());
  EXPECT_EQ(others_[1].selection().get(), kShipSelected);
  ASSERT_EQ(calls_of(GameFn::ship_info_panels_update).size(), 1u);
  EXPECT_EQ(calls_of(GameFn::ship_info_panels_update)[0].arguments[0], others_[1].address());
}

// Forward from 3 the step comes to slot 0, where the player's ship is refused, and the search goes
// on to 1. Backward from 1 it passes 0 and comes round to 3.
TEST_F(ShipSelection, SteppingWrapsPastThePlayersSlotBothWays) {
  ASSERT_EQ(select(1), others_[0].address());
  std::vector<std::int32_t> forward;
  for (int i = 0; i < 3; ++i) {
    EXPECT_NE(select_next(1), 0u);
    forward.push_back(selected_slot());
  }
  EXPECT_EQ(forward, (std::vector<std::int32_t>{2, 3, 1}));
  EXPECT_EQ(select_next(-1), others_[2].address());
  EXPECT_EQ(selected_slot(), 3);
  EXPECT_EQ(select_next(-1), others_[1].address());
}

// Giving up clears the selected address and the panel's bitmaps and asks for a redraw, but the
// ship selected last keeps its mark and stays the player's target.
TEST_F(ShipSelection, WithNothingToSelectTheAttemptsEndAndClearTheSelection) {
  ASSERT_EQ(select(1), others_[0].address());
  for (const ShipRecord& ship : others_) ship.removed().set(1);
  const ShipInfoPanel panel(mode7_screen().info_items().get());
  panel.left_bitmap().set(0x1234);
  panel.right_bitmap().set(0x5678);

  EXPECT_EQ(select_next(1), 0u);

  EXPECT_EQ(ship_list().selected().get(), 0u);
  EXPECT_EQ(others_[0].selection().get(), kShipSelected);
  EXPECT_EQ(player_.target().get(), others_[0].address());
  EXPECT_EQ(panel.left_bitmap().get(), 0u);
  EXPECT_EQ(panel.right_bitmap().get(), 0u);
  EXPECT_EQ(SpaceFrameState::redraw_request.get(), 1);
}

TEST_F(ShipSelection, NineAttemptsVisitTheSlotsAndTheIndexPastTheLastStepping) {
  struct Case {
    std::int32_t step;
    std::vector<std::uint32_t> tried;
  };
  // Stepping back from slot 0 lands on the index past the last ship first,
  // which costs an attempt and selects nothing.
  const std::vector<Case> cases = {{1, {2, 3, 0, 1, 2, 3, 0, 1, 2}},
                                   {-1, {0, 3, 2, 1, 0, 3, 2}}};
  // The fake records each attempt and hands it on to the real routine, so refusals take their
  // normal course while the order of the slots can be read back.
  fake_neighbour(GameFn::ship_select, [](const RecordedCall& call) {
    return ship_select(call.arguments[0]);
  });
  for (const ShipRecord& ship : others_) ship.removed().set(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    // Both cases start from slot 1, because the attempts of the case before have moved the index.
    ship_list().selected_index().set(1);
    clear_neighbour_calls();
    EXPECT_EQ(select_next(c.step), 0u);
    std::vector<std::uint32_t> tried;
    for (const NeighbourCall& call : calls_of(GameFn::ship_select))
      tried.push_back(call.arguments[0]);
    // Backward from 1 the nine attempts are 0, 4, 3, 2, 1, 0, 4, 3, 2. The two at index 4 never
    // reach ship_select, which leaves seven recorded calls.
    EXPECT_EQ(tried, c.tried);
  }
}

TEST_F(ShipSelection, AnEmptyListGivesUp) {
  ship_list().count().set(0);
  for (const std::int32_t step : {1, -1}) EXPECT_EQ(select_next(step), 0u);
  EXPECT_EQ(ship_list().selected().get(), 0u);
}

TEST_F(ShipSelection, TheKindCountExceedsOneFromTwoOn) {
  const std::vector<std::pair<std::int32_t, std::uint32_t>> cases = {
      {-1, 0}, {0, 0}, {1, 0}, {2, 1}, {7, 1}};
  for (const auto& [count, answer] : cases) {
    SCOPED_TRACE(count);
    ship_kind_count(4).set(count);
    // Only the low byte of the result holds the answer. A count of -1 answers 0, so the comparison
    // is signed.
    EXPECT_EQ(game_call<GameFn::ship_kind_count_exceeds_one>(4) & 0xFF, answer);
  }
}

}  // namespace
