/*
 * Builds the mode buttons that the panel tests act on and fakes the game functions their handlers
 * call. Set-up creates four controls with their picture records, then installs fakes that log into
 * calls_ and answer from fixed values or from members a test can change later. The helpers write a
 * handler entry and an event into guest memory and return their addresses for a test to pass on.
 * Afterwards the checks compare guest state and the logged calls, so hold_item has to run before
 * the handler and expect_put_back after it.
 */
#include "tests/game/locations/panel_test.h"

#include <gtest/gtest.h>

#include "game/binding/game_function.h"
#include "game/records/ui_control.h"
#include "game/records/location_screen_state.h"
#include "game/locations/panel_item_row.h"
#include "runtime/machine/guest_memory.h"

namespace {

// Where the handler entries and events of a test lie.
constexpr std::uint32_t kPanelTestEntry = kControlTestData + 0x600;
// There is one entry and one event, not a pool: each new mouse or key event overwrites the one
// before, so an address is good only until the next is made.
constexpr std::uint32_t kPanelTestEvent = kControlTestData + 0x680;

struct ModeButtonPlace {
  std::int32_t x0, y0, x1, y1;
};
// Indexed by mode, not by position: look is upper left, walk lower right, talk lower left and use
// upper right.
constexpr ModeButtonPlace kPanelTestModePlaces[] = {
    {108, 424, 147, 450}, {148, 451, 188, 476}, {108, 451, 147, 476}, {148, 424, 188, 450}};

}  // namespace

void PanelTest::SetUp() {
  LocationScreenTest::SetUp();
  for (std::uint32_t n = 0; n < 4; ++n) {
    const ModeButtonPlace& place = kPanelTestModePlaces[n];
    mode_buttons_[n] = make_control(kScreenRoot, place.x0, place.y0, place.x1, place.y1);
    // Each record starts with the control's address, then the normal picture at 4 and the selected
    // one at 8.
    const std::uint32_t record = kLocationModeButtons + n * kLocationModeButtonBytes;
    wr32(record, mode_buttons_[n]);
    wr32(record + 4, normal_picture(n));
    wr32(record + 8, selected_picture(n));
  }
  // The number is how many arguments are recorded, so it must match what the checks list for that
  // function.
  for (const auto& [function, arity] :
       {std::pair{GameFn::sprite_show, 1u}, {GameFn::cursor_from_sprite_frame, 2u},
        {GameFn::set_cursor_kind, 2u}, {GameFn::hover_location_view, 3u},
        {GameFn::refresh_location_objects, 1u}, {GameFn::dialogue_play_voice, 0u},
        {GameFn::mark_rect_dirty, 4u}, {GameFn::draw_picture_clipped, 3u},
        {GameFn::fill_screen_rect, 5u}, {GameFn::save_text_state, 0u},
        {GameFn::select_font, 1u}, {GameFn::draw_text, 3u}, {GameFn::restore_text_state, 0u},
        {GameFn::sound_play, 2u}, {GameFn::open_message_box, 7u},
        {GameFn::object_do_action, 6u}})
    calls_.fake(function, arity);
  // A nonzero argument pushes and zero pops, never below zero. The new depth is the answer, so
  // from depth 2 two pops answer 1 and then 0, and a loop waiting for 0 ends.
  calls_.fake(GameFn::push_pop_cursor, 1, [this](const RecordedCall& call) {
    cursor_depth_ = call.arguments[0] != 0 ? cursor_depth_ + 1 : std::max(0, cursor_depth_ - 1);
    return static_cast<std::uint32_t>(cursor_depth_);
  });
  // The member is read when the call happens, so a test may set it after SetUp.
  calls_.fake(GameFn::run_game_menu, 1, [this](const RecordedCall&) { return menu_result_; });
  calls_.fake(GameFn::sound_load, 3, [](const RecordedCall&) { return kConfirmSound; });
  calls_.fake(GameFn::get_sound_volume, 0, [](const RecordedCall&) { return kSoundVolume; });
  calls_.fake(GameFn::run_modal_dialog, 2, [this](const RecordedCall&) { return box_answer_; });
  calls_.fake(GameFn::close_message_box, 2,
              [](const RecordedCall& call) { return call.arguments[0]; });
  calls_.fake(GameFn::object_resolve, 1,
              [](const RecordedCall& call) { return resolved(call.arguments[0]); });
}

void PanelTest::hold_item(std::uint32_t index) {
  set_item_row({0x7001, 0x7003, 0x7005}, true);
  // The held item is an address within the row, so the row must be set first and index must be 0
  // to 2. Zero means nothing is held, which item 0 is not.
  kLocationHeldItem.set(kLocationPanelItems.get() + index * kLocationPanelItemBytes);
}

std::uint32_t PanelTest::item_sprite(std::uint32_t index) {
  return panel_item(static_cast<std::int32_t>(index)).sprite().get();
}

std::uint32_t PanelTest::entry(std::uint8_t kind, std::uint32_t value) {
  const UiHandler record(kPanelTestEntry);
  record.kind().set(kind);
  record.caller_value().set(value);
  return record.address();
}

std::uint32_t PanelTest::mouse_event(std::int32_t x, std::int32_t y) {
  const UiEvent event(kPanelTestEvent);
  event.mouse_x().set(x);
  event.mouse_y().set(y);
  return event.address();
}

std::uint32_t PanelTest::key_event(std::uint32_t code) {
  wr32(kPanelTestEvent, code);
  return kPanelTestEvent;
}

std::vector<GameFn> PanelTest::called() const {
  std::vector<GameFn> functions;
  for (const RecordedCall& call : calls_.calls()) functions.push_back(call.function);
  return functions;
}

void PanelTest::expect_put_back(std::uint32_t index) const {
  EXPECT_EQ(kLocationHeldItem.get(), 0u);
  // Exactly one sprite may be shown, that of the item at index, so index must be the one given to
  // hold_item and older calls must have been cleared.
  EXPECT_EQ(calls_.calls_of(GameFn::sprite_show),
            (std::vector<RecordedCall>{{GameFn::sprite_show, {item_sprite(index)}}}));
  EXPECT_EQ(calls_.calls_of(GameFn::cursor_from_sprite_frame),
            (std::vector<RecordedCall>{{GameFn::cursor_from_sprite_frame, {0, 0xFFFFFFFFu}}}));
}
