// The library screen's runner over faked neighbours: its controls laid out,
// its pictures and sounds loaded and released again, the game clock held
// while the dialog loop runs, and the dialog result turned into the next
// mode word.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/registry/registry.h"
#include "game/records/ui_control.h"
#include "game/records/game_clock.h"
#include "game/screens/interface_sounds.h"
#include "game/screens/library_screen/library_place_text.h"
#include "game/screens/library_screen/library_screen.h"
#include "game/starmap/database/world_database.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/screens/library_screen/library_screen_test.h"
#include "tests/game/support/control_block_fakes.h"
#include "tests/game/support/heap_expectations.h"

namespace {

// The faked resource count. At four bytes a pointer the picture array takes 4 * 15 = 60 bytes, the
// size the memory test below refuses. Change the count and that test follows, as it computes the
// size from here.
constexpr std::uint32_t kPictureCount = 15;
constexpr std::uint32_t kLoadedRowSound = 0x00B60000;
constexpr std::uint32_t kListPressSound = 0x00B60100, kClickSound = 0x00B60200;
// The guest address where the fixture writes the text of the failed picture array. The memory test
// compares the fatal call's message with this address, not with its text.
constexpr std::uint32_t kPictureArrayMessage = 0x4F6391;
constexpr std::uint32_t kDialogScene = 0x60FA10;

// Records what the runner does and stands in for the dialog loop. Handler entries are kept by
// control, and control and button calls are kept by the block fakes. The modal dialog fake checks
// the state in the middle of a run, lets time pass and returns the result the test has chosen. A
// test sets the members below first, calls run() and then reads the recorded calls.
class LibraryScreenRun : public LibraryScreenTest {
 protected:
  void SetUp() override {
    LibraryScreenTest::SetUp();
    // The base fixture leaves its own root here. It is cleared because the runner makes a root
    // itself, and the dialog fake compares its argument with whatever the runner stored.
    kLibraryRootControl.set(0);
    poke_text(kPictureArrayMessage, "no pictures");
    // With 640 and 480 in these two words the root control is expected to end at 639 and 479, the
    // last column and row.
    wr32(0x505340, 640);
    wr32(0x505344, 480);
    // Slots 0 and 3 are the ones the runner must borrow from: the first is expected back as the
    // list press sound, the second as the exit sound.
    interface_sound_slot(0).set(kListPressSound);
    interface_sound_slot(3).set(kClickSound);
    const auto first_argument = [](const RecordedCall& c) { return c.arguments[0]; };
    for (const GameFn made : {GameFn::load_bundle, GameFn::free_bundle})
      fake_neighbour(made, first_argument);
    // The entry's fields are copied out while the call is made, since its guest memory need not
    // outlast the call. They are filed under the control that receives the handler, in the order
    // of adding.
    fake_neighbour(GameFn::control_add_handler, [this](const RecordedCall& c) {
      const UiHandler entry(c.arguments[1]);
      handlers_[c.arguments[0]].push_back(
          {entry.kind().get(), entry.caller_value().get(), entry.routine().get()});
      // Each handler gets an id of its own, so after a run next_id_ - 1 is the id of the last one
      // added.
      return next_id_++;
    });
    fake_neighbour(GameFn::indexed_resource_count, kPictureCount);
    fake_neighbour(GameFn::get_bundle_item,
                   [](const RecordedCall& c) { return picture(c.arguments[1]); });
    fake_neighbour(GameFn::ship_max_pct_systems_24_26,
                   [this](const RecordedCall&) { return static_cast<std::uint32_t>(strength_); });
    fake_neighbour(GameFn::sound_load, kLoadedRowSound);
    // Stands in for the loop, and is the one place to look at the state while the screen is up:
    // the root is stored, the pictures are loaded and the count of messages is back at 0. It moves
    // the clock on by loop_duration_, as the real loop would by running.
    fake_neighbour(GameFn::run_modal_dialog, [this](const RecordedCall& c) {
      EXPECT_EQ(c.arguments[0], kLibraryRootControl.get());
      EXPECT_EQ(c.arguments[1], 2u);
      EXPECT_EQ(state().messages_played().get(), 0);
      EXPECT_NE(state().pictures().get(), 0u);
      wr32(kGameClock, game_clock() + loop_duration_);
      return static_cast<std::uint32_t>(dialog_result_);
    });
    // Calls that only need to be recorded. Drawing the page is not listed because the base fixture
    // already fakes it.
    for (const GameFn quiet :
         {GameFn::apply_palette_resource, GameFn::sound_release, GameFn::library_index_load,
          GameFn::library_index_prepare, GameFn::library_index_free, GameFn::library_slots_reset,
          GameFn::sprites_shift_timers, GameFn::control_remove_handler,
          GameFn::fade_sound_and_palette, GameFn::music_set_active})
      fake_neighbour(quiet);
  }

  std::uint32_t run(std::uint32_t open_flag = 0, std::uint32_t entry = 0) {
    return game_call<GameFn::mode5_screen_run>(kState, open_flag, entry);
  }

  // One added handler. The defaulted comparison lets a test compare a control's whole list at
  // once, so an extra, missing or reordered handler fails it.
  struct Entry {
    std::uint32_t kind, value, routine;
    friend bool operator==(const Entry&, const Entry&) = default;
  };
  std::map<std::uint32_t, std::vector<Entry>> handlers_;
  std::uint32_t next_id_ = 40;
  std::int32_t strength_ = 100;
  std::int32_t dialog_result_ = 1;
  std::uint32_t loop_duration_ = 0;
  // The buttons made, with all ten of their arguments.
  ControlBlockFakes controls_;
};

// Results 1 to 4 have modes of their own here, and 0, 5 and -3 fall back to 0. A pending place
// change adds 0x100 to the mode of result 2, so 4 becomes 0x104, while with result 5 it changes
// nothing. All the runs share one fixture, so each must leave the state fit for the next.
TEST_F(LibraryScreenRun, TheDialogResultBecomesTheNextModeWord) {
  struct Case {
    std::int32_t result;
    std::uint32_t place_changed, mode;
  } const cases[] = {{1, 0, 0},     {2, 0, 4}, {2, 1, 0x104}, {3, 0, 7},
                     {4, 0, 0x102}, {0, 0, 0}, {5, 1, 0},     {-3, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "result " << c.result);
    dialog_result_ = c.result;
    kPlaceChangePending.set(c.place_changed);
    EXPECT_EQ(run(), c.mode);
  }
}

// The loop moves the clock from 5000 to 6234. The runner must put it back to 5000 and hand the
// difference, 1234, to the sprites' timers.
TEST_F(LibraryScreenRun, TheTimeOnTheScreenDoesNotPassInTheGame) {
  wr32(kGameClock, 5000);
  loop_duration_ = 1234;
  strength_ = 37;
  run(1, 6);
  EXPECT_EQ(game_clock(), 5000u);
  const std::vector<RecordedCall> shifts = calls_of(GameFn::sprites_shift_timers);
  ASSERT_EQ(shifts.size(), 1u);
  EXPECT_EQ(shifts[0].arguments[0], kDialogScene);
  EXPECT_EQ(shifts[0].arguments[1], 1234u);
  // The strength of the systems is read once a run, before the index is
  // prepared by it.
  EXPECT_EQ(calls_of(GameFn::ship_max_pct_systems_24_26).size(), 1u);
  EXPECT_EQ(state().status_percentage().get(), 37);
  // Only the listed functions are picked out, so other calls may come between them. Comparing the
  // whole list checks the order and also that each was called exactly once.
  const std::vector<RecordedCall> order = calls_among(
      {GameFn::ship_max_pct_systems_24_26, GameFn::library_index_load,
       GameFn::library_index_prepare, GameFn::library_slots_reset, GameFn::library_page_draw,
       GameFn::run_modal_dialog, GameFn::control_remove_handler, GameFn::library_index_free,
       GameFn::music_set_active});
  std::vector<GameFn> functions;
  for (const RecordedCall& call : order) functions.push_back(call.function);
  EXPECT_EQ(functions,
            (std::vector<GameFn>{GameFn::ship_max_pct_systems_24_26, GameFn::library_index_load,
                                 GameFn::library_index_prepare, GameFn::library_slots_reset,
                                 GameFn::library_page_draw, GameFn::run_modal_dialog,
                                 GameFn::control_remove_handler, GameFn::library_index_free,
                                 GameFn::music_set_active}));
  // Call 3 in the order above is the reset of the slots. It must receive the open flag 1 and the
  // entry 6 that were passed to run().
  EXPECT_EQ(order[3].arguments[1], 1u);
  EXPECT_EQ(order[3].arguments[2], 6u);
}

// Sixteen plain controls are expected, the root first and then fifteen rows, with the seven
// buttons counted apart. Later checks find controls by their place in these lists, so the order of
// making them is part of what is tested.
TEST_F(LibraryScreenRun, TheControlsAreLaidOutWithTheirPicturesAndHandlers) {
  run();
  const std::vector<RecordedCall> controls = controls_.controls();
  ASSERT_EQ(controls.size(), 16u);
  const std::uint32_t root = controls[0].arguments[0];
  EXPECT_EQ(controls[0].arguments[1], kScreenRoot);
  EXPECT_EQ(controls[0].arguments[4], 639u);
  EXPECT_EQ(controls[0].arguments[5], 479u);
  EXPECT_EQ(handlers_[root],
            (std::vector<Entry>{{8, 0, guest_address_of(GameFn::library_on_draw)},
                                {10, 0, guest_address_of(GameFn::library_on_pass)}}));
  // The root goes once, with its children; its pass handler is taken out
  // by its id.
  ASSERT_EQ(controls_.destroyed().size(), 1u);
  EXPECT_EQ(controls_.destroyed()[0].arguments[0], root);
  const std::vector<RecordedCall> removed = calls_of(GameFn::control_remove_handler);
  ASSERT_EQ(removed.size(), 1u);
  EXPECT_EQ(removed[0].arguments[0], root);
  // The id must be the last one handed out, so the handler that is removed has to be the last one
  // the runner adds. Adding another after it breaks this check.
  EXPECT_EQ(removed[0].arguments[1], next_id_ - 1);
  // Rows start 23 pixels apart and each runs from its top to 21 pixels below it. Row 0 spans 56 to
  // 77, row 1 starts at 79, and row 14 spans 378 to 399, above the list buttons at 412.
  for (std::uint32_t i = 0; i < 15; ++i) {
    SCOPED_TRACE(testing::Message() << "row " << i);
    const RecordedCall& row = controls[1 + i];
    EXPECT_EQ(row.arguments[1], root);
    EXPECT_EQ((std::vector<std::uint32_t>(row.arguments.begin() + 2, row.arguments.begin() + 6)),
              (std::vector<std::uint32_t>{18, 56 + 23 * i, 158, 77 + 23 * i}));
    // All rows share one click routine. The row number goes along as the handler's caller value,
    // which is what tells the rows apart.
    EXPECT_EQ(handlers_[row.arguments[0]],
              (std::vector<Entry>{{3, i, guest_address_of(GameFn::library_on_row_click)}}));
  }
  // The arguments from the third on, in the order of the call. The four scroll buttons have a
  // picture for the disabled state; the three at the right pass 0 for it.
  struct ButtonPlan {
    std::uint32_t x0, y0, x1, y1, normal, pressed, disabled;
    GameFn click;
  } const buttons[] = {
      {61, 412, 118, 440, picture(2), picture(3), picture(12), GameFn::library_on_list_up},
      {61, 440, 118, 468, picture(4), picture(5), picture(13), GameFn::library_on_list_down},
      {217, 412, 274, 440, picture(2), picture(3), picture(12), GameFn::library_on_page_up},
      {217, 440, 274, 468, picture(4), picture(5), picture(13), GameFn::library_on_page_down},
      {490, 370, 602, 400, picture(6), picture(7), 0, GameFn::library_on_exit_button_1},
      {490, 402, 602, 432, picture(8), picture(9), 0, GameFn::library_on_place_button},
      {490, 434, 602, 464, picture(10), picture(11), 0, GameFn::library_on_exit_button_3},
  };
  const std::vector<RecordedCall> made = controls_.buttons();
  ASSERT_EQ(made.size(), 7u);
  for (std::size_t i = 0; i < 7; ++i) {
    SCOPED_TRACE(testing::Message() << "button " << i);
    const ButtonPlan& b = buttons[i];
    EXPECT_EQ(made[i].arguments[1], root);
    EXPECT_EQ((std::vector<std::uint32_t>(made[i].arguments.begin() + 2, made[i].arguments.end())),
              (std::vector<std::uint32_t>{b.x0, b.y0, b.x1, b.y1, b.normal, b.pressed, b.disabled,
                                          guest_address_of(b.click)}));
  }
  // The scroll buttons are also stored in globals. This catches two of them being swapped there
  // although both were laid out correctly.
  EXPECT_EQ(kLibraryListUpButton.get(), made[0].arguments[0]);
  EXPECT_EQ(kLibraryListDownButton.get(), made[1].arguments[0]);
  EXPECT_EQ(kLibraryPageUpButton.get(), made[2].arguments[0]);
  EXPECT_EQ(kLibraryPageDownButton.get(), made[3].arguments[0]);
}

TEST_F(LibraryScreenRun, EverythingLoadedForTheRunIsReleasedAgain) {
  const std::vector<std::uint32_t> blocks_before = live_heap_addresses();
  // A leftover value is planted so that the check for 0 below proves that the run clears the
  // field.
  state().page_record().set(0x00A50000);
  run();
  EXPECT_EQ(live_heap_addresses(), blocks_before);
  EXPECT_EQ(state().pictures().get(), 0u);
  EXPECT_EQ(state().bundle().get(), 0u);
  EXPECT_EQ(state().page_record().get(), 0u);
  EXPECT_EQ(kLibraryRootControl.get(), 0u);
  // The shared clicks are only borrowed; the row sound is the screen's.
  EXPECT_EQ(state().list_press_sound().get(), kListPressSound);
  EXPECT_EQ(state().exit_sound().get(), kClickSound);
  // The sound fields keep their values after the run, unlike the pictures and the bundle. The
  // release shows only in the recorded sound_release call.
  EXPECT_EQ(state().row_sound().get(), kLoadedRowSound);
  const std::vector<RecordedCall> released = calls_of(GameFn::sound_release);
  ASSERT_EQ(released.size(), 1u);
  EXPECT_EQ(released[0].arguments[0], kLoadedRowSound);
}

// Two allocations are refused in turn, picked out by their size: first the 60 bytes of the picture
// array, then a button. Each must end the game with code 6 and a message of its own.
TEST_F(LibraryScreenRun, AScreenThatCannotHaveItsMemoryEndsTheGame) {
  g_shell_fakes.alloc_fails_for = [](std::uint32_t bytes) { return bytes == 4 * kPictureCount; };
  expect_game_end([this] { run(); });
  ASSERT_EQ(g_service_fakes.fatals.size(), 1u);
  EXPECT_EQ(g_service_fakes.fatals[0].code, 6u);
  EXPECT_EQ(g_service_fakes.fatals[0].message, kPictureArrayMessage);

  // The first failure is dropped, so that the count of 1 below speaks for the second alone.
  g_service_fakes.fatals.clear();
  g_shell_fakes.alloc_fails_for = [](std::uint32_t bytes) { return bytes == kButtonBytes; };
  expect_game_end([this] { run(); });
  ASSERT_EQ(g_service_fakes.fatals.size(), 1u);
  EXPECT_EQ(g_service_fakes.fatals[0].code, 6u);
  EXPECT_EQ(peek_text(g_service_fakes.fatals[0].message), "Out of memory");
  // The hook lives in a global, so it is taken out here rather than left to refuse later
  // allocations.
  g_shell_fakes.alloc_fails_for = nullptr;
}

}  // namespace
