// The mode-9 screen's record, its set-up and release, and the runner: which
// visit ends how, and how the computer-control option reaches the screen.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "game/binding/game_function.h"
#include "game/space/scene/space_scene_records.h"
#include "tests/game/support/space_test.h"

namespace {

// Follows the mode-9 screen's record from allocation through set-up, a visit and teardown to its
// release. The tests work on guest globals that the real code reads and writes: the record
// pointer, the screen flags, the next mode and the computer-control option. Set-up and teardown
// run over recorded neighbours so that the order of their steps can be compared. The runner is
// tested with those two faked as well, and its faked frame loop writes the flags and next mode
// that decide how the visit ends. The constants here are the assertion failures that the fatal
// paths must report.
constexpr AssertionFailure kNoMemoryForMode9Record{0x4F7788, 0x4F775C, 0x4F77A1,
                                                   0x4F778C, 326,      0x4F77C5};
constexpr AssertionFailure kNoMode9RecordAtSetUp{0x4F7830, 0x4F7807, 0x4F7849,
                                                 0x4F7834, 374,      0x4F786D};
constexpr AssertionFailure kMode9PanelsNotBuilt{0x4F789A, 0x4F7896, 0x4F78B3,
                                                0x4F789E, 377,      0x4F78D7};

// Adds nothing to the base fixture but a suite name; the start-up and shutdown under test run for
// real.
class Mode9Record : public SpaceTest {};

TEST_F(Mode9Record, StartUpMakesARecordNotSetUpWithControlFromTheOption) {
  struct Case {
    std::int32_t option;
    std::uint8_t control;
  };
  // Of the options tried, just 2 clears the control byte. Option 3 lies outside the known values
  // and still yields 1, unlike in the runner, which ignores such a value.
  for (const Case c : {Case{0, 1}, Case{1, 1}, Case{2, 0}, Case{3, 1}}) {
    SCOPED_TRACE(c.option);
    kComputerControlOption.set(c.option);
    // The allocation log grows with each case, so the check is relative to its size before the
    // call.
    const std::size_t allocations = g_shell_fakes.allocs.size();
    const Mode9Screen record(game_call<GameFn::space_mode9_startup>());
    ASSERT_NE(record.address(), 0u);
    ASSERT_EQ(g_shell_fakes.allocs.size(), allocations + 1);
    EXPECT_EQ(g_shell_fakes.allocs.back(), (AllocCall{204, 0x4F7755, 0x4F7740, 323}));
    EXPECT_EQ(record.not_set_up().get(), 1);
    EXPECT_EQ(record.bitmap_table().get(), 0u);
    EXPECT_EQ(record.computer_control().get(), c.control);
    // Bytes 136 to 155 of the new record must be cleared by start-up.
    EXPECT_EQ(peek_bytes(record.address() + 136, 20), std::vector<std::uint8_t>(20, 0));
  }
}

TEST_F(Mode9Record, StartUpWithoutMemoryEndsTheGame) {
  // The expected failure is armed before the call and compared after the game has ended, and the
  // constant must be the same in both places.
  arm_assertion(kNoMemoryForMode9Record);
  g_shell_fakes.alloc_fails = true;
  expect_game_end([] { game_call<GameFn::space_mode9_startup>(); });
  expect_assertion(kNoMemoryForMode9Record);
}

TEST_F(Mode9Record, ShutdownFreesTheRecordOnce) {
  // Read before the shutdown, which zeroes the pointer; the address is needed to check what was
  // freed.
  const std::uint32_t record = kMode9ScreenPointer.get();
  EXPECT_EQ(game_call<GameFn::space_mode9_shutdown>(), 1u);
  EXPECT_EQ(kMode9ScreenPointer.get(), 0u);
  EXPECT_EQ(g_shell_fakes.frees, (std::vector<FreeCall>{{record, 0x4F78E6, 419}}));
  // With the pointer already zero, shutdown returns 0 and frees nothing, so calling it again does
  // no harm.
  EXPECT_EQ(game_call<GameFn::space_mode9_shutdown>(), 0u);
  EXPECT_EQ(g_shell_fakes.frees.size(), 1u);
}

class Mode9SetUp : public SpaceTest {
 protected:
  void SetUp() override {
    SpaceTest::SetUp();
    // Faked outside the step recorder, so the build is counted but its place among the other steps
    // is not checked. The result 1 has a non-zero low byte, which set-up takes as success.
    fake_neighbour(GameFn::mode9_build_panels, 1);
    // The number beside each function is how many arguments are recorded, so that a recorded call
    // can equal an expected one with exactly that list.
    for (const auto& [neighbour, arity] :
         {std::pair{GameFn::mouse_input_init, 1u}, {GameFn::apply_palette_resource, 2u},
          {GameFn::mark_rect_dirty, 4u}, {GameFn::N_hr_flush, 0u},
          {GameFn::ship_setup_systems, 1u}, {GameFn::mouse_wait_released, 1u},
          {GameFn::mode9_free_panels, 0u}, {GameFn::ship_clear_systems, 1u}})
      steps_.fake(neighbour, arity);
  }

  GameCallRecorder steps_;
};

TEST_F(Mode9SetUp, SetUpReadiesTheScreenAndTeardownReleasesIt) {
  // Starts held, so the zero found later must have been written by set-up.
  kPanelLockHold.set(1);
  kSpaceScreenFlags.set(kSpaceSceneSetUp | kMode7FromMode9);
  const Mode9Screen record = mode9_screen();
  // The mouse record is embedded in the screen record, four bytes from its start.
  const std::uint32_t mouse = record.address() + 4;
  const std::uint32_t systems = kPlayerShipSystemsPointer.get();

  EXPECT_EQ(game_call<GameFn::space_mode9_setup>(), 1u);
  EXPECT_EQ(calls_of(GameFn::mode9_build_panels).size(), 1u);
  EXPECT_EQ(steps_.calls(), (std::vector<NeighbourCall>{
                                   {GameFn::mouse_input_init, {mouse}},
                                   {GameFn::apply_palette_resource, {0x4F78DB, 33}},
                                   {GameFn::mark_rect_dirty, {0, 0, 639, 479}},
                                   {GameFn::N_hr_flush, {}},
                                   {GameFn::ship_setup_systems, {systems}},
                                   {GameFn::mouse_wait_released, {mouse}},
                               }));
  EXPECT_EQ(kPanelLockHold.get(), 0);
  EXPECT_EQ(record.not_set_up().get(), 0);
  // Set-up adds its own flag and leaves the others alone. Teardown later removes that flag
  // together with kMode7FromMode9, so just the scene's flag is left.
  EXPECT_EQ(kSpaceScreenFlags.get(), kSpaceSceneSetUp | kMode7FromMode9 | kMode9SetUp);

  // Without this the set-up steps would still stand ahead of the two teardown steps.
  steps_.clear();
  EXPECT_EQ(game_call<GameFn::space_mode9_teardown>(), 1u);
  EXPECT_EQ(steps_.calls(), (std::vector<NeighbourCall>{
                                   {GameFn::mode9_free_panels, {}},
                                   {GameFn::ship_clear_systems, {systems}},
                               }));
  EXPECT_EQ(record.not_set_up().get(), 1);
  EXPECT_EQ(kSpaceScreenFlags.get(), kSpaceSceneSetUp);
}

TEST_F(Mode9SetUp, AMissingRecordOrAFailedBuildEndsTheGame) {
  arm_assertion(kNoMode9RecordAtSetUp);
  kMode9ScreenPointer.set(0);
  expect_game_end([] { game_call<GameFn::space_mode9_setup>(); });
  expect_assertion(kNoMode9RecordAtSetUp);
  EXPECT_TRUE(calls_of(GameFn::mode9_build_panels).empty());

  // Clears what the first failure recorded, so the second assertion is checked by itself.
  g_service_fakes = {};
  arm_assertion(kMode9PanelsNotBuilt);
  // The first half zeroed the pointer; a fresh record takes set-up past the record check to the
  // panel build.
  kMode9ScreenPointer.set(allocate(Mode9Screen::kBytes));
  // Only the low byte of the result counts.
  fake_neighbour(GameFn::mode9_build_panels, 0x100);
  expect_game_end([] { game_call<GameFn::space_mode9_setup>(); });
  expect_assertion(kMode9PanelsNotBuilt);
  // Set-up stops at the failed build, before the first recorded step.
  EXPECT_TRUE(steps_.calls_of(GameFn::mouse_input_init).empty());
}

// The runner over faked set-up, frame loop and releases; the frame loop ends
// the visit with the flags and the next mode of the case.
class Mode9Runner : public SpaceTest {
 protected:
  void SetUp() override {
    SpaceTest::SetUp();
    for (const GameFn neighbour :
         {GameFn::space_mode9_setup, GameFn::sound_service_queues, GameFn::space_lock_panels,
          GameFn::space_unlock_panels, GameFn::space_teardown, GameFn::space_mode9_teardown,
          GameFn::palette_cycle_noop})
      steps_.fake(neighbour, 0);
    steps_.fake(GameFn::mode9_refresh_control_toggle, 1);
    steps_.fake(GameFn::ship_select_system_profile, 1);
    // Stands in for the whole visit: it writes the ending that the case asks for and raises the
    // leave flag, which the runner is expected to lower again afterwards.
    steps_.fake(GameFn::space_mode9_frame_loop, 0, [this](const RecordedCall&) {
      kSpaceScreenFlags.set(end_flags_);
      kSpaceNextMode.set(end_mode_);
      SpaceFrameState::leave.set(1);
      return 0u;
    });
    mode9_screen().toggle_item().set(PanelItemTables::mode9_toggle_item);
    // The screen number must start as mode 9, since a visit that stays set up is expected to leave
    // it unchanged.
    kCurrentSpaceScreen.set(kMode9SpaceScreen);
  }

  std::uint32_t run(std::uint8_t end_flags, std::int32_t end_mode) {
    end_flags_ = end_flags;
    end_mode_ = end_mode;
    return game_call<GameFn::run_space_mode9>();
  }

  GameCallRecorder steps_;
  std::uint8_t end_flags_ = kMode9SetUp | kSpaceSceneSetUp;
  std::int32_t end_mode_ = 0;
};

TEST_F(Mode9Runner, AVisitRunsItsStepsInOrder) {
  kCurrentSystemProfile.set(3);
  mode9_screen().computer_control().set(1);
  // Option and last option are equal, so the control byte set above survives and the current
  // profile, 3, is selected.
  kComputerControlOption.set(0);
  kMode9LastOption.set(0);
  kSpacePanelsLocked.set(1);
  EXPECT_EQ(run(kMode9SetUp | kSpaceSceneSetUp, 0), 0u);
  EXPECT_EQ(steps_.calls(),
            (std::vector<NeighbourCall>{
                {GameFn::space_mode9_setup, {}},
                {GameFn::mode9_refresh_control_toggle, {PanelItemTables::mode9_toggle_item}},
                {GameFn::ship_select_system_profile, {3}},
                {GameFn::sound_service_queues, {}},
                {GameFn::space_lock_panels, {}},
                {GameFn::space_mode9_frame_loop, {}},
                {GameFn::space_teardown, {}},
                {GameFn::space_mode9_teardown, {}},
                {GameFn::palette_cycle_noop, {}},
            }));
  EXPECT_EQ(SpaceFrameState::leave.get(), 0);

  steps_.clear();
  // The lock state picks between two calls: locked panels are locked again on entry, unlocked ones
  // are unlocked. With control off as well, no profile is selected.
  kSpacePanelsLocked.set(0);
  mode9_screen().computer_control().set(0);
  run(kMode9SetUp | kSpaceSceneSetUp, 0);
  EXPECT_EQ(steps_.calls_of(GameFn::space_unlock_panels).size(), 1u);
  EXPECT_TRUE(steps_.calls_of(GameFn::space_lock_panels).empty());
  EXPECT_TRUE(steps_.calls_of(GameFn::ship_select_system_profile).empty());
}

TEST_F(Mode9Runner, TheOptionReachesTheScreenOnlyWhenItChanged) {
  struct Case {
    std::int32_t option, last;
    std::uint8_t before, after;
  };
  // A change to 0 or 1 turns control on and a change to 2 turns it off. The first row goes from 0
  // to 1, so the byte rises from 0 to 1.
  const Case cases[] = {
      {1, 0, 0, 1}, {0, 2, 0, 1}, {2, 1, 1, 0},
      // Unchanged: the player's own toggle stays.
      {1, 1, 0, 0}, {2, 2, 1, 1},
      // Outside the three: remembered, never applied.
      {7, 1, 1, 1}, {-1, 2, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "option " << c.option << " after " << c.last);
    kComputerControlOption.set(c.option);
    kMode9LastOption.set(c.last);
    mode9_screen().computer_control().set(c.before);
    steps_.clear();
    run(kMode9SetUp, 0);
    EXPECT_EQ(mode9_screen().computer_control().get(), c.after);
    EXPECT_EQ(kMode9LastOption.get(), c.option);
    // The expected byte doubles as the call count: one profile selection with control on, none
    // with it off.
    EXPECT_EQ(steps_.calls_of(GameFn::ship_select_system_profile).size(), c.after);
  }
}

TEST_F(Mode9Runner, OnlyAVisitFromTheMode7ScreenSentBackStaysSetUp) {
  constexpr std::uint8_t kFromMain = kMode9SetUp | kSpaceSceneSetUp;
  constexpr std::uint8_t kFromMode7 = kFromMain | kMode9FromMode7;
  struct Case {
    std::uint8_t flags;
    std::int32_t mode;
    bool released, scene_torn_down;
  };
  // The screen stays set up when the flags say it was entered from mode 7 and the next mode is 7;
  // either condition alone releases it. The scene is torn down when its set-up flag is present and
  // the mode-7 flag is not, so a nested visit leaves the scene to the outer screen.
  const Case cases[] = {
      {kFromMode7, 7, false, false},   {kFromMode7, 0, true, false},
      {kFromMode7, 510, true, false},  {kFromMode7, 254, true, false},
      {kFromMode7, 255, true, false},  {kFromMain, 0, true, true},
      {kFromMain, 510, true, true},    {kFromMain, 7, true, true},
      {kMode9SetUp, 7, true, false},   {kMode9SetUp | kMode9FromMode7, 7, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "flags " << int{c.flags} << " mode " << c.mode);
    // A released case overwrites this with its next mode, so it is set again for each case.
    kCurrentSpaceScreen.set(kMode9SpaceScreen);
    steps_.clear();
    EXPECT_EQ(run(c.flags, c.mode), static_cast<std::uint32_t>(c.mode));
    EXPECT_EQ(steps_.calls_of(GameFn::space_mode9_teardown).size(), c.released ? 1u : 0u);
    EXPECT_EQ(steps_.calls_of(GameFn::palette_cycle_noop).size(), c.released ? 1u : 0u);
    EXPECT_EQ(steps_.calls_of(GameFn::space_teardown).size(), c.scene_torn_down ? 1u : 0u);
    // Release hands the screen number on to the next mode. A kept screen returns 7 to its caller
    // but still counts as the current screen.
    EXPECT_EQ(kCurrentSpaceScreen.get(), c.released ? c.mode : kMode9SpaceScreen);
  }
}

}  // namespace
