// The areas of the synthetic install: each lays out in the image what its
// part of the game reads there and adds the files it loads.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/game/resources/archive_builder.h"

// The files of the install by their path below the install folder
// ("hd/..." or "cd/..."), and the members of the game's resource archive.
struct InstallFiles {
  std::map<std::string, std::vector<std::uint8_t>> files;
  std::vector<ArchiveMember> resources;

  void add(const std::string& path, std::vector<std::uint8_t> bytes);
  void add(const std::string& path, const std::string& text);
  // A member of the archive, deflated.
  void add_resource(const std::string& name, std::vector<std::uint8_t> bytes);
};

// Start-up: the banner, the CD check, the messages, the settings, the video
// driver's table, the archive's names.
void lay_out_startup(InstallFiles& files);

// The loading animation that the start-up plays while the archive opens.
void lay_out_loading_animation(InstallFiles& files);

// The settings file, its key table and its texts.
void lay_out_settings(InstallFiles& files);

// The interface: cursors, fonts, sprite names.
void lay_out_interface(InstallFiles& files);

// The world: its database, its text lines and the numbered texts.
void lay_out_world(InstallFiles& files);

// The locations: location 0, where the game starts, with its scenes.
void lay_out_locations(InstallFiles& files);

// The intro: its two movies, the movie catalogue and the player's data.
void lay_out_intro(InstallFiles& files);

// The hub: its sprites, palettes, bundles and scene records, and the
// library's initial block.
void lay_out_hub(InstallFiles& files);

// The mouse module's button bits, the keyboard handler's tables of key
// words.
void lay_out_input(InstallFiles& files);

// The game menu, and the closing text screen of the way out through it.
void lay_out_menu(InstallFiles& files);

// The location that is played: the way into it from the hub, its
// conversation, its objects, walk areas, panel and sounds.
void lay_out_played_location(InstallFiles& files);

// Every area in the order the game meets them, then the archive of the
// resources they added.
void lay_out_install(InstallFiles& files);
