// The panel of view 0: its rows drawn in order with the highlighted row's
// object in the picture box, the arrow buttons as the selection allows,
// the walker's gauge, and labels cut to the column.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/crt/guest_text.h"
#include "game/records/ui_control.h"
#include "game/partyscreen/party_panel.h"
#include "game/partyscreen/party_screen_state.h"
#include "game/records/sprite_record.h"
#include "game/shell/node_pool.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/partyscreen/party_screen_test.h"

namespace {

// Guest addresses of the two arrow buttons, of the walkers' companion records, and of a sprite
// that counts as shown before a draw.
constexpr std::uint32_t kUp = 0x00C40000;
constexpr std::uint32_t kDown = 0x00C40100;
constexpr std::uint32_t kCompanions = 0x00C50000;
constexpr std::uint32_t kEarlierPicture = 0x00C60000;
// Each character measures this many pixels.
constexpr std::uint32_t kCharacterWidth = 6;

// Words are printed as signed, so that negative values such as a gauge of -37 can be read in the
// log.
std::string int_text(std::uint32_t word) { return std::to_string(static_cast<std::int32_t>(word)); }

// Fixture that turns the drawing calls into lines of one shared log. As all calls go into the same
// log, a test can check their order across text, fills, sprites and the gauge.
class PartyPanel : public PartyScreenTest {
 protected:
  void SetUp() override {
    PartyScreenTest::SetUp();
    // Six edges 23 pixels apart bound five rows. A row is filled from its own edge to two pixels
    // above the next, so the first goes from 300 to 321 and the last from 392 to 413.
    poke_words(0x561280, {300, 323, 346, 369, 392, 415});
    PartyState::up_button.set(kUp);
    PartyState::down_button.set(kDown);
    PartyState::view.set(0);
    PartyState::shown_pool_sprite.set(0);
    set_pools({0x7101, 0x7102}, {1, 2, 3});
    name(0x7101, "AXE");
    name(0x7102, "ROPE");
    name(1, "ANNA");
    name(2, "BEN");
    name(3, "CLEO");
    // Each walker gets its own companion record, 0x40 bytes apart. This must come before
    // gauge_bytes, which finds the record through the pointer written here.
    for (const std::int32_t id : {1, 2, 3})
      wr32(object(id) + kObjectCompanion, kCompanions + 0x40 * static_cast<std::uint32_t>(id));
    gauge_bytes(2, 8, 6, -3);
    PartyState::list_focus.set(kWalkerPoolFocus);
    // Row 1 is BEN, the walker whose gauge bytes were just set, and the walker column has the
    // focus.
    PartyState::walker_selected_row.set(1);
    PartyState::item_selected_row.set(0);
    logged(GameFn::save_text_state, [](const NeighbourCall&) { return std::string("save"); });
    logged(GameFn::restore_text_state, [](const NeighbourCall&) { return std::string("restore"); });
    logged(GameFn::N_hr_flush, [](const NeighbourCall&) { return std::string("flush"); });
    logged(GameFn::select_font,
           [](const NeighbourCall& call) { return "font " + int_text(call.arguments[0]); });
    logged(GameFn::fill_screen_rect, [](const NeighbourCall& call) {
      // The fifth argument is cut to its low byte, so the upper part of that word does not appear
      // in the log.
      return "fill " + int_text(call.arguments[0]) + " " + int_text(call.arguments[1]) + " " +
             int_text(call.arguments[2]) + " " + int_text(call.arguments[3]) + " " +
             std::to_string(call.arguments[4] & 0xFF);
    });
    logged(GameFn::mark_rect_dirty, [](const NeighbourCall& call) {
      return "dirty " + int_text(call.arguments[0]) + " " + int_text(call.arguments[1]) + " " +
             int_text(call.arguments[2]) + " " + int_text(call.arguments[3]);
    });
    logged(GameFn::draw_text, [](const NeighbourCall& call) {
      return "text " + int_text(call.arguments[0]) + " " + int_text(call.arguments[1]) + " " +
             read_guest_text(call.arguments[2]);
    });
    logged(GameFn::draw_gauge_bar, [](const NeighbourCall& call) {
      return "gauge " + int_text(call.arguments[0]) + " " + int_text(call.arguments[1]) + " " +
             int_text(call.arguments[2]) + " " + int_text(call.arguments[3]);
    });
    logged(GameFn::sprite_show, [](const NeighbourCall& call) {
      // Showing and hiding also change the sprite's flag, so a test can ask the sprite itself
      // afterwards and need not search the log.
      Sprite(call.arguments[0]).set_flags(Sprite::kShown);
      return "show " + std::to_string(call.arguments[0]);
    });
    logged(GameFn::sprite_hide, [](const NeighbourCall& call) {
      Sprite(call.arguments[0]).clear_flags(Sprite::kShown);
      return "hide " + std::to_string(call.arguments[0]);
    });
    logged(GameFn::sprite_set_position, [](const NeighbourCall& call) {
      return "place " + std::to_string(call.arguments[0]) + " " + int_text(call.arguments[1]) +
             " " + int_text(call.arguments[2]) + " " + int_text(call.arguments[3]);
    });
    // Text is six pixels wide per character, so the expected widths can be worked out by counting.
    fake_neighbour(GameFn::measure_text, [](const NeighbourCall& call) {
      return kCharacterWidth * guest_text_length(call.arguments[0], call.arguments[1]);
    });
  }

  template <typename Line>
  void logged(GameFn function, Line line) {
    // The formatter is captured by value because the fake is used long after SetUp has returned.
    // The logged functions all answer 0.
    fake_neighbour(function, [this, line](const NeighbourCall& call) {
      log_.push_back(line(call));
      return 0u;
    });
  }

  void name(std::int32_t id, const std::string& text) {
    write_guest_text(object(id) + kObjectName, text);
  }

  // Writes the three signed gauge values into the companion record at offsets 6, 7 and 9. The
  // object must already point to its companion.
  void gauge_bytes(std::int32_t id, std::int8_t full, std::int8_t first, std::int8_t second) const {
    const std::uint32_t companion = rd32(object(id) + kObjectCompanion);
    wr8(companion + 6, static_cast<std::uint8_t>(full));
    wr8(companion + 7, static_cast<std::uint8_t>(first));
    wr8(companion + 9, static_cast<std::uint8_t>(second));
  }

  // Gives the sprite of the n-th entry, counted from 0, by way of the second word of its list
  // node.
  static std::uint32_t pool_sprite(GuestField<std::uint32_t> pool, std::int32_t n) {
    return rd32(game_call<GameFn::list_nth>(pool.get(), n) + kListNodeSecond);
  }

  static std::int32_t draw() {
    return static_cast<std::int32_t>(game_call<GameFn::mode1_panel_draw>(0u, 0u, 0u));
  }

  std::vector<std::string> log_;
};

TEST_F(PartyPanel, TheRowsAreDrawnWithTheFocusedSelectionInThePictureBox) {
  // An earlier picture is on show, so the draw has to hide it before it shows the new one.
  PartyState::shown_pool_sprite.set(kEarlierPicture);
  const std::uint32_t ben = pool_sprite(PartyState::walker_pool, 1);
  EXPECT_EQ(draw(), -1);
  const std::string b = std::to_string(ben);
  // Items fill x 50 to 199 and walkers 267 to 416. Five rows are filled in each column, and rows
  // past the end of the pool get no text. In the highlighted row the picture and gauge come before
  // the label, which uses font 3 where plain rows use font 2.
  EXPECT_EQ(
      log_,
      (std::vector<std::string>{
          "save", "fill 207 294 260 345 128", "dirty 207 294 260 345",
          // The item pool: the unfocused selection is a plain row.
          "fill 50 300 199 321 128", "font 2", "text 55 305 AXE", "fill 50 323 199 344 128",
          "font 2", "text 55 328 ROPE", "fill 50 346 199 367 128", "fill 50 369 199 390 128",
          "fill 50 392 199 413 128",
          // The walker pool, its selected row highlighted.
          "fill 267 300 416 321 128", "font 2", "text 272 305 ANNA", "fill 267 323 416 344 128",
          "place " + b + " 231 345 0", "hide " + std::to_string(kEarlierPicture), "show " + b,
          "gauge 255 294 75 -37", "font 3", "text 272 328 BEN", "fill 267 346 416 367 128",
          "font 2", "text 272 351 CLEO", "fill 267 369 416 390 128", "fill 267 392 416 413 128",
          "dirty 50 300 417 414", "flush", "restore"}));
  // The new picture's address is stored, which is how a later draw can know what to hide.
  EXPECT_EQ(PartyState::shown_pool_sprite.get(), ben);
  // The item column has a selected row too, but without the focus its picture must stay hidden.
  EXPECT_FALSE(Sprite(pool_sprite(PartyState::item_pool, 0)).has_flag(Sprite::kShown));
}

TEST_F(PartyPanel, InViewOneNothingIsDrawnAndTheArrowsStayAsTheyAre) {
  PartyState::view.set(1);
  // One button starts disabled and the other enabled, so a change in either direction would show.
  UiControl(kUp).flags().set(0x1000);
  UiControl(kDown).flags().set(0);
  EXPECT_EQ(draw(), -1);
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(UiControl(kUp).flags().get(), 0x1000u);
  EXPECT_EQ(UiControl(kDown).flags().get(), 0u);
}

// Up is disabled at row 0 and down at the last row of the focused pool. A single entry or an empty
// pool therefore disables both, and row 1 of 5 leaves both enabled.
TEST_F(PartyPanel, TheArrowsFollowTheFocusedColumnsSelection) {
  struct Case {
    std::int32_t focus, count, selected;
    bool up_disabled, down_disabled;
  };
  for (const Case& c :
       {Case{kWalkerPoolFocus, 3, 2, false, true}, Case{kWalkerPoolFocus, 1, 0, true, true},
        Case{kItemPoolFocus, 3, 2, false, true}, Case{kItemPoolFocus, 5, 1, false, false},
        Case{kItemPoolFocus, 0, 0, true, true}, Case{kWalkerPoolFocus, 3, 0, true, false}}) {
    SCOPED_TRACE(std::to_string(c.focus) + " " + std::to_string(c.count) + " " +
                 std::to_string(c.selected));
    std::vector<std::int32_t> ids;
    for (std::int32_t i = 0; i < c.count; ++i) ids.push_back(0x7200 + i);
    // Only the focused pool is filled and the other is left empty, so the flags cannot have come
    // from the wrong column.
    if (c.focus == kWalkerPoolFocus) {
      set_pools({}, ids);
      PartyState::walker_selected_row.set(c.selected);
      PartyState::walker_first_row.set(0);
    } else {
      set_pools(ids, {});
      PartyState::item_selected_row.set(c.selected);
      PartyState::item_first_row.set(0);
    }
    for (const std::int32_t id : ids) {
      name(id, "X");
      // All objects share one companion here, as the gauge's numbers do not matter to this test;
      // its full value is set to 4 just below.
      wr32(object(id) + kObjectCompanion, kCompanions);
    }
    wr8(kCompanions + 6, 4);
    PartyState::list_focus.set(c.focus);
    // Each button starts in the opposite of its expected state, so the draw has to set or clear
    // the 0x1000 bit itself. The 0x4 bit must be added in both cases.
    UiControl(kUp).flags().set(c.up_disabled ? 0 : 0x1000);
    UiControl(kDown).flags().set(c.down_disabled ? 0 : 0x1000);
    draw();
    EXPECT_EQ(UiControl(kUp).flags().get(), (c.up_disabled ? 0x1000u : 0u) | 0x4u);
    EXPECT_EQ(UiControl(kDown).flags().get(), (c.down_disabled ? 0x1000u : 0u) | 0x4u);
  }
}

// Each value is multiplied by 100 and divided by the full value, with the fraction dropped toward
// zero: 6 of 8 gives 75, and -3 of 8 gives -37, not -38.
TEST_F(PartyPanel, TheGaugeShowsTheCompanionsValuesInPercentOfItsFullValue) {
  struct Case {
    std::int8_t full, first, second;
    const char* gauge;  // nullptr: none
  };
  // The bytes count as signed, so a full value of -4 turns 2 and 1 into -50 and -25. A full value
  // of 0 cannot be divided by, and then no gauge is drawn.
  for (const Case& c :
       {Case{8, 6, -3, "gauge 255 294 75 -37"}, Case{100, 100, 0, "gauge 255 294 100 0"},
        Case{-4, 2, 1, "gauge 255 294 -50 -25"}, Case{3, 1, 2, "gauge 255 294 33 66"},
        Case{0, 5, 5, nullptr}}) {
    // The log is emptied for each case, or the gauge lines of earlier cases would be collected
    // again.
    log_.clear();
    gauge_bytes(2, c.full, c.first, c.second);
    draw();
    std::vector<std::string> gauges;
    for (const std::string& line : log_)
      if (line.rfind("gauge", 0) == 0) gauges.push_back(line);
    EXPECT_EQ(gauges,
              c.gauge == nullptr ? std::vector<std::string>{} : std::vector<std::string>{c.gauge});
    // The walker without a gauge is still shown with its label.
    EXPECT_NE(std::find(log_.begin(), log_.end(), "text 272 328 BEN"), log_.end());
  }
}

TEST_F(PartyPanel, ALabelLosesCharactersUntilItMeasuresUnder150Pixels) {
  // 30 characters of 6 pixels: 180; 24 of them measure 144, 25 would be 150.
  const std::string name30 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";
  write_guest_text(0x00C70000, name30);
  // The answer is the address of the shared label buffer, so a later call overwrites the text that
  // an earlier one returned.
  EXPECT_EQ(game_call<GameFn::fit_label_text>(0x00C70000u), kPartyLabelBuffer);
  EXPECT_EQ(read_guest_text(kPartyLabelBuffer), name30.substr(0, 24));
  // A name longer than the buffer is cut to it, and the byte after it kept.
  fake_neighbour(GameFn::measure_text, 0u);
  // A marker byte is put just past the buffer; it would change if the copy or its closing zero ran
  // over the end.
  wr8(kPartyLabelBuffer + kPartyLabelBufferBytes, 0x5A);
  write_guest_text(0x00C70000, std::string(70, 'n'));
  game_call<GameFn::fit_label_text>(0x00C70000u);
  // The width now measures 0, so the buffer's size is the one limit left: 63 of the 70 characters
  // stay, followed by the closing zero.
  EXPECT_EQ(read_guest_text(kPartyLabelBuffer), std::string(63, 'n'));
  EXPECT_EQ(rd8(kPartyLabelBuffer + kPartyLabelBufferBytes), 0x5A);
  // The pool labels are those of the entries' objects.
  EXPECT_EQ(read_guest_text(game_call<GameFn::item_pool_label>(1)), "ROPE");
  // Pool labels are picked by an index counted from 0, so index 2 is the third walker, CLEO.
  EXPECT_EQ(read_guest_text(game_call<GameFn::walker_pool_label>(2)), "CLEO");
}

}  // namespace
