// The travel step of the mode-0 screen against recorded world calls: cells
// with their marks, event rolls and sounds, the journey's advance and its
// end.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/ui_control.h"
#include "game/records/sprite_record.h"
#include "game/records/game_clock.h"
#include "game/screens/mode0/mode0_state.h"
#include "game/shell/small_routines.h"
#include "game/space/scene/space_scene_records.h"
#include "game/starmap/database/world_database.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/screens/mode0/mode0_test.h"

namespace {

// Table of sound name addresses, one word per cell entry: the word for entry 3 is at 0x559E38.
constexpr std::uint32_t kCellSoundNames = 0x559E2C;
// Guest address of the signed word handed to each step. It starts at 17, so a test can tell a
// written -1 from a word left alone.
constexpr std::uint32_t kCounter = 0x00E06000;

// Runs single travel steps on a screen whose controls are already built. Tests change the world
// record, the cell table or the clock, call step, and then check the recorded calls and the
// screen's state words.
class Mode0TravelStep : public Mode0Test {
 protected:
  void SetUp() override {
    Mode0Test::SetUp();
    build_controls();
    wr32(kCounter, 17);
    // The opened stream is the name's address plus 0x10, so a test can tell the stream from its
    // name and work out one from the other. A name of 0 opens nothing.
    fake_neighbour(GameFn::sound_open_stream, [](const RecordedCall& call) {
      return call.arguments[1] == 0 ? 0u : call.arguments[1] + 0x10;
    });
  }
  static void step() { game_call<GameFn::mode0_travel_step>(kCounter); }
  // Entry e of the cell table at cell e * 10 (x = 20 e * 10 ... wraps rows).
  void enter_cell(std::int32_t cell, std::int16_t entry) {
    cell_entries_[cell] = entry;
    // Turns a cell number back into a position, with 20 units to a cell and 8 cells to a row and
    // to a column. Cell 10 becomes (40, 20, 0) and cell 100 becomes (80, 80, 20). The table entry
    // is set first because the step reads it.
    set_world(false, 0, 20 * (cell % 8), 20 * (cell / 8 % 8), 20 * (cell / 64));
    step();
  }
  static std::uint32_t sound_name(std::int16_t entry) {
    return 0x00E07000 + 16 * static_cast<std::uint32_t>(entry);
  }
  static bool redraw_asked(std::uint32_t control) {
    return UiControl(control).has(kControlRedraw);
  }
  // A step can ask for redraws as a side effect of entering a cell. Clearing the flags leaves only
  // what the next step asks for.
  static void forget_redraws() {
    for (std::uint32_t row = 0; row < kMode0ListRowCount; ++row)
      UiControl(mode0_list_row(row).get()).clear_flags(kControlRedraw);
    UiControl(kMode0TextPanel.get()).clear_flags(kControlRedraw);
  }
  // Leaves out the other recorded calls, so that a test can check the order of these five by
  // index.
  std::vector<RecordedCall> world_calls() const {
    return calls_among({GameFn::mark_entry_places_scanned, GameFn::ring_table_word,
                        GameFn::world_roll_event_variant, GameFn::sound_open_stream,
                        GameFn::sound_release});
  }
};

TEST_F(Mode0TravelStep, ACellChangeMarksReadsRollsAndPlaysTheEntrysSoundToItsEnd) {
  for (std::int16_t entry = 0; entry < 8; ++entry)
    wr32(kCellSoundNames + 4 * static_cast<std::uint32_t>(entry), sound_name(entry));
  // Keyed by the opened stream, not by the name. Two answers of "playing" give two dialog passes,
  // and so two flushes, before the sound is released.
  plays_left_[sound_name(3) + 0x10] = 2;
  wr32(kSoundVolume, 77);
  std::vector<std::uint32_t> playing_during_passes;
  on_dialog_pass_ = [&](std::uint32_t root, std::uint32_t mode) {
    EXPECT_EQ(root, 0x58AA44u);
    EXPECT_EQ(mode, 0u);
    // Samples the sound word during each pass: it holds the stream while the sound plays and is 0
    // again after the release.
    playing_during_passes.push_back(kMode0CellSound.get());
  };
  enter_cell(10, 3);
  const std::vector<RecordedCall> calls = world_calls();
  ASSERT_EQ(calls.size(), 5u);
  EXPECT_EQ(calls[0].function, GameFn::mark_entry_places_scanned);
  EXPECT_EQ(calls[0].arguments[0], 10u);
  EXPECT_EQ(calls[1].arguments[0], 10u);
  EXPECT_EQ(calls[2].arguments[0], 3u);
  EXPECT_EQ(calls[2].arguments[1], 0u);
  EXPECT_EQ(std::vector<std::uint32_t>(calls[3].arguments.begin(), calls[3].arguments.begin() + 5),
            (std::vector<std::uint32_t>{0, sound_name(3), 0, 0, 77}));
  EXPECT_EQ(calls[4].function, GameFn::sound_release);
  EXPECT_EQ(calls[4].arguments[0], sound_name(3) + 0x10);
  EXPECT_EQ(playing_during_passes,
            (std::vector<std::uint32_t>{sound_name(3) + 0x10, sound_name(3) + 0x10}));
  EXPECT_EQ(calls_of(GameFn::N_hr_flush).size(), 2u);
  EXPECT_EQ(kMode0CellSound.get(), 0u);
  EXPECT_EQ(kMode0CellEntry.get(), 3);
  EXPECT_TRUE(redraw_asked(kMode0TextPanel.get()));
  // The same cell again: nothing.
  clear_neighbour_calls();
  step();
  EXPECT_TRUE(world_calls().empty());
}

TEST_F(Mode0TravelStep, TheSameEntryAgainRollsAndPlaysNothingExceptEntry1WhichRolls) {
  struct Case {
    std::int16_t entry;
    bool rolls;
  };
  for (const Case c : {Case{3, false}, Case{1, true}, Case{0, false}, Case{-2, false}}) {
    SCOPED_TRACE(c.entry);
    // The name is filled in even for entries expected to stay silent, so that silence cannot come
    // from a missing name. For -2 the unsigned arithmetic wraps, and the word written lies 8 bytes
    // before the table.
    wr32(kCellSoundNames + 4 * static_cast<std::uint32_t>(c.entry), sound_name(c.entry));
    enter_cell(20, c.entry);
    // Drops the calls of the first entry, so the counts below belong only to the move from cell 20
    // to cell 21. The cell did change, which is why it is still marked once.
    clear_neighbour_calls();
    enter_cell(21, c.entry);
    EXPECT_EQ(calls_of(GameFn::world_roll_event_variant).size(), c.rolls ? 1u : 0u);
    EXPECT_TRUE(calls_of(GameFn::sound_open_stream).empty());
    EXPECT_EQ(calls_of(GameFn::mark_entry_places_scanned).size(), 1u);
    // Leaves another entry behind, so that the next case starts with a change of entry.
    enter_cell(22, 99);
  }
}

TEST_F(Mode0TravelStep, TheRestoredFlagSilencesOneChangeAndIsClearedAtTheNext) {
  const WorldDatabase world(kWorld);
  wr32(kCellSoundNames + 4 * 4, sound_name(4));
  wr32(kCellSoundNames + 4 * 5, sound_name(5));
  world.restored().set(1);
  enter_cell(30, 4);
  // The flag holds back only the sound; the event roll still happens.
  EXPECT_EQ(calls_of(GameFn::world_roll_event_variant).size(), 1u);
  EXPECT_TRUE(calls_of(GameFn::sound_open_stream).empty());
  EXPECT_EQ(world.restored().get(), 0);
  enter_cell(31, 5);
  // Calls were not cleared in between, so this single stream covers both changes: none for entry 4
  // and one for entry 5.
  EXPECT_EQ(calls_of(GameFn::sound_open_stream).size(), 1u);
  // Cleared also when no sound was due: the entry stays the same.
  world.restored().set(1);
  enter_cell(32, 5);
  EXPECT_EQ(world.restored().get(), 0);
  // The same cell leaves it set.
  world.restored().set(1);
  step();
  EXPECT_EQ(world.restored().get(), 1);
}

// The cell is x/20 + 8 * (y/20) + 64 * (z/20), each quotient cut toward zero. So -5 stays in cell
// 0, where rounding down would give -1, and (-21, 21, -21) gives -1 + 8 - 64 = -57.
TEST_F(Mode0TravelStep, NegativeCoordinatesTruncateTowardZero) {
  struct Case {
    std::int32_t x, y, z, cell;
  };
  for (const Case c : {Case{5, 0, 0, 0}, Case{-5, 0, 0, 0}, Case{-25, 0, 0, -1},
                       Case{0, -45, 0, -16}, Case{19, 19, 19, 0}, Case{159, 159, 159, 511},
                       Case{-21, 21, -21, -57}}) {
    SCOPED_TRACE(c.x);
    // A cell that no case produces, so each step counts as a cell change. Without it the second
    // case, again cell 0, would read no table entry.
    kMode0Cell.set(1000);
    clear_neighbour_calls();
    set_world(false, 0, c.x, c.y, c.z);
    step();
    EXPECT_EQ(kMode0Cell.get(), c.cell);
    ASSERT_EQ(calls_of(GameFn::ring_table_word).size(), 1u);
    EXPECT_EQ(static_cast<std::int32_t>(calls_of(GameFn::ring_table_word)[0].arguments[0]), c.cell);
  }
}

TEST_F(Mode0TravelStep, AChangedJourneyFigureAsksForThePanel) {
  const WorldDatabase world(kWorld);
  // The first step enters a cell and may ask for the panel itself, so it runs before the flags are
  // cleared.
  step();
  forget_redraws();
  world.journey_speed().set(0x50000);  // the same low word
  step();
  EXPECT_FALSE(redraw_asked(kMode0TextPanel.get()));
  // Only the low 16 bits are compared: 0x50007 differs from the 0 seen before, while 0x50000 did
  // not.
  world.journey_speed().set(0x50007);
  step();
  EXPECT_TRUE(redraw_asked(kMode0TextPanel.get()));
  EXPECT_EQ(kMode0PlaceWord.get(), 7);
}

TEST_F(Mode0TravelStep, AJourneyAdvancesAtOnceAndThenEvery582Units) {
  set_world(true, 0);
  kSpaceSceneToStart.set(12);
  wr32(kGameClock, 1000);
  struct Pass {
    std::uint32_t clock;
    std::size_t advances;
    std::uint16_t blink;
  };
  // An advance needs a clock past the due time, not equal to it, and sets the next one from the
  // current clock. The advance at 1000 makes 1582 due, so 1583 is the first to pass; that makes
  // 2165 due, not 2164, and 2166 passes. Each advance flips the blink word. The counts add up over
  // the passes.
  for (const Pass pass : {Pass{1000, 1, 1}, Pass{1400, 1, 1}, Pass{1582, 1, 1}, Pass{1583, 2, 0},
                          Pass{2165, 2, 0}, Pass{2166, 3, 1}}) {
    SCOPED_TRACE(pass.clock);
    wr32(kGameClock, pass.clock);
    step();
    EXPECT_EQ(calls_of(GameFn::world_update_travel).size(), pass.advances);
    EXPECT_EQ(kMode0Blink.get(), pass.blink);
  }
  EXPECT_EQ(kMode0TravelDue.get(), 2166 + 582);
  // The first step of the journey took the marker's picture and the space
  // scene away.
  EXPECT_EQ(rds16(kMarkerRecord + kMarkerPictureWord), -1);
  EXPECT_EQ(kSpaceSceneToStart.get(), -1);
}

TEST_F(Mode0TravelStep, AJourneysEndRedrawsAndClosesAnOpenViewWithTheClickWritingMinus1) {
  for (const bool view_open : {true, false}) {
    SCOPED_TRACE(view_open);
    set_world(true, 0);
    // The end of a journey is noticed only after a step has seen it under way, so one step runs
    // while travelling.
    step();
    // Toggles only when the view is not yet in the wanted state. The first round opens it and its
    // end closes it, so the second round needs no toggle.
    if (view_open != shown(mode0_view_sprite(0).get())) {
      UiHandler(kTestData + 0x7000).kind().set(10);
      game_call<GameFn::mode0_view_toggle>(kMode0ViewButton.get(), kTestData + 0x7000, 0u);
    }
    forget_redraws();
    kPendingAnnouncement.set(0x00E08000);
    // Set again in each round, because the round with the open view leaves -1 here.
    wr32(kCounter, 17);
    plays_left_[kClickSound] = 1;
    // Comes after the toggle, so the sound and fade counts below belong to the journey's end
    // alone.
    clear_neighbour_calls();
    set_world(false, 0);
    step();
    for (std::uint32_t row = 0; row < kMode0ListRowCount; ++row)
      EXPECT_TRUE(redraw_asked(mode0_list_row(row).get()));
    EXPECT_TRUE(redraw_asked(kMode0TextPanel.get()));
    EXPECT_EQ(kPendingAnnouncement.get(), 0u);
    // The pending announcement is released as well as cleared, and its block must be the last one
    // freed.
    EXPECT_EQ(g_shell_fakes.frees.back().block, 0x00E08000u);
    EXPECT_EQ(kMode0TravelSeen.get(), 0);
    EXPECT_FALSE(shown(mode0_view_sprite(0).get()));
    EXPECT_EQ(calls_of(GameFn::sound_play).size(), view_open ? 1u : 0u);
    EXPECT_EQ(calls_of(GameFn::fade_sound_and_palette).size(), view_open ? 1u : 0u);
    // Only closing an open view writes -1; with the view already closed the word keeps its 17.
    EXPECT_EQ(rds32(kCounter), view_open ? -1 : 17);
  }
}

}  // namespace
