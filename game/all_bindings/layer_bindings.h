// The bindings of each layer of tools/layers.txt that has game functions or
// runtime replacements, lowest first: bind_<layer>_layer() installs them over
// the function table. Inline, so that a program that binds the game only up
// to one layer (a test program's binder) carries the functions of those
// layers alone.
#pragma once

#include "game/crt/crt_core_bindings.h"
#include "game/crt/crt_text_bindings.h"
#include "game/debug/debug_bindings.h"
#include "game/interface/interface_bindings.h"
#include "game/locations/location_bindings.h"
#include "game/movies/movie_bindings.h"
#include "game/movies/movie_player_bindings.h"
#include "game/movies/movie_stream_bindings.h"
#include "game/partyscreen/party_screen_bindings.h"
#include "game/pictures/picture_bindings.h"
#include "game/pictures/sprite_bindings.h"
#include "game/planets/planet_surface_bindings.h"
#include "game/planets/world_map_bindings.h"
#include "game/render3d/render3d_bindings.h"
#include "game/resources/resource_bindings.h"
#include "game/screen/screen_bindings.h"
#include "game/screens/screens_bindings.h"
#include "game/scripts/action_op_bindings.h"
#include "game/scripts/object_op_bindings.h"
#include "game/scripts/request_op_bindings.h"
#include "game/scripts/script_bindings.h"
#include "game/shell/shell_bindings.h"
#include "game/sosdriver/sosdriver_bindings.h"
#include "game/sosdriver/timer_bindings.h"
#include "game/sound/sound_bindings.h"
#include "game/space/ai/space_ai_bindings.h"
#include "game/space/beams/space_beam_bindings.h"
#include "game/space/combat/space_combat_bindings.h"
#include "game/space/command/space_command_bindings.h"
#include "game/space/destruction/destruction_bindings.h"
#include "game/space/flight/space_flight_bindings.h"
#include "game/space/flightstep/flight_step_bindings.h"
#include "game/space/frame/ship_frame_bindings.h"
#include "game/space/hits/space_hit_bindings.h"
#include "game/space/keys/space_keys_bindings.h"
#include "game/space/motion/space_motion_bindings.h"
#include "game/space/power/space_power_bindings.h"
#include "game/space/scanner/space_scanner_bindings.h"
#include "game/space/scene/mode7_panel_builders.h"
#include "game/space/scene/space_scene_bindings.h"
#include "game/space/screen7/screen7_bindings.h"
#include "game/space/screen9/screen9_bindings.h"
#include "game/space/ships/ship_systems_bindings.h"
#include "game/space/ships/space_ship_bindings.h"
#include "game/space/shipview/ship_view_bindings.h"
#include "game/space/sound/space_sound_bindings.h"
#include "game/space/sprites/space_sprite_bindings.h"
#include "game/space/startup/space_startup_bindings.h"
#include "game/space/systems/space_systems_bindings.h"
#include "game/space/weapons/space_weapon_bindings.h"
#include "game/spans/span_bindings.h"
#include "game/video/video_interrupts.h"
#include "game/video/video_library_bindings.h"
#include "game/location_objects/object_timing_bindings.h"
#include "game/location_objects/saved_section_bindings.h"
#include "game/location_objects/scene_state_bindings.h"
#include "game/location_objects/world_bindings.h"
#include "game/starmap/database/worlddb_bindings.h"
#include "game/starmap/screen/worldscreen_bindings.h"
#include "game/starmap/texts/worldtext_bindings.h"
#include "game/starmap/views/worldviews_bindings.h"
#include "runtime/host/named_entry_bindings.h"
#include "runtime/host/sos_bindings.h"
#include "runtime/machine/function_table.h"

// Both tables come from headers under runtime/host, so this layer installs the runtime's
// replacements, while the layers below take their tables from headers under game/.
inline void bind_host_layer() {
  install_game_bindings(sos_bindings());
  install_game_bindings(named_entry_bindings());
}

// Installing only stores each table's host pointers and runs none of them, so a layer does not
// need the lower ones in place at this moment; only a later call into them does.
inline void bind_crt_layer() {
  install_game_bindings(crt_core_bindings());
  install_game_bindings(crt_text_bindings());
}

// Within a layer the tables go in one after another. An entry named in both video_bindings() and
// text_bindings(), for example, would end up running the function from text_bindings().
inline void bind_screen_layer() {
  install_game_bindings(interrupt_bindings());
  install_game_bindings(video_bindings());
  install_game_bindings(input_bindings());
  install_game_bindings(drawing_bindings());
  install_game_bindings(text_bindings());
  install_game_bindings(decoder_bindings());
}

// An install touches only the entries that its table names. In a program that stops at this layer,
// a call to an entry still at its not-built stop ends the run with the function's name and
// address.
inline void bind_shell_layer() {
  install_game_bindings(shell_bindings());
}

// unbind_game_functions() resets the whole table, so after it each wanted layer has to be
// installed again; no layer can be taken out alone.
inline void bind_resources_layer() {
  install_game_bindings(archive_bindings());
  install_game_bindings(inflate_bindings());
  install_game_bindings(resource_stream_bindings());
}

inline void bind_debug_layer() {
  install_game_bindings(debug_bindings());
}

// A living ScopedGameFunction keeps its entry through an install: the new function is recorded,
// settle() leaves the fake in place, and the recorded function runs once the last fake of that
// entry is gone.
inline void bind_interface_layer() {
  install_game_bindings(interface_text_bindings());
  install_game_bindings(control_bindings());
  install_game_bindings(beam_effect_bindings());
  install_game_bindings(dialog_bindings());
}

inline void bind_pictures_layer() {
  install_game_bindings(picture_file_bindings());
  install_game_bindings(picture_cache_bindings());
  install_game_bindings(sprite_bindings());
}

// Sound tables are spread over several layers: bind_sosdriver_layer() and bind_space_sound_layer()
// install their own, and a program bound only up to here has neither.
inline void bind_sound_layer() {
  install_game_bindings(sound_bindings());
}

// sos_timer_bindings() and sos_bindings() are different tables; the second goes in with
// bind_host_layer().
inline void bind_sosdriver_layer() {
  install_game_bindings(sosdriver_bindings());
  install_game_bindings(sos_timer_bindings());
}

// Separate from bind_locations_layer(), so a program can bind these four tables without the eleven
// that follow there.
inline void bind_location_objects_layer() {
  install_game_bindings(world_bindings());
  install_game_bindings(object_timing_bindings());
  install_game_bindings(saved_section_bindings());
  install_game_bindings(scene_state_bindings());
}

// location_object_bindings() belongs here and not to the location_objects layer, whose name it
// resembles; a program bound only up to that lower layer lacks its entries.
inline void bind_locations_layer() {
  install_game_bindings(cursor_bindings());
  install_game_bindings(location_music_bindings());
  install_game_bindings(text_list_bindings());
  install_game_bindings(location_text_bindings());
  install_game_bindings(location_runner_bindings());
  install_game_bindings(location_screen_handler_bindings());
  install_game_bindings(location_view_bindings());
  install_game_bindings(location_object_bindings());
  install_game_bindings(panel_handler_bindings());
  install_game_bindings(walk_area_bindings());
  install_game_bindings(panel_item_bindings());
}

inline void bind_render3d_layer() {
  install_game_bindings(render3d_bindings());
}

inline void bind_spans_layer() {
  install_game_bindings(span_bindings());
}

inline void bind_planets_layer() {
  install_game_bindings(planet_surface_bindings());
  install_game_bindings(world_map_bindings());
}

// A subsystem with two binding headers needs a line for each. Nothing collects the tables, and the
// entries of one left out would give no message until the first call to them.
inline void bind_space_scene_layer() {
  install_game_bindings(space_scene_bindings());
  install_game_bindings(mode7_panel_builder_bindings());
}

inline void bind_space_flight_layer() {
  install_game_bindings(space_flight_bindings());
}

inline void bind_space_sound_layer() {
  install_game_bindings(space_sound_bindings());
}

inline void bind_space_scanner_layer() {
  install_game_bindings(space_scanner_bindings());
}

inline void bind_space_sprites_layer() {
  install_game_bindings(space_sprite_bindings());
}

inline void bind_space_keys_layer() {
  install_game_bindings(space_keys_bindings());
}

inline void bind_space_motion_layer() {
  install_game_bindings(space_motion_bindings());
}

inline void bind_space_ships_layer() {
  install_game_bindings(ship_systems_bindings());
  install_game_bindings(space_ship_bindings());
}

inline void bind_space_power_layer() {
  install_game_bindings(space_power_bindings());
}

// Weapons, hits and beams are three layers in that order, so a program that stops here has not
// installed the hit and beam tables.
inline void bind_space_weapons_layer() {
  install_game_bindings(space_weapon_bindings());
}

inline void bind_space_hits_layer() {
  install_game_bindings(space_hit_bindings());
}

inline void bind_space_beams_layer() {
  install_game_bindings(space_beam_bindings());
}

// Startup names the subsystem and not a moment of binding: in bind_game_functions() this follows
// twelve other space layers.
inline void bind_space_startup_layer() {
  install_game_bindings(space_startup_bindings());
}

// Not to be confused with ship_systems_bindings(), which bind_space_ships_layer() installs.
inline void bind_space_systems_layer() {
  install_game_bindings(space_systems_bindings());
}

// The starmap is split into four layers, database, texts, views and screen, with other layers
// between them in the sequence. Binding up to this one brings in only the database table of the
// four.
inline void bind_starmap_database_layer() {
  install_game_bindings(worlddb_bindings());
}

inline void bind_scripts_layer() {
  install_game_bindings(script_bindings());
  install_game_bindings(conversation_bindings());
  install_game_bindings(object_op_bindings());
  install_game_bindings(action_op_bindings());
  install_game_bindings(request_op_bindings());
}

inline void bind_space_combat_layer() {
  install_game_bindings(space_combat_bindings());
}

inline void bind_space_destruction_layer() {
  install_game_bindings(space_destruction_bindings());
}

inline void bind_space_screen7_layer() {
  install_game_bindings(screen7_bindings());
}

// Sits between the screen7 and screen9 layers, so a program bound up to here has the first of
// those tables but not the second.
inline void bind_space_ai_layer() {
  install_game_bindings(space_ai_bindings());
}

inline void bind_space_screen9_layer() {
  install_game_bindings(screen9_bindings());
}

// Separate from bind_space_flight_layer(), which goes in much earlier and leaves this table out.
inline void bind_space_flightstep_layer() {
  install_game_bindings(flight_step_bindings());
}

// interrupt_stub_bindings() is a different table from interrupt_bindings(), which goes in with
// bind_screen_layer() together with video_bindings().
inline void bind_video_layer() {
  install_game_bindings(interrupt_stub_bindings());
  install_game_bindings(video_library_bindings());
}

inline void bind_starmap_texts_layer() {
  install_game_bindings(worldtext_bindings());
}

// movie_replay_bindings() is not among these tables; it goes in with bind_screens_layer().
inline void bind_movies_layer() {
  install_game_bindings(movie_decoding_bindings());
  install_game_bindings(movie_stream_bindings());
  install_game_bindings(movie_player_bindings());
}

inline void bind_space_frame_layer() {
  install_game_bindings(ship_frame_bindings());
}

// Differs by one letter from bind_screen_layer(), one of the lowest layers. Calling the wrong one
// still compiles, since both take and return nothing, and leaves the intended tables out.
inline void bind_screens_layer() {
  install_game_bindings(entry_library_bindings());
  install_game_bindings(screen_service_bindings());
  install_game_bindings(mode0_screen_bindings());
  install_game_bindings(library_screen_bindings());
  install_game_bindings(movie_replay_bindings());
}

inline void bind_starmap_views_layer() {
  install_game_bindings(worldviews_bindings());
}

inline void bind_starmap_screen_layer() {
  install_game_bindings(worldscreen_bindings());
}

inline void bind_partyscreen_layer() {
  install_game_bindings(party_screen_bindings());
}

inline void bind_space_command_layer() {
  install_game_bindings(space_command_bindings());
}

// Last in the sequence, so where an earlier table names the same entry, the binding from this
// table is the one that stays.
inline void bind_space_shipview_layer() {
  install_game_bindings(ship_view_bindings());
}
