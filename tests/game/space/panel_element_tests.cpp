// Elements of a space panel: an element made ready, radio rings over a
// panel's elements, and the view buttons' view number and deselection.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/space/scene/panel_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/binding_checks.h"
#include "tests/game/support/space_test.h"

namespace {

// Records in guest memory are filled with 0xEE, a game function runs on them, and their bytes are
// compared with an image worked out on the host side. Because whole records are compared, a byte
// that should have been left alone fails a test just as a wrong result does. Element setup and the
// rings work on elements, while the view number and the deselection work on a row of view buttons.
// The last test calls none of the listed functions and just asks whether they are bound.
constexpr std::uint32_t kElements = 44;

class PanelElementTest : public SpaceTest {
 protected:
  // View 0's panel of the mode-7 screen with 44 elements, each byte 0xEE.
  SpacePanel make_panel() {
    const SpacePanel panel = mode7_screen().panel(0);
    panel.element_count().set(kElements);
    // The elements stay raw 0xEE and are not run through panel_element_init, so in the ring test a
    // changed byte can come from the linking alone.
    panel.elements().set(allocate(PanelElement::kBytes * kElements));
    poke_bytes(panel.elements().get(),
               std::vector<std::uint8_t>(PanelElement::kBytes * kElements, 0xEE));
    return panel;
  }
};

TEST_F(PanelElementTest, InitSetsActiveAndClearsExactlyItsFields) {
  const std::uint32_t element = allocate(PanelElement::kBytes);
  // The filler is neither 0 nor 1, so a cleared byte, the active byte and an untouched byte can
  // all be told apart.
  poke_bytes(element, std::vector<std::uint8_t>(PanelElement::kBytes, 0xEE));

  game_call<GameFn::panel_element_init>(element);

  std::vector<std::uint8_t> expected(PanelElement::kBytes, 0);
  expected[0] = 1;
  // These 18 offsets are the bytes that init must leave as they were. A caller cannot count on
  // them being zero afterwards, so a change that clears the record in one sweep would fail here.
  for (const std::uint32_t kept : {1, 2, 3, 20, 21, 22, 23, 24, 25, 26, 27, 46, 47, 73, 74, 75, 82, 83})
    expected[kept] = 0xEE;
  EXPECT_EQ(peek_bytes(element, PanelElement::kBytes), expected);
}

TEST_F(PanelElementTest, RingsLinkEachMemberToTheNextAndTheLastBackToTheFirst) {
  // An equal first and last still make a ring when they are not 0: 5..5 points element 5 at
  // itself, while 0..0 writes nothing.
  const struct {
    std::uint32_t first, last;
    std::vector<std::pair<int, int>> links;  // element, the element it points at
  } cases[] = {
      {33, 42, {{33, 34}, {34, 35}, {35, 36}, {36, 37}, {37, 38}, {38, 39}, {39, 40}, {40, 41},
                {41, 42}, {42, 33}}},
      {5, 5, {{5, 5}}},
      {0, 3, {{0, 1}, {1, 2}, {2, 3}, {3, 0}}},
      // A range that runs backwards, or (0, 0), links nothing.
      {7, 6, {}},
      {0, 0, {}},
  };
  // A new panel is made for each case, so links written by one ring cannot show up in the
  // comparison of the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "ring " << c.first << ".." << c.last);
    const SpacePanel panel = make_panel();
    const std::uint32_t elements = panel.elements().get();

    game_call<GameFn::panel_elements_link_ring>(panel.address(), c.first, c.last);

    std::vector<std::uint8_t> expected(PanelElement::kBytes * kElements, 0xEE);
    for (const auto& [element, next] : c.links) {
      const std::uint32_t link = elements + PanelElement::kBytes * static_cast<std::uint32_t>(next);
      // The link is a guest address stored with its low byte first at offset 68 of the element. In
      // the ring 33..42, bytes 68 to 71 of element 33 hold the array's address plus 34 records,
      // and those of element 42 hold it plus 33 records.
      for (std::uint32_t b = 0; b < 4; ++b)
        expected[PanelElement::kBytes * static_cast<std::uint32_t>(element) + 68 + b] =
            static_cast<std::uint8_t>(link >> (8 * b));
    }
    EXPECT_EQ(peek_bytes(elements, PanelElement::kBytes * kElements), expected);
  }
}

TEST_F(PanelElementTest, ViewButtonsAnswerTheirViewAndAreDeselectedByCount) {
  constexpr std::uint32_t kButtons = 6;
  const std::uint32_t buttons = allocate(PanelViewButton::kBytes * kButtons);
  poke_bytes(buttons, std::vector<std::uint8_t>(PanelViewButton::kBytes * kButtons, 0xEE));
  const PanelViewButton third(buttons + 2 * PanelViewButton::kBytes);
  // A negative number shows that all 32 bits come back: the call's result is cast to a signed
  // value before it is compared with -3.
  third.view().set(-3);
  EXPECT_EQ(static_cast<std::int32_t>(game_call<GameFn::panel_item_get_view>(third.address())),
            -3);

  // The snapshot is taken after the view number is set, so the -3 in the third button is part of
  // what the deselection must preserve.
  const std::vector<std::uint8_t> before = peek_bytes(buttons, PanelViewButton::kBytes * kButtons);
  // A count of 0 must write nothing, not even to the first button.
  game_call<GameFn::panel_view_buttons_deselect>(buttons, 0u);
  EXPECT_EQ(peek_bytes(buttons, PanelViewButton::kBytes * kButtons), before);

  game_call<GameFn::panel_view_buttons_deselect>(buttons, 5u);
  std::vector<std::uint8_t> expected = before;
  // Five of the six buttons lose just their first byte. The sixth keeps 0xEE there, which catches
  // a loop that runs one record too far.
  for (std::uint32_t i = 0; i < 5; ++i) expected[PanelViewButton::kBytes * i] = 0;
  EXPECT_EQ(peek_bytes(buttons, PanelViewButton::kBytes * kButtons), expected);
}

TEST_F(PanelElementTest, EveryPanelFunctionIsBound) {
  const GameFn functions[] = {
      GameFn::panel_element_init,        GameFn::panel_elements_link_ring,
      GameFn::panel_item_get_view,       GameFn::panel_view_buttons_deselect,
      GameFn::panel_draw_panel,          GameFn::panel_draw_toggle_element,
      GameFn::panel_draw_text_element,   GameFn::panel_draw_label_element,
      GameFn::panel_draw_outline,        GameFn::panel_draw_view_button,
      GameFn::panel_draw_picture,        GameFn::panel_draw_push_button,
      GameFn::panel_draw_state_picture,  GameFn::panel_draw_bitmap_pair,
      GameFn::panel_draw_frame_element,  GameFn::gauge_draw,
      GameFn::gauge_draw_cells,          GameFn::gauge_draw_boxed_cells,
      GameFn::gauge_draw_bevel_cells,    GameFn::gauge_draw_twin_bar,
      GameFn::panel_clear_element,       GameFn::panel_clear_fixed_areas,
      GameFn::panel_ring_release_others, GameFn::panel_toggle_click,
      GameFn::panel_update_timed_element, GameFn::panel_toggle_release,
      GameFn::panel_push_button_click,   GameFn::panel_update_timed_bitmaps,
      GameFn::panel_draw_bitmap_pair2,   GameFn::mode7_control_toggle_click,
      GameFn::mode9_control_toggle_click, GameFn::panel_indicator_click,
      GameFn::panel_indicator_switch_off, GameFn::panel_slot_button_click,
      GameFn::panel_slot_button_release, GameFn::panel_update_timed_slot_button,
      GameFn::gauge_click_set_percent,   GameFn::gauge_click_set_min_one,
      GameFn::gauge_click_set_tenths,    GameFn::mode7_panel_add_elements_1,
      GameFn::mode7_panel_add_elements_2, GameFn::mode7_panel_add_elements_3,
      GameFn::mode7_panel_add_elements_4, GameFn::mode7_panel_add_elements_5,
      GameFn::mode7_panel_add_elements_6, GameFn::mode7_panel_add_elements_7,
      GameFn::mode7_panel_add_elements_8, GameFn::mode7_panel_add_elements_9,
      GameFn::mode7_panel_add_elements_10, GameFn::mode7_panel_add_elements_11,
      GameFn::mode7_panel_add_elements_12, GameFn::mode7_panel_add_elements_13,
      GameFn::mode7_panel_add_elements_14, GameFn::mode7_panel_add_elements_15,
      GameFn::mode7_panel_add_elements_16, GameFn::mode7_panel_add_elements_17,
      GameFn::mode7_panel_add_elements_18, GameFn::palette_queue_add,
      GameFn::palette_flush_cycle_queue, GameFn::palette_queue_reset,
      GameFn::palette_rotate_range,      GameFn::panel_set_system_lamps,
      GameFn::system_lamp_index_into,    GameFn::system_lamp_index,
      GameFn::palette_blink_lamp,        GameFn::palette_cycle_noop_1,
      GameFn::palette_cycle_noop_2,      GameFn::palette_cycle_noop,
  };
  // Comparing with an empty list of strings, not a bare yes or no, makes a failure print the
  // entries that were returned.
  EXPECT_EQ(unbound_game_functions(functions), std::vector<std::string>{});
}

}  // namespace
