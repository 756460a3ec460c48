#include "tools/synthetic_install/install_data.h"

#include <stdexcept>

void InstallFiles::add(const std::string& path, std::vector<std::uint8_t> bytes) {
  if (!files.emplace(path, std::move(bytes)).second)
    throw std::logic_error("two files of the install at " + path);
}

void InstallFiles::add(const std::string& path, const std::string& text) {
  add(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

void InstallFiles::add_resource(const std::string& name, std::vector<std::uint8_t> bytes) {
  resources.push_back({.name = name, .data = std::move(bytes), .method = 8});
}

void lay_out_install(InstallFiles& files) {
  lay_out_startup(files);
  lay_out_loading_animation(files);
  lay_out_settings(files);
  lay_out_interface(files);
  lay_out_world(files);
  lay_out_locations(files);
  lay_out_intro(files);
  lay_out_hub(files);
  lay_out_input(files);
  lay_out_menu(files);
  lay_out_world_screen(files);
  lay_out_journeys(files);
  lay_out_ship_system_templates(files);
  lay_out_library(files);
  lay_out_dialog_frames(files);
  lay_out_replay(files);
  lay_out_party_screen(files);
  lay_out_space(files);
  lay_out_played_location(files);
  lay_out_debug_monitor(files);
  lay_out_yard_items(files);
  lay_out_yard_sounds(files);
  lay_out_saved_games(files);
  const BuiltArchive archive = build_archive(files.resources);
  files.add("cd/DATA.ZIP", archive.archive);
  files.add("cd/DATA.DIR", archive.directory);
}
