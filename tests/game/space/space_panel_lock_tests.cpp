/*
 * Checks how the space panels are locked and unlocked, and what the fade reset does to the screen.
 * The fixture replaces the routines of the mode 7 and mode 9 screens, and the drawing, palette and
 * sound routines, with recording fakes. A test sets the guest globals, runs the game functions,
 * and checks the recorded calls and the globals left behind. Globals and record carry over within
 * a test, so a step that counts only its own calls has to clear the record first.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/space/scene/space_scene_records.h"
#include "tests/game/support/space_test.h"

namespace {

class SpacePanelLock : public SpaceTest {
 protected:
  // The base goes first because it builds the scene that the rest works on. The hold is cleared
  // because a held lock makes both routines do nothing.
  void SetUp() override {
    SpaceTest::SetUp();
    for (const GameFn routine : kScreenRoutines) fake_neighbour(routine);
    for (const GameFn routine : kResetRoutines) fake_neighbour(routine);
    kPanelLockHold.set(0);
  }

  // Leaves out the calls of the reset routines. The names repeat kScreenRoutines, so a routine
  // added there has to be added here to be seen.
  std::vector<NeighbourCall> screen_routine_calls() const {
    return calls_among({GameFn::mode7_lock_panels, GameFn::mode9_lock_panels,
                        GameFn::mode7_unlock_panels, GameFn::mode9_unlock_panels});
  }

  static std::vector<GameFn> functions_of(const std::vector<NeighbourCall>& calls) {
    std::vector<GameFn> functions;
    for (const NeighbourCall& call : calls) functions.push_back(call.function);
    return functions;
  }

  // Keeps the leading words, so that a comparison covers just those a test names. The count must
  // not exceed the words recorded, or the iterator runs past the end.
  static std::vector<std::uint32_t> first_words(const NeighbourCall& call, std::size_t count) {
    return {call.arguments.begin(), call.arguments.begin() + static_cast<std::ptrdiff_t>(count)};
  }

  static constexpr GameFn kScreenRoutines[] = {GameFn::mode7_lock_panels,
                                               GameFn::mode9_lock_panels,
                                               GameFn::mode7_unlock_panels,
                                               GameFn::mode9_unlock_panels};
  static constexpr GameFn kResetRoutines[] = {GameFn::sound_set_master_volume,
                                              GameFn::clear_screen,
                                              GameFn::apply_palette_resource,
                                              GameFn::fill_screen_rect, GameFn::mark_rect_dirty};
};

TEST_F(SpacePanelLock, EachRoutineCallsTheRoutinesOfTheScreensThatAreUp) {
  struct Case {
    std::uint8_t screens;
    std::vector<GameFn> locks, unlocks;
  };
  // The cases cover both flag bits in every combination. With both set, mode 7 has to come before
  // mode 9, in the lock and in the unlock.
  const Case cases[] = {
      {0, {}, {}},
      {kSpaceSceneSetUp, {GameFn::mode7_lock_panels}, {GameFn::mode7_unlock_panels}},
      {kMode9SetUp, {GameFn::mode9_lock_panels}, {GameFn::mode9_unlock_panels}},
      {kSpaceSceneSetUp | kMode9SetUp,
       {GameFn::mode7_lock_panels, GameFn::mode9_lock_panels},
       {GameFn::mode7_unlock_panels, GameFn::mode9_unlock_panels}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.screens));
    kSpaceScreenFlags.set(c.screens);
    kSpacePanelsLocked.set(0);
    SpaceFrameState::redraw_request.set(0);
    clear_neighbour_calls();

    game_call<GameFn::space_lock_panels>();
    EXPECT_EQ(functions_of(screen_routine_calls()), c.locks);
    // This holds for the case without a screen too: no routine is called, yet the panels count as
    // locked.
    EXPECT_EQ(kSpacePanelsLocked.get(), 1);
    EXPECT_EQ(SpaceFrameState::redraw_request.get(), 0);
    clear_neighbour_calls();

    game_call<GameFn::space_unlock_panels>();
    EXPECT_EQ(functions_of(screen_routine_calls()), c.unlocks);
    EXPECT_EQ(kSpacePanelsLocked.get(), 0);
    EXPECT_EQ(SpaceFrameState::redraw_request.get(), 1);
  }
}

// The request depends on the flag before the call, not on which routine runs. Unlocking or locking
// from 0 leaves it at 0, while a second lock, from 1, raises it although the flag stays at 1.
TEST_F(SpacePanelLock, OnlyAChangeFromLockedAsksForAFullRedraw) {
  kSpaceScreenFlags.set(0);
  kSpacePanelsLocked.set(0);
  SpaceFrameState::redraw_request.set(0);
  game_call<GameFn::space_unlock_panels>();
  EXPECT_EQ(SpaceFrameState::redraw_request.get(), 0);
  EXPECT_EQ(kSpacePanelsLocked.get(), 0);

  game_call<GameFn::space_lock_panels>();
  EXPECT_EQ(SpaceFrameState::redraw_request.get(), 0);
  game_call<GameFn::space_lock_panels>();
  EXPECT_EQ(SpaceFrameState::redraw_request.get(), 1);
  EXPECT_EQ(kSpacePanelsLocked.get(), 1);
}

TEST_F(SpacePanelLock, TheMode7RoutineMayTakeDownTheMode9Screen) {
  kSpaceScreenFlags.set(kSpaceSceneSetUp | kMode9SetUp);
  // This fake replaces the one from SetUp and clears mode 9's flag while the lock is under way.
  // The flags therefore have to be read again after the mode 7 call; a copy taken at the start
  // would still lead to mode9_lock_panels.
  fake_neighbour(GameFn::mode7_lock_panels, [](const NeighbourCall&) {
    kSpaceScreenFlags.set(kSpaceSceneSetUp);
    return 0u;
  });
  game_call<GameFn::space_lock_panels>();
  EXPECT_EQ(functions_of(screen_routine_calls()),
            std::vector<GameFn>{GameFn::mode7_lock_panels});
}

TEST_F(SpacePanelLock, WhileHeldNeitherRoutineChangesAnything) {
  kSpaceScreenFlags.set(kSpaceSceneSetUp | kMode9SetUp);
  kPanelLockHold.set(1);
  // Both start values are needed. If the hold were ignored at 0, the lock and the unlock would
  // cancel out in the flag, and the redraw request would give it away.
  for (const std::int32_t locked : {0, 1}) {
    kSpacePanelsLocked.set(locked);
    SpaceFrameState::redraw_request.set(0);
    game_call<GameFn::space_lock_panels>();
    game_call<GameFn::space_unlock_panels>();
    EXPECT_EQ(kSpacePanelsLocked.get(), locked);
    EXPECT_EQ(SpaceFrameState::redraw_request.get(), 0);
  }
  EXPECT_EQ(screen_routine_calls(), std::vector<NeighbourCall>{});
}

TEST_F(SpacePanelLock, TwoShipsWhoseSecondIsOfKind8NeverLockButUnlock) {
  kSpaceScreenFlags.set(kSpaceSceneSetUp);
  add_ship({.kind = kPlayerShipKind});
  const ShipRecord second = add_ship({.kind = 8});
  game_call<GameFn::space_lock_panels>();
  EXPECT_EQ(kSpacePanelsLocked.get(), 0);
  EXPECT_EQ(screen_routine_calls(), std::vector<NeighbourCall>{});

  // Any other kind, or a third ship, locks.
  second.kind().set(7);
  game_call<GameFn::space_lock_panels>();
  EXPECT_EQ(kSpacePanelsLocked.get(), 1);
  // Kind 8 is back in the second slot, but there are now three ships, and that alone is enough to
  // lock.
  second.kind().set(8);
  add_ship({.kind = 8});
  kSpacePanelsLocked.set(0);
  game_call<GameFn::space_lock_panels>();
  EXPECT_EQ(kSpacePanelsLocked.get(), 1);

  // This brings back the state in which a lock is refused, to show that the unlock goes ahead
  // regardless.
  ship_list().count().set(2);
  game_call<GameFn::space_unlock_panels>();
  EXPECT_EQ(kSpacePanelsLocked.get(), 0);
  // The record was not cleared in this test, so it shows the lock for kind 7, the lock with three
  // ships and the unlock, and nothing from the refused first call.
  EXPECT_EQ(functions_of(screen_routine_calls()),
            (std::vector<GameFn>{GameFn::mode7_lock_panels, GameFn::mode7_lock_panels,
                                 GameFn::mode7_unlock_panels}));
}

TEST_F(SpacePanelLock, TheResetAppliesTheScreensPaletteAndRedrawsTheWholeFrame) {
  kSpaceViewLayout.left().set(10);
  kSpaceViewLayout.top().set(20);
  // Right and bottom lie one past the last pixel: 630 and 300 become 629 and 299 in the calls
  // expected below.
  kSpaceViewLayout.right().set(630);
  kSpaceViewLayout.bottom().set(300);
  const NeighbourCall volume{GameFn::sound_set_master_volume, {0x7FFF}};
  const NeighbourCall clear{GameFn::clear_screen, {0}};
  // The corners are inclusive, so 0 to 639 and 0 to 479 cover 640 by 480 pixels.
  const NeighbourCall whole_frame{GameFn::mark_rect_dirty, {0, 0, 639, 479}};
  struct Case {
    std::int32_t screen;
    // The calls expected after the clear and before the whole frame is marked; screen 0 has none.
    std::vector<NeighbourCall> between;
  };
  const Case cases[] = {
      {9, {{GameFn::apply_palette_resource, {0x4F8F0A, 0x21}}}},
      {7,
       {{GameFn::apply_palette_resource, {0x4F8F15, 0x21}},
        {GameFn::fill_screen_rect, {10, 20, 629, 299, 0}},
        {GameFn::mark_rect_dirty, {10, 20, 629, 299}}}},
      {0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen);
    kCurrentSpaceScreen.set(c.screen);
    SpaceFrameState::redraw_request.set(0);
    clear_neighbour_calls();
    game_call<GameFn::space_screen_fade_reset>();

    std::vector<NeighbourCall> expected = {volume, clear};
    expected.insert(expected.end(), c.between.begin(), c.between.end());
    expected.push_back(whole_frame);
    const std::vector<NeighbourCall>& calls = neighbour_calls();
    ASSERT_EQ(calls.size(), expected.size());
    for (std::size_t i = 0; i < calls.size(); ++i) {
      EXPECT_EQ(calls[i].function, expected[i].function) << i;
      EXPECT_EQ(first_words(calls[i], expected[i].arguments.size()), expected[i].arguments) << i;
    }
    EXPECT_EQ(SpaceFrameState::redraw_request.get(), 1);
  }
}

}  // namespace
