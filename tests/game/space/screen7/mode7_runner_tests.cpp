// One visit to the mode-7 screen through its runner, with the set-up, the
// frame loop and the tear-down faked.
#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <functional>
#include <vector>

#include "game/binding/game_function.h"
#include "game/space/scene/panel_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/space/screen7/screen7_test.h"

namespace {

// Runs the real runner against recorded fakes. A test sets the state before the visit, may act
// from within the frame loop, and then reads the recorded calls and the state left behind.
class Mode7Runner : public Screen7Test {
 protected:
  void SetUp() override {
    Screen7Test::SetUp();
    fake_all(kRunnerNeighbours);
    // The weapons view's two launcher gauges, elements 43 and 44.
    const SpacePanel weapons = mode7_screen().panel(1);
    // The array has to reach index 44, hence 45 elements. Only the two gauges get items, the ones
    // whose values the runner sets when the computer takes over.
    weapons.elements().set(allocate(PanelElement::kBytes * 45));
    for (const std::uint32_t element : {43u, 44u})
      panel_element(weapons, element).item().set(allocate(GaugeItem::kBytes));
    // A recognisable address that the refresh test looks for as the argument of the call.
    mode7_screen().toggle_item().set(0x5A5A00);
    player_ = add_ship({.kind = kPlayerShipKind});
  }

  // The frame loop does `during` when it runs.
  void on_frame_loop(std::function<void()> during) {
    // The action is captured by value because the fake is called long after this function has
    // returned.
    fake_neighbour(GameFn::space_frame_loop, [during](const RecordedCall&) {
      during();
      return 0u;
    });
  }

  // The answer is the next mode. A frame loop that does not choose one leaves the 7 that the
  // runner stored before entering it.
  static std::int32_t run() {
    return static_cast<std::int32_t>(game_call<GameFn::run_space_mode7>());
  }

  static GaugeItem launcher_gauge(std::uint32_t element) {
    return GaugeItem(panel_element(mode7_screen().panel(1), element).item().get());
  }

  ShipRecord player_{0};
};

// The option is compared with the one seen on the last visit. After a change, 0 switches computer
// control on, 1 and 2 switch it off and 3 leaves it as it was. The new option is remembered in
// each case.
TEST_F(Mode7Runner, TheComputerControlByteFollowsTheOptionOnlyWhenItChanged) {
  const struct {
    std::int32_t last_seen, option;
    std::uint8_t before, after;
  } cases[] = {
      {0, 0, 0, 0}, {2, 2, 1, 1},  // unchanged: the player's choice stays
      {2, 0, 0, 1}, {0, 1, 1, 0}, {0, 2, 1, 0},
      {0, 3, 1, 1}, {0, 3, 0, 0},  // another value leaves the byte
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.last_seen << " -> " << c.option);
    kMode7LastOption.set(c.last_seen);
    kComputerControlOption.set(c.option);
    mode7_screen().computer_control().set(c.before);
    run();
    EXPECT_EQ(mode7_screen().computer_control().get(), c.after);
    EXPECT_EQ(kMode7LastOption.get(), c.option);
  }
}

TEST_F(Mode7Runner, TheLastShipOfTwoOrMoreIsSelected) {
  // The list is only added to between rounds, so the counts have to rise. SetUp has already put
  // the player's ship in it.
  for (const std::uint32_t ships : {1u, 2u, 3u}) {
    SCOPED_TRACE(ships);
    while (ship_list().count().get() < ships) add_ship({.kind = 5});
    clear_neighbour_calls();
    run();
    const std::vector<NeighbourCall> selections = calls_of(GameFn::ship_select);
    if (ships < 2) {
      EXPECT_TRUE(selections.empty());
    } else {
      ASSERT_EQ(selections.size(), 1u);
      // Ships are selected by index from 0, so with three ships the argument is 2.
      EXPECT_EQ(selections[0].arguments[0], ships - 1);
    }
  }
}

TEST_F(Mode7Runner, WithoutAShipListNoShipIsSelectedAndTheCameraHasNoSubject) {
  kShipListPointer.set(0);
  // Computer control is on, so only the missing list can keep the takeover from happening.
  mode7_screen().computer_control().set(1);
  EXPECT_EQ(run(), 7);
  EXPECT_TRUE(calls_of(GameFn::ship_select).empty());
  EXPECT_TRUE(calls_of(GameFn::ship_apply_group7_state).empty());
  EXPECT_EQ(calls_of(GameFn::camera_force_shot)[0].arguments[0], 0u);
}

// The ships after the player's decide: one of them without the bystander flag is enough for the
// takeover, whichever of the two it is.
TEST_F(Mode7Runner, ComputerControlTakesOverOnlyWithAShipThatIsNoBystander) {
  const auto run_with = [&](std::uint32_t second_flags, std::uint32_t third_flags,
                            std::int32_t profile = 1) {
    // A new list for each run keeps the ships of the run before from counting.
    kShipListPointer.set(allocate(ShipList::kBytes));
    player_ = add_ship({.kind = kPlayerShipKind});
    add_ship({.kind = 5, .flags = second_flags});
    add_ship({.kind = 6, .flags = third_flags});
    // The gauges at 7 and the category at 1 are values that the takeover has to change, so a run
    // without one can be told apart.
    for (const std::uint32_t element : {43u, 44u}) launcher_gauge(element).second_value().set(7);
    kCategory12On.set(1);
    kCurrentSystemProfile.set(profile);
    mode7_screen().computer_control().set(1);
    clear_neighbour_calls();
    run();
  };
  // The list is in the order in which the calls have to come, and it is compared as a sequence.
  const std::vector<GameFn> takeover = {
      GameFn::ship_apply_group7_state, GameFn::mode7_toggle_groups_1_2_entry,
      GameFn::mode7_panel_reset_values, GameFn::ship_select_system_profile};
  // Picks the takeover's calls out of the visit's many others without changing their order.
  const auto takeover_calls = [&] {
    std::vector<GameFn> seen;
    for (const NeighbourCall& call : neighbour_calls())
      if (std::find(takeover.begin(), takeover.end(), call.function) != takeover.end())
        seen.push_back(call.function);
    return seen;
  };

  // A bystander that is also destroyed is still a bystander, so nothing is taken over and both
  // marks keep their values.
  run_with(kShipBystander, kShipBystander | kShipDestroyed);
  EXPECT_TRUE(takeover_calls().empty());
  EXPECT_EQ(kCategory12On.get(), 1);
  EXPECT_EQ(launcher_gauge(43).second_value().get(), 7);

  run_with(kShipBystander, 0);
  EXPECT_EQ(takeover_calls(), takeover);
  EXPECT_EQ(calls_of(GameFn::ship_select_system_profile)[0].arguments[0], 4u);
  EXPECT_EQ(kCategory12On.get(), 0);
  // The runner fills both launcher gauges to 100 itself, as the neighbours that could do it are
  // fakes.
  EXPECT_EQ(launcher_gauge(43).second_value().get(), 100);
  EXPECT_EQ(launcher_gauge(44).second_value().get(), 100);

  // Already on profile 4: no selection.
  run_with(0, kShipBystander, 4);
  EXPECT_TRUE(calls_of(GameFn::ship_select_system_profile).empty());
}

TEST_F(Mode7Runner, AVisitRestoresTheScreenStateInOrderAroundTheFrameLoop) {
  // These values come back as arguments of the expected calls: category 12 as 1, category 7 as 0
  // and the profile as 3.
  kSpacePanelsLocked.set(1);
  kCategory12On.set(1);
  kCategory7On.set(0);
  kCurrentSystemProfile.set(3);
  const ShipRecord other = add_ship({.kind = 5});
  // The target search gives the player's ship a target: it becomes the
  // list's selected ship.
  fake_neighbour(GameFn::ship_find_target, [&](const RecordedCall&) {
    player_.target().set(other.address());
    return 0u;
  });
  // Both start with values the visit cannot use. The runner has to clear the leave flag and store
  // mode 7 before the loop starts, which the loop's fake checks.
  SpaceFrameState::leave.set(1);
  kSpaceNextMode.set(0);
  on_frame_loop([] {
    EXPECT_EQ(kSpaceNextMode.get(), 7);
    EXPECT_EQ(SpaceFrameState::leave.get(), 0);
    // The mode chosen within the loop becomes the runner's answer and, after the tear-down, the
    // current screen.
    kSpaceNextMode.set(254);
  });

  EXPECT_EQ(run(), 254);

  // The order is part of the check: set-up first, then the panel lock, the selection and the
  // camera, then the categories and the profile, and the target search last before the loop.
  const std::vector<NeighbourCall> expected = {
      {GameFn::space_setup, {}},
      {GameFn::camera_clear_forced_shot, {}},
      {GameFn::space_lock_panels, {}},
      {GameFn::ship_select, {1}},
      {GameFn::space_post_ship_texts, {}},
      {GameFn::camera_follow_selected_ship, {}},
      {GameFn::camera_force_shot, {player_.address(), 0}},
      {GameFn::mode7_toggle_groups_1_2, {1}},
      {GameFn::mode7_toggle_group7_systems, {0}},
      {GameFn::ship_select_system_profile_click, {3}},
      {GameFn::ship_find_target, {player_.address()}},
      {GameFn::space_frame_loop, {}},
      {GameFn::space_teardown, {}},
      {GameFn::palette_cycle_noop, {}},
  };
  std::vector<NeighbourCall> seen;
  for (NeighbourCall call : neighbour_calls()) {
    // The refresh of the toggle has a test of its own and would only clutter this sequence.
    if (call.function == GameFn::mode7_refresh_control_toggle) continue;
    const std::size_t arity = [&]() -> std::size_t {
      for (const NeighbourCall& e : expected)
        if (e.function == call.function) return e.arguments.size();
      // A call that is not expected stays in the list with no arguments, so the comparison below
      // still fails on it.
      return 0;
    }();
    // Recorded calls may carry more arguments than the function takes, so they are cut to the
    // number expected.
    call.arguments.resize(arity);
    seen.push_back(call);
  }
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(ship_list().selected().get(), other.address());
  EXPECT_EQ(kCurrentSpaceScreen.get(), 254);
}

TEST_F(Mode7Runner, TheControlToggleIsRefreshedTwiceOnlyOnASetUpScreen) {
  // The field is inverted: 0 stands for a screen that is set up.
  for (const std::uint32_t not_set_up : {0u, 1u}) {
    mode7_screen().not_set_up().set(not_set_up);
    clear_neighbour_calls();
    run();
    const std::vector<NeighbourCall> refreshes = calls_of(GameFn::mode7_refresh_control_toggle);
    EXPECT_EQ(refreshes.size(), not_set_up == 0 ? 2u : 0u);
    for (const NeighbourCall& call : refreshes) EXPECT_EQ(call.arguments[0], 0x5A5A00u);
  }
}

TEST_F(Mode7Runner, UnlockedPanelsStayUnlocked) {
  kSpacePanelsLocked.set(0);
  run();
  EXPECT_EQ(calls_of(GameFn::space_unlock_panels).size(), 1u);
  EXPECT_TRUE(calls_of(GameFn::space_lock_panels).empty());
}

TEST_F(Mode7Runner, HowTheVisitEndsDependsOnWhereItWasEnteredFrom) {
  // With flag 0x02 a visit that goes on to mode 9 tears nothing down and leaves the current screen
  // at 7. Going elsewhere, or entering without that flag, tears the screen down. Flag 0x01 without
  // 0x02 adds the mode-9 tear-down.
  const struct {
    std::uint8_t flags;
    std::int32_t next_mode;
    std::int32_t result;
    bool torn_down, mode9_torn_down;
  } cases[] = {
      {0x02 | 0x04, 9, 9, false, false},  // back to the mode-9 loop that entered it
      {0x02 | 0x01, 9, 9, false, false},
      {0x02, 255, 255, true, false},      // leaving space from the nested screen
      {0x00, 9, 9, true, false},          // the main loop's visit going to mode 9
      {0x01, 0, 0, true, true},           // a mode-9 screen set up inside this visit
      {0x00, 510, 510, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int{c.flags} << " " << c.next_mode);
    kSpaceScreenFlags.set(c.flags);
    // Put back for each case, because a visit that tears down stores its next mode here.
    kCurrentSpaceScreen.set(7);
    on_frame_loop([&] { kSpaceNextMode.set(c.next_mode); });
    clear_neighbour_calls();
    EXPECT_EQ(run(), c.result);
    EXPECT_EQ(calls_of(GameFn::space_teardown).size(), c.torn_down ? 1u : 0u);
    EXPECT_EQ(calls_of(GameFn::space_mode9_teardown).size(), c.mode9_torn_down ? 1u : 0u);
    EXPECT_EQ(kCurrentSpaceScreen.get(), c.torn_down ? c.next_mode : 7);
  }
}

}  // namespace
