// The synthetic install as a whole: the executable and every file the game
// reads from drives C: (hd) and D: (cd).
#pragma once

#include <filesystem>

// What an install made for one session has beside the common content.
struct InstallVariant {
  // The game's debug flag set at load.
  bool debug = false;
  // The space screens' controls laid out on the mode-7 panels.
  bool space_controls = false;
  // Items of the whole game offered in the party screen's item pool, six of
  // which the yard's preset party carries.
  bool party_items = false;
  // The drawing variant (lay_out_drawing_variant).
  bool drawing = false;
  // The span routing variant (lay_out_span_routing_variant).
  bool span_routing = false;
  // That variant's tables routed the other way round: a walked fog row in
  // the blended span groups, a fixed one in the opaque span groups.
  bool walked_blended_fog = false;
  // The space scene moved on the game's clock (lay_out_clock_bound_space),
  // as the installs of the space screens' controls and of the fight have it.
  bool space_visit = false;
  // The space visit a fight that the player's ship loses.
  bool space_fight = false;
  // A buoy ahead of the player's ship in the space visit, which carries it
  // to a point beside itself after a movie (lay_out_space_transfer).
  bool space_transfer = false;
  // The loading banner's sound stream and voice, the hub's talk history.
  bool voices = false;
  // The yard's lamp, used, runs the yard scripts (yard_scripts_lamp_use);
  // the yard's bird has a counter, so the party carries the slider tool.
  bool yard_scripts = false;
  // The world's story: the start cell's rolls and the harbour's order
  // (lay_out_world_story).
  bool world_story = false;
};

// Writes the install into `folder`, which must be missing or empty: a
// folder with files in it may hold a real install, which the synthetic one
// would overwrite. Throws std::runtime_error on a failure or such a folder.
void write_synthetic_install(const std::filesystem::path& folder, const InstallVariant& variant);
