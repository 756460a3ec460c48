/*
 * Binds the whole game by running the installers of layer_bindings.h in one fixed sequence, lowest
 * layer first. They write into the one shared function table, where an entry named by two tables
 * keeps the binding installed last, so the order decides such a tie.
 */
#include "game/all_bindings/bind_game_functions.h"

#include "game/all_bindings/layer_bindings.h"

// No layer registers itself: a new bind_<layer>_layer() has no effect on the whole game until its
// call is added here, at its place in the sequence.
void bind_game_functions() {
  bind_host_layer();
  bind_crt_layer();
  bind_screen_layer();
  bind_shell_layer();
  bind_resources_layer();
  bind_debug_layer();
  bind_interface_layer();
  bind_pictures_layer();
  bind_sound_layer();
  bind_sosdriver_layer();
  bind_location_objects_layer();
  bind_locations_layer();
  bind_render3d_layer();
  bind_spans_layer();
  bind_planets_layer();
  bind_space_scene_layer();
  bind_space_flight_layer();
  bind_space_sound_layer();
  bind_space_scanner_layer();
  bind_space_sprites_layer();
  bind_space_keys_layer();
  bind_space_motion_layer();
  bind_space_ships_layer();
  bind_space_power_layer();
  bind_space_weapons_layer();
  bind_space_hits_layer();
  bind_space_beams_layer();
  bind_space_startup_layer();
  bind_space_systems_layer();
  bind_starmap_database_layer();
  bind_scripts_layer();
  bind_space_combat_layer();
  bind_space_destruction_layer();
  bind_space_screen7_layer();
  bind_space_ai_layer();
  bind_space_screen9_layer();
  bind_space_flightstep_layer();
  bind_video_layer();
  bind_starmap_texts_layer();
  bind_movies_layer();
  bind_space_frame_layer();
  bind_screens_layer();
  bind_starmap_views_layer();
  bind_starmap_screen_layer();
  bind_partyscreen_layer();
  bind_space_command_layer();
  bind_space_shipview_layer();
}
