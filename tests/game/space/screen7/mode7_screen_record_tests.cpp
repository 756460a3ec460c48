// The mode-7 screen's record from game start to game end, and the lock of
// its six panels.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/space/scene/panel_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/space/screen7/screen7_test.h"

namespace {

// The two assertions of the record's life: the first for a start-up that gets no memory, the
// second for a shutdown that finds a wrong tag.
constexpr AssertionFailure kNoRecord{0x4FB09C, 0x4FB06A, 0x4FB0B3, 0x4FB0A0, 366, 0x4FB0D7};
constexpr AssertionFailure kBadTag{0x4FB128, 0x4FB0F6, 0x4FB13F, 0x4FB12C, 408, 0x4FB163};

using Mode7Record = Screen7Test;

TEST_F(Mode7Record, EveryFunctionOfTheScreenIsBound) {
  const GameFn functions[] = {
      GameFn::space_mode7_startup,      GameFn::space_mode7_shutdown,
      GameFn::run_space_mode7,          GameFn::space_setup,
      GameFn::space_teardown,           GameFn::mode7_lock_panels,
      GameFn::mode7_unlock_panels,      GameFn::mode7_build_panels,
      GameFn::mode7_panel_init_elements, GameFn::gauge_bind_system,
      GameFn::gauge_bind_system_alt,    GameFn::mode7_load_panel_bitmaps,
      GameFn::mode7_free_panel_bitmaps, GameFn::space_screen_prepare};
  // Comparing names with an empty list makes a failure print the functions that are not bound.
  EXPECT_EQ(unbound_game_functions(functions), std::vector<std::string>{});
}

TEST_F(Mode7Record, StartsTaggedNotSetUpAndWithoutTables) {
  // Whatever lies in the block is overwritten; the allocation is the
  // record's, with the game's kind, source and line.
  const Mode7Screen screen(game_call<GameFn::space_mode7_startup>());
  // The test stops here without a record, since the reads below would otherwise go to addresses
  // near 0.
  ASSERT_NE(screen.address(), 0u);
  EXPECT_EQ(g_shell_fakes.allocs.back(), (AllocCall{172, 0x4FB063, 0x4FB050, 365}));
  EXPECT_EQ(screen.tag().get(), kMode7ScreenTag);
  EXPECT_EQ(screen.not_set_up().get(), 1u);
  EXPECT_EQ(screen.bitmap_items().get(), 0u);
  // Nine words of four bytes, at offsets 120 to 152 of the 172-byte record, have to start at 0.
  for (std::uint32_t offset = 120; offset <= 152; offset += 4)
    EXPECT_EQ(rd32(screen.address() + offset), 0u) << offset;
}

TEST_F(Mode7Record, ComputerControlStartsOnOnlyForAnOptionBelowOne) {
  // The option is compared as a signed number, so -1 counts as below one. Unlike the runner, which
  // leaves the byte alone for an option of 3, the start-up turns control off for the values from 1
  // upward tested here.
  const struct {
    std::int32_t option;
    std::uint8_t control;
  } cases[] = {{-1, 1}, {0, 1}, {1, 0}, {2, 0}, {0x7FFFFFFF, 0}};
  for (const auto& c : cases) {
    kComputerControlOption.set(c.option);
    const Mode7Screen screen(game_call<GameFn::space_mode7_startup>());
    EXPECT_EQ(screen.computer_control().get(), c.control) << c.option;
  }
}

TEST_F(Mode7Record, AStartUpWithoutMemoryEndsTheGame) {
  arm_assertion(kNoRecord);
  g_shell_fakes.alloc_fails = true;
  expect_game_end([] { game_call<GameFn::space_mode7_startup>(); });
  expect_assertion(kNoRecord);
}

TEST_F(Mode7Record, AShutdownWithoutRecordAnswersZero) {
  // The tear-down is faked so that a call to it would be recorded and seen by the last check.
  fake_neighbour(GameFn::space_teardown);
  kMode7ScreenPointer.set(0);
  EXPECT_EQ(game_call<GameFn::space_mode7_shutdown>(), 0u);
  EXPECT_TRUE(g_shell_fakes.frees.empty());
  EXPECT_TRUE(neighbour_calls().empty());
}

TEST_F(Mode7Record, AShutdownTearsASetUpScreenDownBeforeItFreesTheRecord) {
  for (const std::uint32_t not_set_up : {0u, 1u}) {
    SCOPED_TRACE(not_set_up);
    // Each round needs a new record, because the shutdown frees it and clears the pointer.
    const std::uint32_t record = game_call<GameFn::space_mode7_startup>();
    kMode7ScreenPointer.set(record);
    Mode7Screen(record).not_set_up().set(not_set_up);
    // Drops earlier releases, so the list compared below holds only what this shutdown frees.
    g_shell_fakes.frees.clear();
    std::vector<std::uint32_t> freed_before_teardown;
    // Looks at the state at the moment of the tear-down: nothing may have been freed yet and the
    // pointer still has to lead to the record, because the tear-down works on it.
    fake_neighbour(GameFn::space_teardown, [&](const RecordedCall&) {
      for (const FreeCall& free : g_shell_fakes.frees) freed_before_teardown.push_back(free.block);
      EXPECT_EQ(kMode7ScreenPointer.get(), record);
      return 1u;
    });
    clear_neighbour_calls();

    EXPECT_EQ(game_call<GameFn::space_mode7_shutdown>(), 1u);

    EXPECT_EQ(calls_of(GameFn::space_teardown).size(), not_set_up == 0 ? 1u : 0u);
    EXPECT_TRUE(freed_before_teardown.empty());
    EXPECT_EQ(g_shell_fakes.frees, (std::vector<FreeCall>{{record, 0x4FB182, 415}}));
    // With its tag cleared, the old record can no longer pass the tag check of a shutdown.
    EXPECT_EQ(Mode7Screen(record).tag().get(), 0);
    EXPECT_EQ(kMode7ScreenPointer.get(), 0u);
  }
}

TEST_F(Mode7Record, AShutdownOfARecordWithAWrongTagEndsTheGame) {
  fake_neighbour(GameFn::space_teardown);
  // Any value but the right tag will do. The check has to come before the tear-down, which must
  // not run on a block that is not the record.
  mode7_screen().tag().set(kMode7ScreenTag + 1);
  arm_assertion(kBadTag);
  expect_game_end([] { game_call<GameFn::space_mode7_shutdown>(); });
  expect_assertion(kBadTag);
  EXPECT_TRUE(calls_of(GameFn::space_teardown).empty());
}

TEST_F(Mode7Record, LockAndUnlockSwitchElements0And28OfAllSixPanelsAndAskForARedraw) {
  const Mode7Screen screen = mode7_screen();
  for (std::uint32_t view = 0; view < Mode7Screen::kPanels; ++view) {
    const SpacePanel panel = screen.panel(view);
    panel.element_count().set(kMode7ElementCounts[view]);
    panel.elements().set(allocate(PanelElement::kBytes * kMode7ElementCounts[view]));
    // 0x55 is neither on nor off, so an element that the lock touches by mistake shows up.
    for (std::uint32_t e = 0; e < kMode7ElementCounts[view]; ++e)
      panel_element(panel, e).active().set(0x55);
  }
  // Checks the two switched elements against the neighbours on either side of 28, the one after 0
  // and the last of the panel.
  const auto expect_panels = [&](std::uint8_t first, std::uint8_t locked_button) {
    for (std::uint32_t view = 0; view < Mode7Screen::kPanels; ++view) {
      const SpacePanel panel = screen.panel(view);
      EXPECT_EQ(panel_element(panel, 0).active().get(), first) << view;
      EXPECT_EQ(panel_element(panel, 28).active().get(), locked_button) << view;
      for (const std::uint32_t other : {1u, 27u, 29u, kMode7ElementCounts[view] - 1})
        EXPECT_EQ(panel_element(panel, other).active().get(), 0x55) << view << " " << other;
    }
    EXPECT_EQ(SpaceFrameState::redraw_request.get(), 1);
    // Cleared after each check, so the unlock has to ask for its own redraw and cannot pass on the
    // lock's request.
    SpaceFrameState::redraw_request.set(0);
  };

  // Locking turns element 0 off and element 28 on, and unlocking does the reverse, so just one of
  // the two is active at a time.
  game_call<GameFn::mode7_lock_panels>();
  expect_panels(0, 1);
  game_call<GameFn::mode7_unlock_panels>();
  expect_panels(1, 0);
}

}  // namespace
