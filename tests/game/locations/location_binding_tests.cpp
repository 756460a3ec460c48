// Every built game function of the cursor shapes, the location music, the
// location screen and its item row is bound, the track cases and the view's
// click cases reached only through the game's jump tables among them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/support/binding_checks.h"
#include "tests/support/guest_machine_test.h"

namespace {

// Adds nothing to the base fixture; the separate name gives these checks a suite of their own in
// the test report.
class LocationBindings : public GuestMachineTest {};

// Runs none of the listed functions: it only asks the binding check which of them are unbound.
// What they do is left to the behaviour tests.
TEST_F(LocationBindings, EveryBuiltFunctionIsBound) {
  // This list is kept by hand, so a function left out of it is not checked by this test. Add the
  // entry together with the binding of a new function, including a case that no C++ code calls by
  // name.
  const GameFn functions[] = {
      GameFn::set_cursor_shape,
      GameFn::get_cursor_shape,
      GameFn::cursor_startup,
      GameFn::cursor_shutdown,
      GameFn::set_cursor_kind,
      GameFn::push_pop_cursor,
      GameFn::cursor_from_sprite_frame,
      GameFn::set_busy_cursor,
      GameFn::sprite_get_frame,
      GameFn::sprite_get_hot_spot,
      GameFn::play_location_arrival_music,
      GameFn::play_location_music,
      GameFn::start_location_music,
      GameFn::location_music_schedule,
      GameFn::service_sound_and_ui,
      GameFn::location_track_case_2,
      GameFn::location_track_case_3,
      GameFn::location_track_case_4,
      GameFn::location_track_case_5,
      GameFn::location_track_case_6,
      GameFn::location_track_case_7,
      GameFn::location_5_track_case_1,
      GameFn::location_5_track_case_2,
      GameFn::location_5_track_case_3,
      GameFn::location_5_track_case_4,
      GameFn::location_5_track_case_5,
      GameFn::location_5_track_case_6,
      GameFn::location_5_track_case_7,
      GameFn::run_location_screen,
      GameFn::build_location_panel,
      GameFn::hit_test_object_list,
      GameFn::find_object_at_point,
      GameFn::handle_view_click,
      GameFn::view_click_case_walk,
      GameFn::view_click_case_look,
      GameFn::view_click_case_use,
      GameFn::view_click_case_talk,
      GameFn::say_action_response,
      GameFn::compose_action_label,
      GameFn::hover_item_slot,
      GameFn::hover_location_view,
      GameFn::drag_location_object,
      GameFn::panel_add_item,
      GameFn::panel_remove_item,
      GameFn::release_item_cursor,
      GameFn::panel_slots_mark_redraw,
      GameFn::item_row_scroll_back,
      GameFn::item_row_scroll_forward,
      GameFn::draw_item_slot,
      GameFn::item_slot_click,
  };
  // Comparing with an empty list of strings, and not just a count, makes a failure print the
  // entries that the check returned, so several gaps show up in one run.
  EXPECT_EQ(unbound_game_functions(functions), std::vector<std::string>{});
}

}  // namespace
