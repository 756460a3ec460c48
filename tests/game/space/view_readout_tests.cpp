// The readouts of the mode-7 control panel: the two readout drawers, the
// direction marks through the game's jump table, and the per-frame
// refresh with and without a selected ship.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/space/scene/panel_records.h"
#include "game/space/scene/space_scene_records.h"
#include "game/space/scene/view_readouts.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/space_test.h"

namespace {

// Address of the jump table through which the game picks the code for a direction. The test fills
// it with code addresses, because guest memory must hold them before the function can jump.
constexpr std::uint32_t kMarkTable = 0x493298;

// Gives the mode-7 screen a row of eight state pictures in guest memory. Tests set the states
// beforehand and read them back afterwards to see which pictures a call has touched.
class ViewReadoutTest : public SpaceTest {
 protected:
  void SetUp() override {
    SpaceTest::SetUp();
    pictures_ = allocate(PanelStatePicture::kBytes * 8);
    mode7_screen().anim_items().set(pictures_);
  }

  std::vector<std::int32_t> picture_states() const {
    std::vector<std::int32_t> states;
    for (std::uint32_t i = 0; i < 8; ++i)
      states.push_back(PanelStatePicture(pictures_ + PanelStatePicture::kBytes * i).state().get());
    return states;
  }
  void set_picture_states(std::int32_t state) const {
    for (std::uint32_t i = 0; i < 8; ++i)
      PanelStatePicture(pictures_ + PanelStatePicture::kBytes * i).state().set(state);
  }

  // Builds a text item in guest memory and returns its address. A buffer of 0 makes an item
  // without text, for which a value readout clears and marks its box but draws nothing.
  static std::uint32_t text_item(std::int32_t x1, std::int32_t y1, std::int32_t x2,
                                 std::int32_t y2, std::uint32_t buffer) {
    const PanelTextItem item(allocate(PanelTextItem::kBytes));
    item.rect().left().set(x1);
    item.rect().top().set(y1);
    item.rect().right().set(x2);
    item.rect().bottom().set(y2);
    item.text().set(buffer);
    return item.address();
  }

  std::uint32_t pictures_ = 0;
};

// Cuts a recorded call to its leading words, so that trailing words do not matter in a comparison.
// The call must hold at least that many, as there is no check here.
std::vector<std::uint32_t> first(const NeighbourCall& call, std::size_t words) {
  return {call.arguments.begin(), call.arguments.begin() + static_cast<std::ptrdiff_t>(words)};
}

// For a box of 500, 300 to 540, 308 the fill starts one pixel in, at 501, 301, and keeps the right
// and bottom edges. Text goes to 501, 302, and the dirty rectangle is the whole box moved by the
// same one and two pixels: 501, 302 to 541, 310.
TEST_F(ViewReadoutTest, AReadoutClearsInsideItsBoxDrawsOneRightTwoDownAndMarksTheShiftedBox) {
  for (const GameFn f : {GameFn::fill_screen_rect, GameFn::draw_text_alt_entry, GameFn::mark_rect_dirty})
    fake_neighbour(f);
  constexpr std::uint32_t kFormat = 0x4FC7B3;
  poke_text(kFormat, "%d");
  const std::uint32_t buffer = allocate(16);
  const std::uint32_t item = text_item(500, 300, 540, 308, buffer);
  const std::uint32_t text = allocate(8);

  game_call<GameFn::readout_draw_text>(item, text, 0xA9);
  // A null text still clears and marks the box, which is how a readout is blanked.
  game_call<GameFn::readout_draw_text>(item, 0u, 7);
  game_call<GameFn::readout_draw_value>(item, -42, 0xA9);
  EXPECT_EQ(peek_text(buffer), "-42");
  // The value is printed into the item's own buffer, so once that is taken away there is nothing
  // to draw and 17 leaves just the fill and the mark.
  PanelTextItem(item).text().set(0);
  game_call<GameFn::readout_draw_value>(item, 17, 0xA9);

  const std::vector<NeighbourCall> calls = neighbour_calls();
  const std::vector<std::uint32_t> fill = {501, 301, 540, 308};
  const std::vector<std::uint32_t> mark = {501, 302, 541, 310};
  struct Expected {
    GameFn function;
    std::vector<std::uint32_t> words;
  };
  // The four calls in order: text given, text null, value with a buffer, value without one. They
  // make 3 + 2 + 3 + 2 = 10 neighbour calls, and the size is checked first so that the loop cannot
  // run past either list.
  const std::vector<Expected> expected = {
      {GameFn::fill_screen_rect, {501, 301, 540, 308, 0xA9}},
      {GameFn::draw_text_alt_entry, {501, 302, text}},
      {GameFn::mark_rect_dirty, mark},
      {GameFn::fill_screen_rect, {501, 301, 540, 308, 7}},
      {GameFn::mark_rect_dirty, mark},
      {GameFn::fill_screen_rect, {501, 301, 540, 308, 0xA9}},
      {GameFn::draw_text_alt_entry, {501, 302, buffer}},
      {GameFn::mark_rect_dirty, mark},
      {GameFn::fill_screen_rect, {501, 301, 540, 308, 0xA9}},
      {GameFn::mark_rect_dirty, mark},
  };
  ASSERT_EQ(calls.size(), expected.size());
  for (std::size_t i = 0; i < calls.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(calls[i].function, expected[i].function);
    EXPECT_EQ(first(calls[i], expected[i].words.size()), expected[i].words);
  }
}

TEST_F(ViewReadoutTest, EachDirectionCodeMarksThePicturesOfItsPattern) {
  // The first and last entries are the same address, so codes 0 and 7 must give the same pattern.
  // Code 8 has no entry and is expected to set all eight pictures to 2.
  const std::vector<std::uint32_t> patterns = {0x49311F, 0x493160, 0x4931A1, 0x4931BB,
                                               0x4931FC, 0x493216, 0x493257, 0x49311F};
  poke_words(kMarkTable, patterns);
  const std::vector<std::vector<std::int32_t>> states = {
      {0, 2, 0, 2, 2, 2, 0, 2}, {2, 0, 0, 2, 2, 2, 0, 2}, {2, 2, 2, 2, 0, 2, 2, 2},
      {2, 0, 2, 0, 2, 2, 2, 0}, {2, 2, 2, 2, 2, 0, 2, 2}, {0, 2, 2, 0, 2, 2, 2, 0},
      {2, 0, 2, 0, 2, 2, 2, 0}, {0, 2, 0, 2, 2, 2, 0, 2}, {2, 2, 2, 2, 2, 2, 2, 2}};
  const ShipRecord player = add_ship({.kind = kPlayerShipKind});
  const ShipRecord other = add_ship({.kind = 5});
  ship_list().selected().set(other.address());
  std::uint32_t code = 0;
  // The fake returns the loop's own variable by reference, so each pass decides which direction
  // the game sees. It also checks that the player's ship is measured against the position of the
  // selected one.
  fake_neighbour(GameFn::ship_reference_points, [&](const RecordedCall& call) {
    EXPECT_EQ(call.arguments[0], player.address());
    EXPECT_EQ(call.arguments[1], other.position().address());
    return code;
  });
  fake_neighbour(GameFn::debug_printf);
  for (code = 0; code < 9; ++code) {
    SCOPED_TRACE(code);
    // State 1 occurs in none of the expected patterns, so a picture that the call failed to write
    // would show up.
    set_picture_states(1);
    EXPECT_EQ(game_call<GameFn::view_update_direction_marks>(), code);
    EXPECT_EQ(picture_states(), states[code]);
  }
  // One debug line per change of code; the last code was 0 to begin with.
  EXPECT_EQ(calls_of(GameFn::debug_printf).size(), 8u);
  // The loop leaves the variable at 9, so it is set back to 8, the last code the game saw.
  // Repeating that code must add no debug line.
  code = 8;
  game_call<GameFn::view_update_direction_marks>();
  EXPECT_EQ(calls_of(GameFn::debug_printf).size(), 8u);
}

// The first and last table entries and the codes just outside them are tried. 0xFFFFFFFF is -1
// when read as signed, so a range test that checked the upper end on signed values alone would
// read before the table.
TEST_F(ViewReadoutTest, TheFacingSystemTableAnswersForCodesZeroToSevenOnly) {
  poke_words(0x567F1C, {10, 11, 12, 13, 14, 15, 16, 17});
  std::uint32_t code = 0;
  fake_neighbour(GameFn::ship_reference_points, [&](const RecordedCall&) { return code; });
  const std::uint32_t ship = allocate(ShipRecord::kBytes);
  for (const auto& [given, answer] : {std::pair{0u, 10}, {7u, 17}, {8u, 0}, {0xFFFFFFFFu, 0}}) {
    code = given;
    EXPECT_EQ(static_cast<std::int32_t>(game_call<GameFn::ship_facing_system_by_table>(ship, ship)),
              answer);
  }
}

// Replaces the drawers with fakes that write each readout as a short string, such as "2 1" for
// item 2 showing 1. A test can then compare the content and the order of a whole refresh at once.
class ViewPanelsTest : public ViewReadoutTest {
 protected:
  void SetUp() override {
    ViewReadoutTest::SetUp();
    for (const GameFn f :
         {GameFn::panel_draw_state_picture, GameFn::panel_draw_toggle_element,
          GameFn::save_text_state, GameFn::restore_text_state, GameFn::select_font,
          GameFn::set_text_colours})
      fake_neighbour(f);
    // Which item each readout filled with what text, as the call saw it.
    fake_neighbour(GameFn::readout_draw_text, [this](const RecordedCall& call) {
      EXPECT_EQ(call.arguments[2], kReadoutBox);
      // The text is read during the call, since a buffer may hold something else by the time the
      // test looks at it.
      readouts_.push_back(item_of(call) + " " + peek_text(call.arguments[1]));
      return 0u;
    });
    fake_neighbour(GameFn::readout_draw_value, [this](const RecordedCall& call) {
      EXPECT_EQ(call.arguments[2], kReadoutBox);
      readouts_.push_back(item_of(call) + " " +
                          std::to_string(static_cast<std::int32_t>(call.arguments[1])));
      return 0u;
    });
    fake_neighbour(GameFn::draw_text_alt_entry, [this](const RecordedCall& call) {
      // The first argument is the horizontal position, so "label 574" is a label drawn at x = 574.
      readouts_.push_back("label " + std::to_string(call.arguments[0]));
      return 0u;
    });
    // The direction is fixed at 3, which is why the tables below are filled at index 3 only: one
    // gives the name's address, the other the system whose value is shown.
    fake_neighbour(GameFn::view_update_direction_marks, 3);
    fake_neighbour(GameFn::scale_int_to_float, [](const RecordedCall& call) {
      // A float result travels back as its 32-bit pattern. The formula turns the ship's angles 40
      // and 9 into 9.25 and 1.5, which the readouts show as 9 and 1, so fractions are cut off and
      // not rounded.
      return std::bit_cast<std::uint32_t>(static_cast<float>(call.arguments[0]) / 4.0f - 0.75f);
    });
    poke_text(0x4FC764, "%.1f");
    // The planted constants act as divisors: system 6 has value 5, shown as 5 / 2.0 = 2.5, and the
    // ship's readout value gives 3.0 / 4.0 = 0.75 under the second format.
    wrf64(0x4FC76D, 2.0);
    poke_text(0x4FC775, "%.2f");
    wrf64(0x4FC77C, 4.0);
    poke_words(0x567F3C + 4 * 3, {0x5E0000});
    poke_words(0x567F1C + 4 * 3, {6});
    player_ = add_ship({.kind = kPlayerShipKind, .angles = {40, 9, 0}});
    player_.readout_value().set(3.0f);
    player_systems().system(6).value().set(5);
  }

  // Turns an item's address back into its index in the readout array, so the expectations need no
  // addresses.
  static std::string item_of(const RecordedCall& call) {
    return std::to_string((call.arguments[0] - kReadoutItems) / PanelTextItem::kBytes);
  }

  std::vector<std::string> readouts_;
  ShipRecord player_{0};
};

// Items 0 and 1 and their label depend on the selected ship and come first; items 2 to 4 and the
// second label belong to the player. The text state is saved and restored once for the whole
// refresh, not once per readout.
TEST_F(ViewPanelsTest, WithASelectedShipTheDirectionReadoutsComeBeforeThePlayersOwn) {
  poke_text(0x5E0000, "AFT");
  const ShipRecord other = add_ship({.kind = 5});
  ship_list().selected().set(other.address());
  game_call<GameFn::space_draw_view_panels>();
  EXPECT_EQ(readouts_, (std::vector<std::string>{"0 AFT", "1 2.5", "label 574", "2 1", "3 9",
                                                  "4 0.75", "label 563"}));
  EXPECT_EQ(calls_of(GameFn::save_text_state).size(), 1u);
  EXPECT_EQ(calls_of(GameFn::restore_text_state).size(), 1u);
}

// A selected ship that has been removed counts as no selection for the readouts, but the pictures
// tell the two apart: with no selection they are set to 2, with a removed ship they keep the 0
// planted here.
TEST_F(ViewPanelsTest, WithoutASelectionOrWithItRemovedOnlyThePlayersReadoutsAreRedrawn) {
  const ShipRecord other = add_ship({.kind = 5});
  for (const bool removed : {false, true}) {
    SCOPED_TRACE(removed);
    readouts_.clear();
    ship_list().selected().set(removed ? other.address() : 0);
    other.removed().set(removed ? 1 : 0);
    set_picture_states(0);
    game_call<GameFn::space_draw_view_panels>();
    EXPECT_EQ(readouts_, (std::vector<std::string>{"2 1", "3 9", "4 0.75", "label 563"}));
    EXPECT_TRUE(calls_of(GameFn::view_update_direction_marks).empty());
    // The pictures fall back only when there is no selection at all.
    EXPECT_EQ(picture_states(), std::vector<std::int32_t>(8, removed ? 0 : 2));
  }
}

TEST_F(ViewPanelsTest, ThePictureRowAndTogglesAreDrawnWhileTheFlagIsSetLitByTheirSystems) {
  kReadoutRefresh.set(1);
  // Picture i follows system 13 + i, so systems 15 and 20 light pictures 2 and 7. Levels of 1 and
  // -1 show that any nonzero level counts, whatever its sign.
  player_systems().system(13 + 2).level().set(1);
  player_systems().system(13 + 7).level().set(-1);
  const SpacePanel panel = mode7_screen().panel(4);
  SpaceFrameState::current_view.set(4);
  // The toggles are the panel's elements 16 to 18, so the panel needs at least 19 elements. Each
  // gets an item address that ends in its own index, to tell them apart.
  const std::uint32_t elements = allocate(PanelElement::kBytes * 19);
  panel.elements().set(elements);
  panel.element_count().set(19);
  for (std::uint32_t i = 16; i < 19; ++i)
    PanelElement(elements + PanelElement::kBytes * i).item().set(0x5D0000 + i);
  ship_list().player().set(0);

  game_call<GameFn::space_draw_view_panels>();
  EXPECT_EQ(picture_states(), (std::vector<std::int32_t>{2, 2, 1, 2, 2, 2, 2, 1}));
  const std::vector<NeighbourCall> drawn =
      calls_among({GameFn::panel_draw_state_picture, GameFn::panel_draw_toggle_element});
  // Eight pictures and then three toggles, in index order. The count is asserted before the list
  // is indexed.
  ASSERT_EQ(drawn.size(), 11u);
  for (std::uint32_t i = 0; i < 8; ++i)
    EXPECT_EQ(drawn[i].arguments[0], pictures_ + PanelStatePicture::kBytes * i);
  for (std::uint32_t i = 0; i < 3; ++i) EXPECT_EQ(drawn[8 + i].arguments[0], 0x5D0010 + i);
  // No player's ship: no readouts.
  EXPECT_TRUE(readouts_.empty());
}

}  // namespace
