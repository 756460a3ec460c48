/*
 * Draws the scanner's marks and grid and checks their pixels, the dirty spans and the records kept
 * for erasing them later. A frame first projects the ships into their records and then draws the
 * marks from there, so the order in draw_frame matters. What is drawn is remembered, in a flag per
 * ship and a list of strip spans for the grid, and a later call uses that to erase it. The blink
 * state is shared by all frames of a test and moves with the game clock.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/screen/draw_primitives.h"
#include "tests/game/space/scanner/scanner_test.h"

namespace {

class ScannerMarks : public ScannerTest {
 protected:
  void SetUp() override {
    ScannerTest::SetUp();
    set_game_clock(1000);
    ScannerState::blink_time.set(1000);
    ScannerState::blink_phase.set(0);
    selected_ = add_scanner_ship(3, {100, 0, 0}, 'R', 'S');
    other_ = add_scanner_ship(4, {-100, 0, 0}, 'T', 'U');
    ship_list().selected().set(selected_.address());
    // Both head steeply down out of the cube and take no track sample yet:
    // no heading line or track pixel lies on the marks.
    for (const ShipRecord& ship : {selected_, other_}) {
      ship.angles().angle(1).set(16384 - 4096);
      ship.readout_value().set(100);
      // Far beyond the clocks used here, which end at 1148, so no sample falls due.
      ship.next_track_sample().set(100000);
    }
  }

  static void draw_frame() {
    call_with_ships<GameFn::scanner_project_ships>();
    call_with_ships<GameFn::scanner_draw_marks>();
  }

  ShipRecord selected_{0}, other_{0};
};

TEST_F(ScannerMarks, InitGivesEachShipItsKindsColourAndAnEmptyMarkAndTrack) {
  // Kind k gets the letter k places after A, so the expected C, D and E stand for kinds 2, 3 and
  // 4.
  for (std::int8_t kind = 0; kind < 5; ++kind) scanner_kind_colour(kind).set('A' + kind);
  player().position().set({7, 8, 9});
  for (const ShipRecord& ship : {player(), selected_, other_}) {
    ship.scanner_mark_drawn().set(1);
    ship.on_scanner().set(1);
    ship.next_track_sample().set(5);
    ship.track_entry(3).set({1, 2, 3});
    ship.heading_line(0).set(44);
  }
  // Slot 34 is the last of the 35 strip slots, so clearing it shows that the reset reaches the end
  // of the list.
  ScannerState::strip(34).row().set(255);

  game_call<GameFn::scanner_init>();

  const struct {
    ShipRecord ship;
    char colour;
  } expected[] = {{player(), 'C'}, {selected_, 'D'}, {other_, 'E'}};
  for (const auto& e : expected) {
    EXPECT_EQ(e.ship.colour().get(), e.colour);
    EXPECT_EQ(e.ship.stalk_colour().get(), e.colour);
    EXPECT_EQ(e.ship.scanner_mark_drawn().get(), 0);
    EXPECT_EQ(e.ship.on_scanner().get(), 1) << "kept";
    EXPECT_EQ(e.ship.next_track_sample().get(), 0);
    EXPECT_EQ(e.ship.track_entry(3).get(), (Vec3fValue{}));
    EXPECT_EQ(e.ship.heading_line(0).get(), 0);
  }
  EXPECT_EQ(ScannerState::strip(34).row().get(), 0);
  // The grid scrolls by the player's move since this position. Starting from the player's own
  // place keeps the first frame from scrolling by the whole distance from the origin.
  EXPECT_EQ(ScannerState::last_position.get(), (Vec3fValue{7, 8, 9}));
}

// The phase flips when the clock is past the blink time, but the frame is still drawn in the old
// phase. At 1001 the mark shows i, then the phase flips and the time becomes 1073. So 1050 to 1074
// show R, and 1074 flips again with the time at 1146. At 1147 i shows once more, and 1148 has R.
TEST_F(ScannerMarks, TheSelectedMarkBlinksEvery72TicksAndOthersAreOutlined) {
  const struct {
    std::uint32_t clock;
    char colour;
  } frames[] = {{1000, 'i'}, {1001, 'i'}, {1050, 'R'}, {1073, 'R'}, {1074, 'R'},
                {1100, 'i'}, {1146, 'i'}, {1147, 'i'}, {1148, 'R'}};
  for (const auto& frame : frames) {
    SCOPED_TRACE(frame.clock);
    set_game_clock(frame.clock);
    draw_frame();
    const std::string row(5, frame.colour);
    // The ship at 100 projects to column 161, row 142. A half size of 2 gives columns 159 to 163
    // and rows 140 to 144, filled for the selected ship, with the stalk from row 145 down to row
    // 242 in the same colour.
    EXPECT_EQ(region(159, 140, 5, 6),
              (PixelRows{row, row, row, row, row, std::string("..") + frame.colour + ".."}));
    EXPECT_EQ(region(161, 242, 1, 2), (PixelRows{std::string(1, frame.colour), "."}));
  }
  // An unselected mark keeps its middle open, and its stalk uses the separate stalk colour U.
  EXPECT_EQ(region(119, 140, 5, 7),
            (PixelRows{"TTTTT", "T...T", "T...T", "T...T", "TTTTT", "..U..", "..U.."}));
  EXPECT_EQ(region(121, 242, 1, 2), (PixelRows{"U", "."}));
  EXPECT_EQ(selected_.scanner_mark_drawn().get(), 1);
  EXPECT_EQ(other_.scanner_mark_drawn().get(), 1);
}

// The limit is 4365 ticks on either side. Beyond it the time is set to the clock and the phase is
// kept, since a time equal to the clock is not yet past. At -4365 the normal flip takes place, and
// the next one is due 72 ticks after the clock.
TEST_F(ScannerMarks, ABlinkTimeTooFarFromTheClockIsPulledToIt) {
  const struct {
    std::int32_t offset;  // of the blink time from the clock
    std::int32_t after;
    std::uint8_t phase_after;
  } cases[] = {{4366, 0, 0}, {-4366, 0, 0}, {4365, 4365, 0}, {-4365, 72, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset);
    ScannerState::blink_phase.set(0);
    ScannerState::blink_time.set(1000 + c.offset);
    draw_frame();
    EXPECT_EQ(ScannerState::blink_time.get(), 1000 + c.after);
    EXPECT_EQ(ScannerState::blink_phase.get(), c.phase_after);
  }
}

TEST_F(ScannerMarks, EachMarkIsMarkedDirtyFromItsSquareDownToItsFoot) {
  // At 600 below the middle the player's ship is outside the half range of 500; otherwise its mark
  // would add a third dirty span.
  player().position().set({0, 0, -600});  // off the scanner
  draw_frame();
  EXPECT_EQ(dirty_spans(), spans_of({{159, 140, 163, 242}, {119, 140, 123, 242}}));
}

TEST_F(ScannerMarks, AStripOfMoreThan35SpansStopsAt35AndTheNextDrawingErasesExactlyThose) {
  // The fake records each span and then passes it on to the real primitive, so the arguments can
  // be checked while the frame is still drawn.
  fake_neighbour(GameFn::fill_hspan, [](const RecordedCall& call) {
    fill_hspan(call.arguments[0], call.arguments[1], call.arguments[2], call.arguments[3]);
    return 0u;
  });
  ScannerState::scale.grid_spacing().set(2);
  const ScannerStrip end_slot = ScannerState::strip(ScannerState::kStripSpans);
  // Index 35 is the slot after the last span. The drawing has to write row 0 there, which ends the
  // list for the next erasing; 999 shows that the 0 is really written.
  end_slot.row().set(999);
  call_with_ships<GameFn::scanner_draw_grid>();

  // The four argument words of each span drawn below the panel square.
  const auto spans = [this] {
    std::vector<std::vector<std::uint32_t>> words;
    for (const RecordedCall& call : calls_of(GameFn::fill_hspan))
      words.emplace_back(call.arguments.begin(), call.arguments.begin() + 4);
    return words;
  };
  std::vector<std::vector<std::uint32_t>> strip;
  for (const std::vector<std::uint32_t>& span : spans())
    if (span[0] > 220) strip.push_back(span);
  ASSERT_EQ(strip.size(), 35u);
  for (std::uint32_t j = 0; j < 35; ++j) {
    // The strip slants with the depth axis, one column to the left for every two rows. Row 221 has
    // shift 0 and spans 83 to 270, rows 222 and 223 have shift 1, and the last one, row 255, has
    // shift 17 and spans 66 to 253.
    const std::uint32_t shift = (j + 1) / 2;
    EXPECT_EQ(strip[j], (std::vector<std::uint32_t>{221 + j, 83 - shift, 270 - shift, 131})) << j;
    EXPECT_EQ(ScannerState::strip(j).row().get(), static_cast<std::int32_t>(221 + j));
  }
  EXPECT_EQ(end_slot.row().get(), 0);

  clear_neighbour_calls();
  ScannerState::scale.grid_spacing().set(64);
  call_with_ships<GameFn::scanner_draw_grid>();
  const std::vector<std::vector<std::uint32_t>> calls = spans();
  // The old strip has to be erased before new lines are drawn, with the recorded rows and columns
  // but in the panel colour 130. Erasing after the drawing could wipe out new grid pixels.
  ASSERT_GE(calls.size(), 35u);
  for (std::uint32_t j = 0; j < 35; ++j) {
    std::vector<std::uint32_t> erase = strip[j];
    erase[3] = 130;
    EXPECT_EQ(calls[j], erase) << j;
  }
  EXPECT_EQ(calls.size() - 35, 5u) << "three grid lines and two frame lines; no strip span";
  // Row 0 in the first slot marks an empty list, so the drawing after this one has no strip to
  // erase.
  EXPECT_EQ(ScannerState::strip(0).row().get(), 0);
}

// The pixels are erased only with the scanner shown on screen 7. When it is hidden or another
// screen is up, the pixels stay, yet the mark is still forgotten and the scanner area still marked
// dirty. A ship off the scanner is left entirely alone.
TEST_F(ScannerMarks, ErasingAShipsMarkTouchesOnlyAMarkThatShows) {
  const struct {
    const char* name;
    std::uint8_t on_scanner, scanner_shown;
    std::int32_t screen;
    bool erased, marked;
  } cases[] = {
      {"off the scanner", 0, 1, 7, false, false},
      {"on the scanner", 1, 1, 7, true, true},
      {"scanner hidden", 1, 0, 7, false, true},
      {"mode-9 screen", 1, 1, 9, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clear_frame();
    draw_frame();
    // Drawing the marks has made rows dirty as well; they are reset so that the spans below come
    // from the erasing call alone.
    clean_rows();
    // Set after the drawing, because the projection in draw_frame would write the flag again.
    selected_.on_scanner().set(c.on_scanner);
    mode7_screen().scanner_shown().set(c.scanner_shown);
    kCurrentSpaceScreen.set(c.screen);

    game_call<GameFn::scanner_erase_ship_marks>(selected_.address());

    EXPECT_EQ(region(161, 142, 1, 1), (PixelRows{c.erased ? "b" : "i"}));
    EXPECT_EQ(region(161, 242, 1, 1), (PixelRows{c.erased ? "b" : "i"}));
    EXPECT_EQ(selected_.scanner_mark_drawn().get(), c.on_scanner ? 0 : 1);
    EXPECT_EQ(dirty_spans(),
              c.marked ? spans_of({{4, 23, 273, 267}}) : std::vector<DirtySpan>{});
  }
}

}  // namespace
