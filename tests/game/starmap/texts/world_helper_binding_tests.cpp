/*
 * Checks that the travel, vector, time, event and sound helpers are bound to their guest
 * functions, and that functions can be reached by the different call routes. The first test
 * compares a list of functions against the bindings; the second calls a cue through each route and
 * looks at the sound call it causes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/binding_checks.h"
#include "tests/game/starmap/texts/worldtext_test.h"

namespace {

class WorldHelperBindings : public WorldTextTest {};

// The list is kept by hand, so a newly built helper is only covered once it is added here.
// Comparing names with an empty list makes a failure print the functions that are not bound.
TEST_F(WorldHelperBindings, EveryBuiltFunctionIsBound) {
  const GameFn functions[] = {
      GameFn::travel_split_units,      GameFn::travel_time_from_speed_code,
      GameFn::travel_distance_for_time, GameFn::travel_supply_left,
      GameFn::travel_supply_left_1,    GameFn::travel_supply_left_2,
      GameFn::travel_speed_overhead,   GameFn::travel_time_consumption,
      GameFn::power_of_int,            GameFn::travel_supply_rate,
      GameFn::travel_supply_fraction,  GameFn::travel_check_range,
      GameFn::travel_check_journey,    GameFn::travel_state_all_set,
      GameFn::travel_find_lower_speed, GameFn::travel_apply_journey,
      GameFn::return_32767,            GameFn::world_schedule_timed_events,
      GameFn::event_info_position,     GameFn::copy_event_body,
      GameFn::vec3d_dot,               GameFn::vec3d_sub,
      GameFn::vec3d_direction,         GameFn::point_line_distance,
      GameFn::clip_to_signed_limit,    GameFn::vec3_step_toward,
      GameFn::compare_field4,          GameFn::mark_entry_places_scanned,
      GameFn::mark_place_scanned,      GameFn::ring_table_word,
      GameFn::grid_cell_index,         GameFn::grid_cell_at_position,
      GameFn::mask_low_five_bits,      GameFn::convert_hms_to_seconds,
      GameFn::scale_hms_time,          GameFn::split_seconds_to_hms,
      GameFn::play_cue_and_wait_a,     GameFn::play_cue_and_wait_b,
      GameFn::play_cue_roll_systems_d, GameFn::play_cue_roll_systems_e,
      GameFn::roll_ship_system_levels, GameFn::get_record_byte36,
      GameFn::get_record_byte35,       GameFn::play_sound_and_wait,
  };
  EXPECT_EQ(unbound_game_functions(functions), std::vector<std::string>{});
}

TEST_F(WorldHelperBindings, CuesWithoutACallerAreReachedThroughTheMap) {
  fake_neighbour(GameFn::play_sound_and_wait);
  // This is the slot from which the cue called below takes its sound.
  wr32(0x559E58, 0x00400000);
  for (const CallRoute route : kCallRoutes) {
    // Without clearing, calls from earlier routes would add up and the count of one would fail
    // from the second route on.
    clear_neighbour_calls();
    call_by<GameFn::play_cue_and_wait_a>(route);
    ASSERT_EQ(calls_of(GameFn::play_sound_and_wait).size(), 1u) << call_route_name(route);
    EXPECT_EQ(calls_of(GameFn::play_sound_and_wait)[0].arguments[0], 0x00400000u);
  }
  EXPECT_EQ(call_by<GameFn::return_32767>(CallRoute::map), 32767u);
}

}  // namespace
