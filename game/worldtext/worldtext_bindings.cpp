/*
 * Ties game function ids to the host routines for world tables, generated bodies, dialog texts,
 * travel, times, sound cues and vectors. No routine runs here: the code takes addresses, pairs
 * each with an id in one constant table and hands that table out as a span. A routine is entered
 * through its `game_function` wrapper, not as its own address. The table is fixed at compile time
 * and holds no changing state, so `worldtext_bindings` gives the same result however often and
 * whenever it is called. A routine bound here needs its declaration from one of the headers above.
 */
#include "game/worldtext/worldtext_bindings.h"

#include <array>

#include "game/binding/game_function.h"
#include "game/worldtext/body_distances.h"
#include "game/worldtext/body_generator.h"
#include "game/worldtext/body_kinds.h"
#include "game/worldtext/dialog_texts.h"
#include "game/worldtext/entry_rolls.h"
#include "game/worldtext/place_marks.h"
#include "game/worldtext/route_vectors.h"
#include "game/worldtext/sound_cues.h"
#include "game/worldtext/text_formatting.h"
#include "game/worldtext/travel_journey.h"
#include "game/worldtext/travel_supplies.h"
#include "game/worldtext/travel_time.h"
#include "game/worldtext/world_grid.h"
#include "game/worldtext/world_tables.h"
#include "game/worldtext/world_timed_events.h"

namespace {

// Each row names its routine twice, as the id and as the template argument, and the two names
// agree in every row. The compiler does not compare them, since all wrappers go into the same
// field of `GameBinding`: `get_field44_or_default` set against the id `get_field48_or_default`
// would still build, and calls for that id would reach the wrong routine. Take care with rows that
// differ by one character, such as `travel_supply_left_1` and `travel_supply_left_2`, or
// `get_record_byte36` and `get_record_byte35`. The array's length is deduced, so a row can be
// added or removed without changing a count.
constexpr std::array kWorldtextBindings = {
    GameBinding{GameFn::world_tables_load, &game_function<&world_tables_load>},
    GameBinding{GameFn::split_three_bit_fields, &game_function<&split_three_bit_fields>},
    GameBinding{GameFn::test_entry_flag_and_level, &game_function<&test_entry_flag_and_level>},
    GameBinding{GameFn::free_dialog_text, &game_function<&free_dialog_text>},
    GameBinding{GameFn::system_generate_bodies, &game_function<&system_generate_bodies>},
    GameBinding{GameFn::system_free_bodies, &game_function<&system_free_bodies>},
    GameBinding{GameFn::system_roll_body_count, &game_function<&system_roll_body_count>},
    GameBinding{GameFn::system_reset_counters, &game_function<&system_reset_counters>},
    GameBinding{GameFn::planet_generate, &game_function<&planet_generate>},
    GameBinding{GameFn::planet_roll_kind, &game_function<&planet_roll_kind>},
    GameBinding{GameFn::body_fit_kind, &game_function<&body_fit_kind>},
    GameBinding{GameFn::body_kind_rows, &game_function<&body_kind_rows>},
    GameBinding{GameFn::body_roll_marked, &game_function<&body_roll_marked>},
    GameBinding{GameFn::body_distance_time, &game_function<&body_distance_time>},
    GameBinding{GameFn::moon_distance_time, &game_function<&moon_distance_time>},
    GameBinding{GameFn::moon_roll_kind, &game_function<&moon_roll_kind>},
    GameBinding{GameFn::light_time_to_distance, &game_function<&light_time_to_distance>},
    GameBinding{GameFn::distance_zone, &game_function<&distance_zone>},
    GameBinding{GameFn::roll_four_way, &game_function<&roll_four_way>},
    GameBinding{GameFn::roll_chance_by_case, &game_function<&roll_chance_by_case>},
    GameBinding{GameFn::append_decimal, &game_function<&append_decimal>},
    GameBinding{GameFn::format_class_code, &game_function<&format_class_code>},
    GameBinding{GameFn::format_tenths, &game_function<&format_tenths>},
    GameBinding{GameFn::get_kind_name, &game_function<&get_kind_name>},
    GameBinding{GameFn::get_index_label, &game_function<&get_index_label>},
    GameBinding{GameFn::get_field36_or_default, &game_function<&get_field36_or_default>},
    GameBinding{GameFn::get_field44_or_default, &game_function<&get_field44_or_default>},
    GameBinding{GameFn::get_field48_or_default, &game_function<&get_field48_or_default>},
    GameBinding{GameFn::build_dialog_text_numbers, &game_function<&build_dialog_text_numbers>},
    GameBinding{GameFn::build_dialog_text_checked, &game_function<&build_dialog_text_checked>},
    GameBinding{GameFn::build_dialog_text_pair, &game_function<&build_dialog_text_pair>},
    GameBinding{GameFn::build_dialog_text_table, &game_function<&build_dialog_text_table>},
    GameBinding{GameFn::build_dialog_text_listed, &game_function<&build_dialog_text_listed>},
    GameBinding{GameFn::roll_seeded_entry_values, &game_function<&roll_seeded_entry_values>},
    GameBinding{GameFn::test_children_flag_bit0, &game_function<&test_children_flag_bit0>},
    GameBinding{GameFn::count_children_flag_bit4, &game_function<&count_children_flag_bit4>},
    GameBinding{GameFn::travel_split_units, &game_function<&travel_split_units>},
    GameBinding{GameFn::travel_time_from_speed_code, &game_function<&travel_time_from_speed_code>},
    GameBinding{GameFn::travel_distance_for_time, &game_function<&travel_distance_for_time>},
    GameBinding{GameFn::travel_supply_left, &game_function<&travel_supply_left>},
    GameBinding{GameFn::travel_supply_left_1, &game_function<&travel_supply_left_1>},
    GameBinding{GameFn::travel_supply_left_2, &game_function<&travel_supply_left_2>},
    GameBinding{GameFn::travel_speed_overhead, &game_function<&travel_speed_overhead>},
    GameBinding{GameFn::travel_time_consumption, &game_function<&travel_time_consumption>},
    GameBinding{GameFn::power_of_int, &game_function<&power_of_int>},
    GameBinding{GameFn::travel_supply_rate, &game_function<&travel_supply_rate>},
    GameBinding{GameFn::travel_supply_fraction, &game_function<&travel_supply_fraction>},
    GameBinding{GameFn::travel_check_range, &game_function<&travel_check_range>},
    GameBinding{GameFn::travel_check_journey, &game_function<&travel_check_journey>},
    GameBinding{GameFn::travel_state_all_set, &game_function<&travel_state_all_set>},
    GameBinding{GameFn::travel_find_lower_speed, &game_function<&travel_find_lower_speed>},
    GameBinding{GameFn::travel_apply_journey, &game_function<&travel_apply_journey>},
    GameBinding{GameFn::return_32767, &game_function<&return_32767>},
    GameBinding{GameFn::mark_entry_places_scanned, &game_function<&mark_entry_places_scanned>},
    GameBinding{GameFn::mark_place_scanned, &game_function<&mark_place_scanned>},
    GameBinding{GameFn::ring_table_word, &game_function<&ring_table_word>},
    GameBinding{GameFn::grid_cell_index, &game_function<&grid_cell_index>},
    GameBinding{GameFn::grid_cell_at_position, &game_function<&grid_cell_at_position>},
    GameBinding{GameFn::mask_low_five_bits, &game_function<&mask_low_five_bits>},
    GameBinding{GameFn::convert_hms_to_seconds, &game_function<&convert_hms_to_seconds>},
    GameBinding{GameFn::scale_hms_time, &game_function<&scale_hms_time>},
    GameBinding{GameFn::split_seconds_to_hms, &game_function<&split_seconds_to_hms>},
    GameBinding{GameFn::play_cue_and_wait_a, &game_function<&play_cue_and_wait_a>},
    GameBinding{GameFn::play_cue_and_wait_b, &game_function<&play_cue_and_wait_b>},
    GameBinding{GameFn::play_cue_roll_systems_d, &game_function<&play_cue_roll_systems_d>},
    GameBinding{GameFn::play_cue_roll_systems_e, &game_function<&play_cue_roll_systems_e>},
    GameBinding{GameFn::roll_ship_system_levels, &game_function<&roll_ship_system_levels>},
    GameBinding{GameFn::get_record_byte36, &game_function<&get_record_byte36>},
    GameBinding{GameFn::get_record_byte35, &game_function<&get_record_byte35>},
    GameBinding{GameFn::world_schedule_timed_events, &game_function<&world_schedule_timed_events>},
    GameBinding{GameFn::event_info_position, &game_function<&event_info_position>},
    GameBinding{GameFn::copy_event_body, &game_function<&copy_event_body>},
    GameBinding{GameFn::compare_field4, &game_function<&compare_field4>},
    GameBinding{GameFn::vec3d_dot, &game_function<&vec3d_dot>},
    GameBinding{GameFn::vec3d_sub, &game_function<&vec3d_sub>},
    GameBinding{GameFn::vec3d_direction, &game_function<&vec3d_direction>},
    GameBinding{GameFn::point_line_distance, &game_function<&point_line_distance>},
    GameBinding{GameFn::clip_to_signed_limit, &game_function<&clip_to_signed_limit>},
    GameBinding{GameFn::vec3_step_toward, &game_function<&vec3_step_toward>},
};

}  // namespace

// The span refers to the array itself, which has static storage, so it stays valid for the whole
// run and a caller may keep it. Because the array is `constexpr`, it is filled before any code
// runs, and even a static initializer in another source file can call this and see every row. The
// span takes its length from the array and so follows when rows change. The array's name is local
// to this source file, which makes this function the way to reach it from elsewhere.
std::span<const GameBinding> worldtext_bindings() { return kWorldtextBindings; }
